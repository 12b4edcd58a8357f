#pragma once
// The short snippet the IDE shows under "How to open this form" for a form unit.

#include <QString>

// The form class name without its leading "T"/"t"; "Form" when that leaves nothing.
QString FormVariableName(const QString& AUnitName);
QString FormAccessSnippet(const QString& AUnitName);
