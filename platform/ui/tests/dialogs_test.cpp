// Dialogs: captions, the file filter syntax, open and save checks, and no blocking headless.
#include "platform/ui/dialogservice.h"
#include "platform/ui/printer.h"

#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Drives the dialog layer with no window: an answerer installed in DialogService receives each
// request and returns a prepared result. The service does its own work around that answer, such as
// turning filters into Qt's form, checking that a file exists, asking before a replace and adding
// an extension. With no answerer and no display a call raises. The installed answerer is shared by
// the whole program, so each test that swaps it puts the old one back. The last test goes through
// the dialog components, which pass their settings on as a request.
TEST(DialogService, MessageDialogCarriesItsCaption) {
  TScriptedAnswerer answers;
  answers.Results.push_back(mrYes);
  EXPECT_EQ(DialogService::MessageDialog(QStringLiteral("Soru"), QStringLiteral("Silinsin mi?"), mtConfirmation,
                                         {mbYes, mbNo}, mbNo),
            mrYes);
  EXPECT_EQ(answers.Captions, QStringList{QStringLiteral("Soru")});
  EXPECT_EQ(answers.Shown, QStringList{QStringLiteral("Silinsin mi?")});
}

TEST(DialogService, FiltersTurnIntoQtFilters) {
  // The input is pairs of label and patterns split by bars. Semicolons between patterns become
  // spaces, a label that already shows its pattern does not get it twice, and a lone pattern stays
  // as it is.
  struct { const char* in; const char* out; } cases[] = {
      {"Images|*.png;*.jpg|All files|*.*", "Images (*.png *.jpg);;All files (*.*)"},
      {"Text (*.txt)|*.txt", "Text (*.txt)"},
      {"*.txt", "*.txt"},
      {"", ""},
  };
  for (auto k : cases) EXPECT_EQ(QtFileFilter(QString::fromLatin1(k.in)), QString::fromLatin1(k.out)) << k.in;
}

TEST(DialogService, OpenChecksExistenceAndSaveAsksBeforeReplacing) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("a.png"));
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TScriptedAnswerer answers;
  TFileDialogRequest r;
  r.Filter = QStringLiteral("Images|*.png;*.jpg|All files|*.*");
  r.FilterIndex = 2;
  QString name;
  answers.FileName = dir.filePath(QStringLiteral("missing.png"));
  // MustExist is on in a new request: the same answer is refused here and accepted once the flag
  // is cleared. A refusal leaves the name empty.
  EXPECT_FALSE(DialogService::OpenFile(r, name));
  EXPECT_TRUE(name.isEmpty());
  r.MustExist = false;
  EXPECT_TRUE(DialogService::OpenFile(r, name));
  ASSERT_EQ(answers.Requests.size(), 2);
  EXPECT_EQ(answers.Requests[0].FilterIndex, 2);

  // Save: an existing file needs a Yes; a new one does not ask; the default extension is added.
  answers.FileName = existing;
  answers.Results.push_back(mrNo);
  EXPECT_FALSE(DialogService::SaveFile(r, name));
  answers.Results.push_back(mrYes);
  EXPECT_TRUE(DialogService::SaveFile(r, name));
  EXPECT_EQ(name, existing);
  // Remembers how many messages were shown so far; the save to a new name must not add one.
  const int asked = int(answers.Shown.size());
  answers.FileName = dir.filePath(QStringLiteral("new"));
  r.DefaultExt = QStringLiteral("png");
  EXPECT_TRUE(DialogService::SaveFile(r, name));
  EXPECT_EQ(name, dir.filePath(QStringLiteral("new.png")));
  EXPECT_EQ(int(answers.Shown.size()), asked);
}

TEST(DialogService, HeadlessWithoutAnAnswererRaisesInsteadOfBlocking) {
  // SetAnswerer returns the answerer it replaces, which is kept so that the last line can restore
  // it.
  TDialogAnswerer* old = DialogService::SetAnswerer(nullptr);
  QString value, file;
  // Runs a call and returns the text of its error, or an empty string if nothing was raised, so a
  // non-empty result proves the raise.
  auto message = [](auto f) {
    try {
      f();
    } catch (const EInvalidOperation& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([] { DialogService::ShowMessage(QStringLiteral("x")); }),
            QStringLiteral("Cannot show the message dialog: there is no display and no dialog answerer is installed"));
  EXPECT_FALSE(message([&] { DialogService::InputQuery(QStringLiteral("a"), QStringLiteral("b"), value); }).isEmpty());
  EXPECT_FALSE(message([&] { DialogService::SaveFile(TFileDialogRequest{}, file); }).isEmpty());
  EXPECT_FALSE(message([&] { DialogService::Confirm(QStringLiteral("?")); }).isEmpty());
  DialogService::SetAnswerer(old);
}

// The system printer's dialog goes through the dialog layer: an answerer sees the active
// printer and the Qt printer, and its answer (and a printer it names) is what the job gets.
class TPrintAnswerer : public TDialogAnswerer {
public:
  // Installs itself for its own lifetime and remembers the one before, so nested answerers must be
  // destroyed in reverse order.
  TPrintAnswerer() { FPrevious = DialogService::SetAnswerer(this); }
  ~TPrintAnswerer() override { DialogService::SetAnswerer(FPrevious); }
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  bool PrintDialog(QPrinter* printer, QString& printerName) override {
    Asked << printerName;
    GotPrinter = printer != nullptr;
    // The name is replaced even when Answer is false, which lets the test check that a cancelled
    // dialog changes nothing.
    if (!Choose.isEmpty()) printerName = Choose;
    return Answer;
  }
  bool Answer = true;
  QString Choose;
  QStringList Asked;
  bool GotPrinter = false;

private:
  TDialogAnswerer* FPrevious = nullptr;
};

TEST(DialogService, ThePrintDialogIsAnsweredByTheAnswerer) {
  // The call must return null, meaning no other printer was set, so that Current() below gives the
  // system's own.
  ASSERT_EQ(Printers::SetPrinter(nullptr), nullptr);
  TPrinter& system = Printers::Current();
  system.Refresh();
  // value() gives an empty string for an index outside the list, so the comparisons also hold on a
  // machine without printers.
  const QString active = system.PrinterNames().value(system.PrinterIndex());
  {
    TPrintAnswerer answers;
    EXPECT_TRUE(system.ShowPrintDialog());
    answers.Answer = false;
    answers.Choose = QStringLiteral("qv-no-such-printer");
    EXPECT_FALSE(system.ShowPrintDialog());
    // Both calls were offered the active printer, the cancelled one included.
    EXPECT_EQ(answers.Asked, (QStringList{active, active}));
    EXPECT_TRUE(answers.GotPrinter);
    // A name that is no printer leaves the active one.
    answers.Answer = true;
    EXPECT_TRUE(system.ShowPrintDialog());
    EXPECT_EQ(system.PrinterNames().value(system.PrinterIndex()), active);
  }
  // An answerer that does not know the print dialog cancels it; headless without one it raises.
  {
    TScriptedAnswerer plain;
    QString name;
    EXPECT_FALSE(DialogService::PrintDialog(nullptr, name));
  }
  TDialogAnswerer* old = DialogService::SetAnswerer(nullptr);
  QString raised;
  try {
    system.ShowPrintDialog();
  } catch (const EInvalidOperation& e) {
    raised = e.Message();
  }
  // Restored before the check, so the next test finds the answerer it expects.
  DialogService::SetAnswerer(old);
  EXPECT_EQ(raised, QStringLiteral("Cannot show the print dialog: there is no display and no dialog answerer is installed"));
}

#include "platform/ui/dialogs.h"

TEST(DialogComponents, ExecuteAsksTheServiceWithTheirSettings) {
  TScriptedAnswerer answers;
  TSaveDialog save;
  save.SetFilter(QStringLiteral("Text|*.txt"));
  save.SetFilterIndex(1);
  save.SetDefaultExt(QStringLiteral("txt"));
  save.SetOptions(TOpenOptions{ofOverwritePrompt});
  // The answerer has no file name yet, which counts as a cancel.
  EXPECT_FALSE(save.Execute());  // cancelled
  QTemporaryDir dir;
  answers.FileName = dir.filePath(QStringLiteral("notes"));
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), dir.filePath(QStringLiteral("notes.txt")));
  // The cancelled call left a request too, so the one that succeeded is at index 1.
  ASSERT_EQ(answers.Requests.size(), 2);
  EXPECT_TRUE(answers.Requests[1].OverwritePrompt);
  EXPECT_EQ(answers.Requests[1].Filter, QStringLiteral("Text|*.txt"));
  TOpenDialog open;
  open.SetOptions(TOpenOptions{ofFileMustExist});
  // The save dialog only chose a name and wrote no file, so the answer it gave there is refused
  // here.
  EXPECT_FALSE(open.Execute());  // notes.txt does not exist
}
