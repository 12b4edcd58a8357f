// Shared by the UI tests: the Qt application (offscreen) and a dialog answerer the tests
// script.
#pragma once

#include "platform/ui/dialogservice.h"

#include <QStringList>

#include <deque>

class TScriptedAnswerer : public TDialogAnswerer {
public:
  TScriptedAnswerer() { FPrevious = DialogService::SetAnswerer(this); }
  ~TScriptedAnswerer() override { DialogService::SetAnswerer(FPrevious); }

  QStringList Shown;              // every message shown, in order
  std::deque<TModalResult> Results;  // answers to MessageDialog (mrCancel when empty)
  bool InputOk = true;
  QString InputText;
  QString FileName;  // empty: the open dialog is cancelled

  void ShowMessage(const QString& m) override { Shown << m; }
  TModalResult MessageDialog(const QString& m, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    Shown << m;
    if (Results.empty()) return mrCancel;
    TModalResult r = Results.front();
    Results.pop_front();
    return r;
  }
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    Shown << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
    if (InputOk) value = InputText;
    return InputOk;
  }
  bool OpenFile(const QString&, const QString&, QString& fileName) override {
    if (FileName.isEmpty()) return false;
    fileName = FileName;
    return true;
  }
  QStringList Captions;               // the captions of captioned message dialogs
  QList<TFileDialogRequest> Requests;  // every open and save request, in order
  TModalResult CaptionedMessageDialog(const QString& caption, const QString& m, TMsgDlgType t, TMsgDlgButtons b,
                                      TMsgDlgBtn d) override {
    Captions << caption;
    return MessageDialog(m, t, b, d);
  }
  bool OpenFileRequest(const TFileDialogRequest& r, QString& fileName) override {
    Requests << r;
    return OpenFile(r.Title, r.Filter, fileName);
  }
  bool SaveFile(const TFileDialogRequest& r, QString& fileName) override {
    Requests << r;
    if (FileName.isEmpty()) return false;
    fileName = FileName;
    return true;
  }

private:
  TDialogAnswerer* FPrevious = nullptr;
};
