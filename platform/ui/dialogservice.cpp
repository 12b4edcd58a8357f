#include "platform/ui/dialogservice.h"

#include "platform/ui/application.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

TModalResult ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return 12;
    case mbNoToAll: return 13;
    case mbYesToAll: return 14;
    case mbHelp: return 9;
    case mbClose: return mrClose;
  }
  return mrNone;
}

namespace {
QString DialogTitle() {
  const QString t = Application()->Title();
  return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// The Qt dialogs. Qt runs its own modal loop inside them; everything else the program does
// goes through the application pump.
class TQtAnswerer : public TDialogAnswerer {
public:
  void ShowMessage(const QString& message) override { QMessageBox::information(nullptr, DialogTitle(), message); }

  TModalResult MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) override {
    static const QMessageBox::StandardButton kQt[] = {
        QMessageBox::Yes,      QMessageBox::No,        QMessageBox::Ok,       QMessageBox::Cancel,
        QMessageBox::Abort,    QMessageBox::Retry,     QMessageBox::Ignore,   QMessageBox::YesToAll,
        QMessageBox::NoToAll,  QMessageBox::YesToAll,  QMessageBox::Help,     QMessageBox::Close};
    QMessageBox box(nullptr);
    box.setWindowTitle(DialogTitle());
    box.setText(message);
    switch (type) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      default: break;
    }
    QHash<QAbstractButton*, TMsgDlgBtn> map;
    for (int b = mbYes; b <= mbClose; ++b) {
      if (!buttons.Contains(TMsgDlgBtn(b))) continue;
      QAbstractButton* qb = box.addButton(kQt[b]);
      if (b == mbAll) qb->setText(QObject::tr("All"));
      map.insert(qb, TMsgDlgBtn(b));
      if (b == defaultButton) box.setDefaultButton(static_cast<QPushButton*>(qb));
    }
    if (map.isEmpty()) map.insert(box.addButton(QMessageBox::Ok), mbOK);
    box.exec();
    auto it = map.constFind(box.clickedButton());
    return it == map.constEnd() ? mrCancel : ModalResultOf(it.value());
  }

  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
  }

  bool OpenFile(const QString& title, const QString& filter, QString& fileName) override {
    const QString chosen = QFileDialog::getOpenFileName(nullptr, title, fileName, filter);
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    return true;
  }
};

TQtAnswerer gQtAnswerer;
TDialogAnswerer* gAnswerer = nullptr;
}  // namespace

namespace DialogService {
TDialogAnswerer* SetAnswerer(TDialogAnswerer* answerer) {
  TDialogAnswerer* old = gAnswerer;
  gAnswerer = answerer;
  return old;
}

TDialogAnswerer* Answerer() { return gAnswerer ? gAnswerer : &gQtAnswerer; }

void ShowMessage(const QString& message) { Answerer()->ShowMessage(message); }

TModalResult MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  return Answerer()->MessageDialog(message, type, buttons, defaultButton);
}

bool Confirm(const QString& message) {
  return MessageDialog(message, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbYes) == mrYes;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return Answerer()->InputQuery(caption, prompt, value);
}

bool OpenFile(const QString& title, const QString& filter, QString& fileName) {
  return Answerer()->OpenFile(title, filter, fileName);
}
}  // namespace DialogService
