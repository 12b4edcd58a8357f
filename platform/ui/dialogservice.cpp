/*
 * Sends each dialog call to the current answerer, either the installed one or the built-in one
 * that shows Qt dialogs. The service functions are thin forwards, except the two that take a file
 * request: they work on a copy of the name, check the answer and write it back only on success.
 * Those checks sit outside the answerers, so an installed one is held to them too. The Qt answerer
 * refuses to run on the offscreen platform, and its open and save dialogs share one routine.
 */
#include "platform/ui/dialogservice.h"

#include "platform/ui/application.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QFileInfo>
#include <QGuiApplication>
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
    // All shares its Qt button with YesToAll but not its result: a click on All gives 12, one on
    // YesToAll gives 14.
    case mbAll: return 12;
    case mbNoToAll: return 13;
    case mbYesToAll: return 14;
    case mbHelp: return 9;
    case mbClose: return mrClose;
  }
  // Every TMsgDlgBtn has a case above, so only a value cast from outside the enum gets here.
  return mrNone;
}

// Reads the parts in pairs, description then patterns. "Images|*.png;*.jpg" splits into two parts
// and gives "Images (*.png *.jpg)", since Qt wants spaces between patterns.
QString QtFileFilter(const QString& filter) {
  if (!filter.contains(QLatin1Char('|'))) return filter;
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    QString name = parts[i].trimmed();
    // A description that already shows its patterns ("Text (*.txt)") keeps them once.
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    // Cuts only when text stands before the parenthesis; a description that starts with one is
    // kept whole, as cutting would leave no name.
    if (paren > 0) name = name.left(paren).trimmed();
    out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  // An odd last part has no patterns of its own and is passed on as it is: "Text|*.txt|*.log"
  // gives "Text (*.txt);;*.log". The empty part after a closing bar is dropped.
  if (parts.size() % 2 == 1 && !parts.last().isEmpty()) out << parts.last();
  return out.join(QStringLiteral(";;"));
}

namespace {
// Falls back to the Qt application name, so a dialog without a caption still says which program is
// asking.
QString DialogTitle() {
  const QString t = Application()->Title();
  return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// A dialog nobody can see would block for ever: headless runs need an answerer.
void CheckDisplay(const QString& what) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    throw EInvalidOperation(
        QStringLiteral("Cannot show the %1 dialog: there is no display and no dialog answerer is installed").arg(what));
}

// Takes the converted filter, because selectNameFilter needs the text exactly as the dialog lists
// it. The index counts from 1: with two filters, 2 gives the second, while 0 or 3 gives an empty
// string and the dialog keeps its own first choice.
QString SelectedFilter(const QString& qtFilter, qint32 index) {
  const QStringList filters = qtFilter.split(QStringLiteral(";;"));
  return index >= 1 && index <= filters.size() ? filters[index - 1] : QString();
}

// The Qt dialogs. Qt runs its own modal loop inside them; everything else the program does
// goes through the application pump.
class TQtAnswerer : public TDialogAnswerer {
public:
  void ShowMessage(const QString& message) override {
    CheckDisplay(QStringLiteral("message"));
    QMessageBox::information(nullptr, DialogTitle(), message);
  }

  TModalResult MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) override {
    return CaptionedMessageDialog(QString(), message, type, buttons, defaultButton);
  }

  TModalResult CaptionedMessageDialog(const QString& caption, const QString& message, TMsgDlgType type,
                                      TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) override {
    CheckDisplay(QStringLiteral("message"));
    // Indexed by the ordinal of TMsgDlgBtn, so the entries must keep the order of that enum. All
    // has no Qt counterpart and borrows YesToAll; its text is replaced below.
    static const QMessageBox::StandardButton kQt[] = {
        QMessageBox::Yes,      QMessageBox::No,        QMessageBox::Ok,       QMessageBox::Cancel,
        QMessageBox::Abort,    QMessageBox::Retry,     QMessageBox::Ignore,   QMessageBox::YesToAll,
        QMessageBox::NoToAll,  QMessageBox::YesToAll,  QMessageBox::Help,     QMessageBox::Close};
    QMessageBox box(nullptr);
    box.setWindowTitle(caption.isEmpty() ? DialogTitle() : caption);
    box.setText(message);
    switch (type) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      default: break;
    }
    // Remembers which TMsgDlgBtn each created button stands for. The Qt standard button could not
    // tell, as All and YesToAll use the same one.
    QHash<QAbstractButton*, TMsgDlgBtn> map;
    for (int b = mbYes; b <= mbClose; ++b) {
      if (!buttons.Contains(TMsgDlgBtn(b))) continue;
      QAbstractButton* qb = box.addButton(kQt[b]);
      if (b == mbAll) qb->setText(QObject::tr("All"));
      map.insert(qb, TMsgDlgBtn(b));
      if (b == defaultButton) box.setDefaultButton(static_cast<QPushButton*>(qb));
    }
    // With an empty set Qt would add an OK button by itself, which the map would not know, and
    // pressing it would then count as mrCancel.
    if (map.isEmpty()) map.insert(box.addButton(QMessageBox::Ok), mbOK);
    box.exec();
    // A box closed without a click on a button in the map counts as cancelled.
    auto it = map.constFind(box.clickedButton());
    return it == map.constEnd() ? mrCancel : ModalResultOf(it.value());
  }

  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    CheckDisplay(QStringLiteral("input"));
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    // The caller's text changes only on OK; getText returns an empty string on cancel.
    if (ok) value = text;
    return ok;
  }

  bool OpenFile(const QString& title, const QString& filter, QString& fileName) override {
    // The fields left alone keep their defaults, so this form offers existing files only and
    // starts on the first filter.
    TFileDialogRequest r;
    r.Title = title;
    r.Filter = filter;
    return OpenFileRequest(r, fileName);
  }

  bool OpenFileRequest(const TFileDialogRequest& r, QString& fileName) override { return Run(r, fileName, false); }
  bool SaveFile(const TFileDialogRequest& r, QString& fileName) override { return Run(r, fileName, true); }

  bool PrintDialog(QPrinter* printer, QString& printerName) override {
    CheckDisplay(QStringLiteral("print"));
    // Comes after the display check, so an offscreen run raises even for a null printer.
    if (!printer) return false;
    QPrintDialog dialog(printer);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName = printer->printerName();
    return true;
  }

private:
  static bool Run(const TFileDialogRequest& r, QString& fileName, bool save) {
    CheckDisplay(save ? QStringLiteral("save") : QStringLiteral("open"));
    QFileDialog dialog(nullptr, r.Title, r.InitialDir, QtFileFilter(r.Filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must allow a name that does not exist yet, whatever MustExist says.
    dialog.setFileMode(save || !r.MustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !r.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.DefaultExt.isEmpty()) dialog.setDefaultSuffix(r.DefaultExt);
    const QString selected = SelectedFilter(QtFileFilter(r.Filter), r.FilterIndex);
    if (!selected.isEmpty()) dialog.selectNameFilter(selected);
    // The incoming name is preselected, and it is overwritten only after the dialog was accepted
    // with a file.
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first();
    return true;
  }
};

TQtAnswerer gQtAnswerer;
// Null means the Qt answerer. The pointer is not owned, so an installed answerer must live until
// it is replaced.
TDialogAnswerer* gAnswerer = nullptr;
}  // namespace

namespace DialogService {
// The result can be null, when the Qt dialogs were in use; passing it back later restores that
// state.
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
  // Yes is the default button, and anything but Yes, a dismissed dialog included, counts as no.
  return MessageDialog(message, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbYes) == mrYes;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return Answerer()->InputQuery(caption, prompt, value);
}

bool OpenFile(const QString& title, const QString& filter, QString& fileName) {
  // The caller's string goes straight to the answerer; the copy and the existence check belong to
  // the overload that takes a request.
  return Answerer()->OpenFile(title, filter, fileName);
}

TModalResult MessageDialog(const QString& caption, const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton) {
  return Answerer()->CaptionedMessageDialog(caption, message, type, buttons, defaultButton);
}

bool OpenFile(const TFileDialogRequest& request, QString& fileName) {
  QString chosen = fileName;
  if (!Answerer()->OpenFileRequest(request, chosen)) return false;
  // Checked for every answerer: if one returns true with a missing name, the call gives false and
  // fileName keeps its old value.
  if (request.MustExist && !QFileInfo::exists(chosen)) return false;
  fileName = chosen;
  return true;
}

bool SaveFile(const TFileDialogRequest& request, QString& fileName) {
  QString chosen = fileName;
  if (!Answerer()->SaveFile(request, chosen) || chosen.isEmpty()) return false;
  // Comes before the overwrite check, so that the check sees the final name. "report" with "txt"
  // or ".txt" becomes "report.txt"; "report.v2" already has a suffix and stays.
  if (!request.DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
    chosen += QLatin1Char('.') + (request.DefaultExt.startsWith(QLatin1Char('.')) ? request.DefaultExt.mid(1) : request.DefaultExt);
  // The Qt dialog asks itself; an answerer's name is checked here.
  if (request.OverwritePrompt && Answerer() != &gQtAnswerer && QFileInfo::exists(chosen) &&
      !Confirm(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(chosen).fileName())))
    return false;
  fileName = chosen;
  return true;
}
}  // namespace DialogService

namespace DialogService {
// Passes a null printer on too: the Qt answerer declines it, while an installed one may still
// choose by name.
bool PrintDialog(QPrinter* printer, QString& printerName) { return Answerer()->PrintDialog(printer, printerName); }
}  // namespace DialogService
