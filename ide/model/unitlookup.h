#pragma once
// The one lookup of a unit name that comes from the runner, a message or a panel.

#include <QString>

class TIDEProject;

// The index of the document a unit name means, or -1 (no project, a blank name, no match).
// Tried in turn on the trimmed name: the document of that name (ignoring case); for a name
// longer than one letter that starts with "T", the name without it ("TForm1" -> "Form1");
// for "Main", the project script (module "PROJECT.SCRIPT"); last, the document whose name
// with "T" in front is the name.
int FindUnitIndex(const TIDEProject* AProject, const QString& AName);
