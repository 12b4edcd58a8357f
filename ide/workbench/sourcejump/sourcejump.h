#pragma once
// Where a message line or a debug panel's location opens the code editor. Output texts and the
// runner's frames carry stored lines; they are converted to editor lines here, once, with the
// model's StoredLineToEditorLine. Unit names are looked up with FindUnitIndex.

#include <QString>

class TIDEProject;

struct TIDEJumpTarget {
  int DocumentIndex = -1;
  int EditorLine = 0;
  int Column = 0;  // 0 when the text names none
};

// The place an output line names. A line naming no unit means the active document; one naming a
// unit the project lacks gives no jump. False when there is nowhere to go.
bool ResolveOutputLine(const TIDEProject* AProject, const QString& AText, TIDEJumpTarget& ATarget);
// The place a debug panel names: with AKernelLine the line is the runner's (stored) line and is
// converted, else it is an editor line already (breakpoints). False for an unknown unit or a line
// below 1.
bool ResolveDebugJump(const TIDEProject* AProject, const QString& AUnit, int ALine, bool AKernelLine,
                      TIDEJumpTarget& ATarget);
