/*
 * Turns an output text, or a unit and line from a debug panel, into a document index and editor
 * line. The target is written only after the last check, so a failed call leaves the caller's
 * value alone.
 */
#include "ide/workbench/sourcejump/sourcejump.h"

#include "ide/model/directives.h"
#include "ide/model/project.h"
#include "ide/model/sourcelocation.h"
#include "ide/model/unitlookup.h"

bool ResolveOutputLine(const TIDEProject* AProject, const QString& AText, TIDEJumpTarget& ATarget)
{
  if (!AProject)
    return false;
  TIDESourceLocation location;
  if (!ParseSourceLocation(AText, location))
    return false;
  const int index = location.UnitName.trimmed().isEmpty() ? AProject->ActiveIndex()
                                                          : FindUnitIndex(AProject, location.UnitName);
  // Also catches an active index of -1, when no document is active.
  if (index < 0 || index >= AProject->Count())
    return false;
  const int line = StoredLineToEditorLine(AProject->GetDocument(index), location.Line);
  if (line < 1)
    return false;
  ATarget = TIDEJumpTarget{index, line, location.Column};
  return true;
}

bool ResolveDebugJump(const TIDEProject* AProject, const QString& AUnit, int ALine, bool AKernelLine,
                      TIDEJumpTarget& ATarget)
{
  const int index = FindUnitIndex(AProject, AUnit);
  if (index < 0)
    return false;
  const int line = AKernelLine ? StoredLineToEditorLine(AProject->GetDocument(index), ALine) : ALine;
  if (line < 1)
    return false;
  ATarget = TIDEJumpTarget{index, line, 0};
  return true;
}
