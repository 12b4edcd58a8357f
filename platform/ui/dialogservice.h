// DialogService: the dialogs scripts and the IDE use (message, message dialog with buttons,
// confirm, input query, open and save file, print). Every call goes to the current answerer: by
// default one that shows Qt dialogs; tests and headless hosts install their own that answers
// at once. Without a display (the offscreen platform) and without an answerer, a dialog
// raises EInvalidOperation instead of blocking on a window nobody can see.
#pragma once

#include "platform/typeinfo/builder.h"
#include "platform/ui/uitypes.h"

class QPrinter;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
QV_ENUM(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
QV_ENUM(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
        "mbYesToAll", "mbHelp", "mbClose")
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
QV_SET(TMsgDlgButtons, TMsgDlgBtn)

// The modal result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);

// What a file dialog asks: the filter in the "Images|*.png;*.jpg|All files|*.*" syntax, the
// 1-based index of the filter shown first, and the checks on the chosen name.
struct TFileDialogRequest {
  QString Title;
  QString Filter;
  qint32 FilterIndex = 1;
  QString InitialDir;
  QString DefaultExt;
  bool MustExist = true;        // open: the chosen file must exist
  bool OverwritePrompt = true;  // save: ask before replacing an existing file
};

// "Images|*.png;*.jpg|All files|*.*" as a Qt filter: "Images (*.png *.jpg);;All files (*.*)".
// A filter without "|" is taken as patterns alone.
QString QtFileFilter(const QString& filter);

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
  // A message dialog with its own caption; by default the caption is not shown.
  virtual TModalResult CaptionedMessageDialog(const QString& caption, const QString& message, TMsgDlgType type,
                                              TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    (void)caption;
    return MessageDialog(message, type, buttons, defaultButton);
  }
  // The open dialog with a request; by default the plain OpenFile.
  virtual bool OpenFileRequest(const TFileDialogRequest& request, QString& fileName) {
    return OpenFile(request.Title, request.Filter, fileName);
  }
  // The save dialog; by default it is cancelled.
  virtual bool SaveFile(const TFileDialogRequest& request, QString& fileName) {
    (void)request;
    (void)fileName;
    return false;
  }
  // The print dialog for `printer` (null for a printer that is no Qt printer); `printerName`
  // comes in as the active printer and leaves with the one chosen. True when confirmed; by
  // default it is cancelled.
  virtual bool PrintDialog(QPrinter* printer, QString& printerName) {
    (void)printer;
    (void)printerName;
    return false;
  }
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
// A message dialog with a caption (the window title; empty: the application's title).
TModalResult MessageDialog(const QString& caption, const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton);
// The open and save dialogs with filter, index and checks. Open with MustExist gives false
// for a name that does not exist; save with OverwritePrompt asks (Confirm) before an existing
// file is chosen. `fileName` comes in as the initial name and leaves with the chosen one.
bool OpenFile(const TFileDialogRequest& request, QString& fileName);
bool SaveFile(const TFileDialogRequest& request, QString& fileName);
// The print dialog; see TDialogAnswerer::PrintDialog.
bool PrintDialog(QPrinter* printer, QString& printerName);
}  // namespace DialogService
