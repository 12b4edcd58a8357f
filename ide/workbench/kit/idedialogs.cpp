/*
 * Each dialog is one blocking call that ends in a value or in nothing. The functions in IDEDialogs
 * pass their arguments to the current answerer, whose pointer is the one setting kept between
 * calls. The form-backed answerer builds a fresh form per call, feeds it, fixes its window last,
 * runs it modally and copies the answer out before the form is destroyed, so no result refers to a
 * form.
 */
#include "ide/workbench/kit/idedialogs.h"

#include "ide/workbench/kit/dlgnewunit.h"

#include <memory>

namespace {

TIDEFormDialogAnswerer& FormAnswerer() {
  static TIDEFormDialogAnswerer answerer;
  return answerer;
}

// Null means that nothing is installed and Answerer() falls back to the forms. The pointer is not
// owned, so an installed answerer must stay alive until it is replaced.
TIDEDialogAnswerer* gAnswerer = nullptr;

// The form lives for one modal run; it is freed even when the run raises.
template <class T>
std::unique_ptr<T> MakeDialog(TComponent* AOwner) {
  return std::make_unique<T>(AOwner);
}

}  // namespace

void PrepareDialogWindow(TForm* AForm) {
  if (!AForm) return;
  AForm->SetBorderStyle(TFmxFormBorderStyle::Single);
  AForm->SetBorderIcons(TBorderIcons{biSystemMenu});
}

std::optional<TIDENewUnitAnswer> TIDEFormDialogAnswerer::AskNewUnit(TComponent* AOwner, TIDETheme* ATheme) {
  auto dlg = MakeDialog<TFrmIDENewUnit>(AOwner);
  dlg->ApplyStrings();
  dlg->ApplyTheme(ATheme);
  PrepareDialogWindow(dlg.get());
  // Both the modal result and the form's own flag must say yes; closing the window any other way
  // gives no answer.
  if (dlg->ShowModal() != mrOk || !dlg->IsOK) return std::nullopt;
  return TIDENewUnitAnswer{dlg->UnitName, dlg->FileKind};
}

std::optional<QString> TIDEFormDialogAnswerer::AskRenameUnit(TComponent* AOwner, TIDETheme* ATheme,
                                                             const QString& ACurrentName) {
  auto dlg = MakeDialog<TFrmIDENewUnit>(AOwner);
  dlg->ApplyTheme(ATheme);
  // The new-unit form also serves renaming; its FileKind is ignored and just the name is returned.
  dlg->PrepareRename(ACurrentName);
  PrepareDialogWindow(dlg.get());
  if (dlg->ShowModal() != mrOk || !dlg->IsOK) return std::nullopt;
  return dlg->UnitName;
}

void TIDEFormDialogAnswerer::ShowOptions(TComponent* AOwner, TIDEOptionsRequest& ARequest) {
  auto dlg = MakeDialog<TFrmIDEOptions>(AOwner);
  dlg->ApplyStrings();
  dlg->BindTheme(ARequest.Theme);
  dlg->SetAutosaveSeconds(ARequest.AutosaveSeconds);
  // The handlers are attached after the theme and the seconds are loaded, so filling in the form
  // cannot notify the host through them.
  dlg->OnThemeChanged = ARequest.OnThemeChanged;
  dlg->OnAutosaveChanged = ARequest.OnAutosaveChanged;
  PrepareDialogWindow(dlg.get());
  dlg->ShowModal();
  // The modal result is not looked at: the interval is written back however the dialog was closed.
  ARequest.AutosaveSeconds = dlg->AutosaveSeconds();
}

std::optional<TIDEFindInFilesAnswer> TIDEFormDialogAnswerer::AskFindInFiles(TComponent* AOwner, TIDETheme* ATheme,
                                                                            const QString& AInitial) {
  auto dlg = MakeDialog<TFrmIDEFindInFiles>(AOwner);
  dlg->ApplyTheme(ATheme);
  dlg->Prepare(AInitial);
  PrepareDialogWindow(dlg.get());
  dlg->ShowModal();
  if (!dlg->IsOK) return std::nullopt;
  return TIDEFindInFilesAnswer{dlg->FindText(), dlg->CaseSensitive(), dlg->WholeWords(), dlg->Scope()};
}

std::optional<int> TIDEFormDialogAnswerer::AskUnit(TComponent* AOwner, TIDETheme* ATheme, TIDEProject* AProject,
                                                   int AActiveIndex) {
  auto dlg = MakeDialog<TFrmIDESearchUnits>(AOwner);
  dlg->ApplyTheme(ATheme);
  dlg->Prepare(AProject, AActiveIndex);
  PrepareDialogWindow(dlg.get());
  dlg->ShowModal();
  // Index 0 is a valid document; a negative one means that none was chosen, even with IsOK set.
  if (!dlg->IsOK || dlg->DocIndex < 0) return std::nullopt;
  return dlg->DocIndex;
}

namespace IDEDialogs {

TIDEDialogAnswerer* SetAnswerer(TIDEDialogAnswerer* AAnswerer) {
  // Handing the returned pointer back later restores the earlier state, including null for the
  // forms.
  TIDEDialogAnswerer* previous = gAnswerer;
  gAnswerer = AAnswerer;
  return previous;
}

TIDEDialogAnswerer* Answerer() { return gAnswerer ? gAnswerer : &FormAnswerer(); }

std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent* AOwner, TIDETheme* ATheme) {
  return Answerer()->AskNewUnit(AOwner, ATheme);
}

std::optional<QString> AskRenameUnit(TComponent* AOwner, TIDETheme* ATheme, const QString& ACurrentName) {
  return Answerer()->AskRenameUnit(AOwner, ATheme, ACurrentName);
}

void ShowOptions(TComponent* AOwner, TIDEOptionsRequest& ARequest) { Answerer()->ShowOptions(AOwner, ARequest); }

std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent* AOwner, TIDETheme* ATheme, const QString& AInitial) {
  return Answerer()->AskFindInFiles(AOwner, ATheme, AInitial);
}

std::optional<int> AskUnit(TComponent* AOwner, TIDETheme* ATheme, TIDEProject* AProject, int AActiveIndex) {
  return Answerer()->AskUnit(AOwner, ATheme, AProject, AActiveIndex);
}

}  // namespace IDEDialogs
