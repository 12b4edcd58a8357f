/*
 * Turns the properties of a file dialog component into one request, hands it to DialogService and
 * keeps the chosen name. Both Execute methods build the request through the same helper and differ
 * in its save flag and in the service call. The tables at the end register both classes with the
 * type information.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/dialogservice.h"

namespace {
TFileDialogRequest Request(const TOpenDialog& d, bool save) {
  TFileDialogRequest r;
  r.Title = d.Title();
  r.Filter = d.Filter();
  r.FilterIndex = d.FilterIndex();
  r.InitialDir = d.InitialDir();
  r.DefaultExt = d.DefaultExt();
  // Each check belongs to one kind of dialog. With the initial Options both come out false,
  // although TFileDialogRequest itself starts them as true.
  r.MustExist = !save && d.Options().Contains(ofFileMustExist);
  r.OverwritePrompt = save && d.Options().Contains(ofOverwritePrompt);
  return r;
}
}  // namespace

bool TOpenDialog::Execute() {
  // A copy goes in as the initial name, so a cancelled or refused dialog leaves FileName as it
  // was.
  QString name = FFileName;
  if (!DialogService::OpenFile(Request(*this, false), name)) return false;
  FFileName = name;
  return true;
}

bool TSaveDialog::Execute() {
  QString name = FFileName;
  if (!DialogService::SaveFile(Request(*this, true), name)) return false;
  FFileName = name;
  return true;
}

// The defaults repeat the field initialisers in dialogs.h; change both together.
QV_CLASS(TOpenDialog, TFmxObject)
  .Factory(ComponentFactory<TOpenDialog>())
  .Constructor("Create", [](TComponent* AOwner) { return new TOpenDialog(AOwner); }).Params({"AOwner"})
  .Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt).Published().Default("")
  .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName).Published().Default("")
  .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter).Published().Default("")
  .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Published().Default(1)
  .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir).Published().Default("")
  .Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions).Published().Default(qint64(TOpenOptions{ofHideReadOnly}.Mask()))
  .Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle).Published().Default("")
  .Method("Execute", &TOpenDialog::Execute)
QV_END_CLASS

QV_CLASS(TSaveDialog, TOpenDialog)
  .Factory(ComponentFactory<TSaveDialog>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSaveDialog(AOwner); }).Params({"AOwner"})
QV_END_CLASS
