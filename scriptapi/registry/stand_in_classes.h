#pragma once
// The side table of placeholder classes: component classes that are registered under their
// final names (so form texts, the designer catalogue and the API description see them) but
// whose real versions are not in this program yet. A creation method for one of them raises
// "<method>: <class> is not available yet" instead of handing out the placeholder. When a real
// class lands, its line here goes; registrations, factories and tests stay.

#include <QString>
#include <QStringList>

// ASCII case-insensitive.
bool QvIsStandInClass(const QString& className);
// What the class waits for ("wrapped standard controls", ...); empty for no stand-in.
QString QvStandInPiece(const QString& className);
// Every class of the table, in order.
QStringList QvStandInClasses();
