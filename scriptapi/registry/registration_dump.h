#pragma once
// A text dump of what a scripter's registry holds: class entries in order, and per entry its
// methods (argument and optional counts, result kind and class, class-method flag, the
// parameters as the engine read them from the parameter text) and properties (kind, class,
// read-only or read-write, index count, class-property flag). A global constant shows its
// value, a global object its class. Used to compare registrations with fixtures.

#include <QString>

class TwsCustomScripter;

QString QvRegistrationDump(TwsCustomScripter& scripter);
// The lines of `after` that `before` lacks, keeping the entry headings they belong to.
QString QvRegistrationDiff(const QString& before, const QString& after);
