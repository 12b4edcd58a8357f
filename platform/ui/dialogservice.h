// DialogService: the dialogs scripts and the IDE use (message, message dialog with buttons,
// confirm, input query, open file). Every call goes to the current answerer: by default one
// that shows Qt dialogs; tests and headless hosts install their own that answers at once.
#pragma once

#include "platform/typeinfo/builder.h"
#include "platform/ui/uitypes.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
QV_ENUM(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
QV_ENUM(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
        "mbYesToAll", "mbHelp", "mbClose")
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
QV_SET(TMsgDlgButtons, TMsgDlgBtn)

// The modal result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);

class TDialogAnswerer {
public:
  virtual ~TDialogAnswerer() = default;
  virtual void ShowMessage(const QString& message) = 0;
  // The modal result of the button chosen (mrCancel/mrNone when the dialog was dismissed).
  virtual TModalResult MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                     TMsgDlgBtn defaultButton) = 0;
  // True when confirmed; `value` comes in as the initial text and leaves with the edited one.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
  // True when a file was chosen; `fileName` is the initial and the chosen name.
  virtual bool OpenFile(const QString& title, const QString& filter, QString& fileName) = 0;
};

namespace DialogService {
// Installs an answerer (not owned; null restores the Qt dialogs). Returns the previous one.
TDialogAnswerer* SetAnswerer(TDialogAnswerer* answerer);
TDialogAnswerer* Answerer();

void ShowMessage(const QString& message);
TModalResult MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);
// A Yes/No question; true for Yes.
bool Confirm(const QString& message);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool OpenFile(const QString& title, const QString& filter, QString& fileName);
}  // namespace DialogService
