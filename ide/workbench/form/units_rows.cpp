/*
 * Turns a unit document into the rows stored for it in the cloud, one for its code and one for its
 * form text, and holds the name check and text helpers used around them. Both row builders take
 * the module from RowModule, so the two rows of a unit agree on it, and both return an empty row
 * for a null document. Writing keeps the name as typed, while deleting and publishing trim it.
 */
#include "ide/workbench/form/units_rows.h"

#include "ide/model/applib.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "platform/rtl/strutils.h"

namespace {

constexpr int kListedDirtyNames = 4;

QString RowModule(const TIDEDocument* ADoc, TUnitRowUse AUse)
{
  const QString module = Trim(ADoc->ModName);
  if (!module.isEmpty())
    return module;
  // Reached only when the stored module is blank. A document named " main " gets the main module
  // on publish, but the unit module on write and delete.
  if (AUse == TUnitRowUse::Publish && SameText(Trim(ADoc->Name), QStringLiteral("MAIN")))
    return kMainModule;
  return kUnitModule;
}

}  // namespace

TUnitRow UnitCodeRow(const TIDEDocument* ADoc, TUnitRowUse AUse)
{
  TUnitRow row;
  if (!ADoc)
    return row;
  row.Module = RowModule(ADoc, AUse);
  row.Name = AUse == TUnitRowUse::Write ? ADoc->Name : Trim(ADoc->Name);
  // RowModule needs the name to recognise MAIN, so a nameless document arrives here only when its
  // own ModName is the main module.
  if (AUse == TUnitRowUse::Publish && row.Name.isEmpty() && SameText(row.Module, kMainModule))
    row.Name = QStringLiteral("MAIN");
  row.ValueStr = Trim(ADoc->ValStr);
  if (row.ValueStr.isEmpty())
    row.ValueStr = UnitKindTypeName(ADoc->Kind);
  row.Guid = ADoc->GuidCod;
  row.Text = CodeForUpload(ADoc);
  return row;
}

TUnitRow UnitFormTextRow(const TIDEDocument* ADoc, TUnitRowUse AUse)
{
  TUnitRow row;
  if (!ADoc)
    return row;
  row.Module = RowModule(ADoc, AUse);
  row.Name = (AUse == TUnitRowUse::Write ? ADoc->Name : Trim(ADoc->Name)) + QStringLiteral(".dfm");
  row.ValueStr = QStringLiteral("WyxFormDesign");
  row.Guid = ADoc->GuidDes;
  row.Text = ADoc->ContentDes().Text();
  return row;
}

bool UnitHasFormTextRow(const TIDEDocument* ADoc)
{
  return ADoc && ADoc->Kind == ukForm && !Trim(ADoc->GuidDes).isEmpty();
}

bool UnitHasCodeRow(const TIDEDocument* ADoc) { return ADoc && !Trim(ADoc->GuidCod).isEmpty(); }

bool IsAcceptableUnitName(const QString& ATrimmedName)
{
  return !ATrimmedName.isEmpty() && IsValidIdent(ATrimmedName) && !SameText(ATrimmedName, QStringLiteral("MAIN"));
}

QString DirtyUnitNamesOf(const TIDEProject* AProject)
{
  if (!AProject)
    return QString();
  QStringList names;
  for (int i = 0; i < AProject->Count(); ++i) {
    const TIDEDocument* doc = AProject->GetDocument(i);
    if (!doc->IsOpen || !doc->IsDirty())
      continue;
    // Tested only when a further dirty document turns up, so exactly four are listed without the
    // ellipsis and a fifth adds it.
    if (names.size() == kListedDirtyNames)
      return names.join(QStringLiteral(", ")) + QStringLiteral(", \u2026");
    names << doc->Name;
  }
  return names.join(QStringLiteral(", "));
}

QString NamedUnitText(const QString& AWithName, const QString& AWithoutName, const QString& AName)
{
  if (Trim(AName).isEmpty())
    return Tr(AWithoutName);
  // Only the blank test trims; the name goes into the text as given.
  return Tr(AWithName).replace(QStringLiteral("%s"), AName);
}
