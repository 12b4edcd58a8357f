#pragma once
// Load order of a project's units and the completion of their `uses` clauses. Pure.

#include "runtime/core/line_map.h"
#include "runtime/core/project_catalog.h"

#include <QString>
#include <QStringList>

namespace Qv {

// The units in load order: dependencies (named in `uses`, called as Unit.X, or whose form
// class is mentioned) first, a cycle cut where it closes; every "Main" last.
QVector<TQvScriptUnit> OrderProjectUnits(const TQvProject& project);
// The form class a unit's design declares; empty for code units and names that are no
// identifier of at least two characters.
QString FormClassNameOfUnit(const TQvScriptUnit& unit);
// The names of the components a form text declares ("object Button1: TButton"), form first.
QStringList DesignComponentNames(const QString& designText);
// Adds every project unit the text calls as Unit.X but does not list in its `uses` clause.
// The first clause is extended in place; after a leading "program X;" a new clause goes on
// that line; otherwise a "uses …;" line is put on top (recorded in `map` when given).
QString InsertMissingUses(const QString& text, const QString& unitName, const TQvProject& project,
                          TQvLineMap* map = nullptr);
// The number right after the first "satır " of a validator entry; 0 without one.
int LineFromValidatorMessage(const QString& entry);
// Replaces every no-break space by a blank.
QString WithPlainSpaces(const QString& text);

} // namespace Qv
