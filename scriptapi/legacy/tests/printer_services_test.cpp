// The printer service on an image printer: the document sequence and its errors, and where
// DrawText paints.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/ui/dialogservice.h"
#include "platform/ui/printer.h"
#include "scriptapi/legacy/printer_services.h"

#include <QImage>

namespace {

QString Pas(const QString& body) {
  return QStringLiteral("var P: TqvPrinterServices;\nbegin\n") + body + QStringLiteral("\nend.");
}

const int kInstaller = 0;

// Makes an image printer the current one for the length of a test and puts the previous printer
// back afterwards. Tests read the finished pages and aborted jobs straight from Printer.
class PrinterServices : public ::testing::Test {
protected:
  void SetUp() override { FPrevious = Printers::SetPrinter(&Printer); }
  void TearDown() override {
    Printers::SetPrinter(FPrevious);
    // Runs for tests that installed no hook as well. A hook lambda may refer to a local of the
    // test body, which is gone by now, so it must not stay installed.
    GCallRoutineHook.Clear(&kInstaller);
  }
  // "Office" is index 0 and "Test Printer" index 1, and a page is 400 by 300 pixels. The tests
  // below rely on this order.
  TImagePrinter Printer{{QStringLiteral("Office"), QStringLiteral("Test Printer")}, 400, 300};

private:
  TPrinter* FPrevious = nullptr;
};

TEST_F(PrinterServices, SequenceErrors) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "P := TqvPrinterServices.Create;\n"
      "QuorvelLog(IntToStr(P.qvtCenter) + IntToStr(P.qvtLeading) + IntToStr(P.qvtTrailing) + ' ' + FloatToStr(P.qvFontSize));\n"
      "try P.DrawText(0, 0, 10, 10, 'x', False, 0, 0); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "try P.EndDoc; except QuorvelLog(LastExceptionMessage); end;\n"
      "P.qvDefaultPrinter := 'test printer';\n"
      "P.BeginDoc;\n"
      "QuorvelLog(IntToStr(P.qvPageWidth) + 'x' + IntToStr(P.qvPageHeight));\n"
      "try P.BeginDoc; except QuorvelLog(LastExceptionMessage); end;\n"
      "QuorvelLog(P.DrawText(10, 10, 200, 60, 'Merhaba', True, 1, 1));\n"
      "P.EndDoc;\n"
      "try P.EndDoc; except QuorvelLog(LastExceptionMessage); end;\n"
      "P.Free;")));
  EXPECT_EQ(r.Error, QString());
  // "012" is center 0, leading 1 and trailing 2, followed by the default font size 12. The refused
  // second BeginDoc leaves the open document usable: DrawText still works after it and returns the
  // text it drew.
  EXPECT_EQ(r.Log, (QStringList{"012 12", "EInvalidOperation: DrawText: önce BeginDoc çağrılmalıdır.",
                                "EndDoc: başlatılmış belge yok.", "400x300", "BeginDoc: belge zaten başlatılmış.",
                                "Merhaba", "EndDoc: başlatılmış belge yok."}));
  // The script asked for 'test printer' in lower case and got "Test Printer", so names are matched
  // without regard to case.
  EXPECT_EQ(Printer.PrinterIndex(), 1);
  EXPECT_EQ(Printer.Pages.size(), 1);
}

TEST_F(PrinterServices, DrawContentRoutineEndsTheDocument) {
  QStringList calls;
  GCallRoutineHook.Install(&kInstaller, [&](const QString& r) { calls << r; });
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "P := TqvPrinterServices.Create; P.OnDrawContentProc := 'Main.Draw';\n"
      "P.BeginDoc;\n"
      "try P.EndDoc; except QuorvelLog(LastExceptionMessage); end;\n"
      "P.Free;")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(calls, QStringList{QStringLiteral("Main.Draw")});
  // With a draw routine set, BeginDoc calls it and closes the document itself, so the script's own
  // EndDoc finds nothing open. The page is there even though the routine drew nothing.
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("EndDoc: başlatılmış belge yok.")});
  EXPECT_EQ(Printer.Pages.size(), 1);
}

TEST_F(PrinterServices, FailingDrawRoutineAbortsTheJob) {
  // Stands for a draw routine that fails in the middle of a job. The exception must pass through
  // BeginDoc to the caller, with the job aborted and no page kept.
  GCallRoutineHook.Install(&kInstaller, [](const QString&) { throw EAbort(QStringLiteral("stop")); });
  TqvPrinterServices p;
  p.FOnDrawContentProc = QStringLiteral("Draw");
  EXPECT_THROW(p.BeginDoc(), EAbort);
  EXPECT_FALSE(p.DocumentStarted());
  EXPECT_EQ(Printer.AbortedJobs, 1);
  EXPECT_TRUE(Printer.Pages.isEmpty());
}

// The print dialog as the dialog layer's answerer sees it.
class TPrintAnswers : public TDialogAnswerer {
public:
  // Installs itself on construction and puts the previous answerer back on destruction, so the
  // scope of the object is the time it answers.
  TPrintAnswers() { FPrevious = DialogService::SetAnswerer(this); }
  ~TPrintAnswers() override { DialogService::SetAnswerer(FPrevious); }
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  bool PrintDialog(QPrinter*, QString& printerName) override {
    // Notes the printer name the dialog was offered before Choose can overwrite it. An empty
    // Choose keeps that name, and Answer false stands for a cancelled dialog.
    Asked << printerName;
    if (!Choose.isEmpty()) printerName = Choose;
    return Answer;
  }
  bool Answer = true;
  QString Choose;
  QStringList Asked;

private:
  TDialogAnswerer* FPrevious = nullptr;
};

TEST_F(PrinterServices, TheDialogIsTheDialogLayersAndACancelStartsNothing) {
  TPrintAnswers answers;
  {
    TqvPrinterServices p;
    p.BeginDoc();  // no dialog asked for
    EXPECT_TRUE(p.DocumentStarted());
    p.EndDoc();
    EXPECT_EQ(answers.Asked, QStringList());
    p.FShowPrinterDialog = true;
    answers.Answer = false;
    // A cancel is not an error: BeginDoc returns normally and no document is open.
    p.BeginDoc();
    EXPECT_FALSE(p.DocumentStarted());
    EXPECT_FALSE(Printer.Printing());
    // Confirmed on another printer: the job goes there.
    answers.Answer = true;
    answers.Choose = QStringLiteral("Test Printer");
    p.BeginDoc();
    EXPECT_TRUE(p.DocumentStarted());
    EXPECT_EQ(Printer.PrinterIndex(), 1);
    // Both dialogs were offered "Office", because the cancelled one changed nothing and the second
    // choice takes effect after its dialog has been asked.
    EXPECT_EQ(answers.Asked, (QStringList{"Office", "Office"}));
  }
  // Freeing the service ended the open job.
  EXPECT_FALSE(Printer.Printing());
  // One page is from the first job and one from the job left open when p was destroyed. The
  // cancelled attempt adds none.
  EXPECT_EQ(Printer.Pages.size(), 2);
}

TEST_F(PrinterServices, AScriptAsksTheDialogAndWithoutAnAnswererOffscreenItRaises) {
  {
    TPrintAnswers answers;
    answers.Answer = false;
    const TScriptRun r = RunScript(Pas(QStringLiteral(
        "P := TqvPrinterServices.Create; P.qvShowPrinterDialog := True;\n"
        "P.BeginDoc;\n"
        "try P.EndDoc; except QuorvelLog(LastExceptionMessage); end;\n"
        "P.Free;")));
    EXPECT_EQ(r.Error, QString());
    // BeginDoc raised nothing after the cancel, so the script went on to EndDoc and got its error
    // there.
    EXPECT_EQ(r.Log, QStringList{QStringLiteral("EndDoc: başlatılmış belge yok.")});
    EXPECT_EQ(answers.Asked.size(), 1);
  }
  // Without an answerer and offscreen there is nobody to ask, so BeginDoc has to raise and must
  // not print unasked.
  TDialogAnswerer* previous = DialogService::SetAnswerer(nullptr);
  TqvPrinterServices p;
  p.FShowPrinterDialog = true;
  EXPECT_THROW(p.BeginDoc(), EInvalidOperation);
  EXPECT_FALSE(p.DocumentStarted());
  EXPECT_FALSE(Printer.Printing());
  DialogService::SetAnswerer(previous);
}

TEST_F(PrinterServices, DrawTextDarkensOnlyItsRectangle) {
  TqvPrinterServices p;
  p.FFontSize = 20;
  p.BeginDoc();
  // The four numbers are left, top, right and bottom, not a width and height: the counts below
  // take x from 20 to 219 and y from 30 to 89 as inside.
  p.DrawText(20, 30, 220, 90, QStringLiteral("MMMMMMMM MMMMMMMM MMMMMMMM"), true, 1, 1);
  p.EndDoc();
  ASSERT_EQ(Printer.Pages.size(), 1);
  const QImage& page = Printer.Pages[0];
  int inside = 0, outside = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      // Only pixels darker than middle gray count, so faint edge smoothing is ignored.
      const bool dark = qGray(page.pixel(x, y)) < 128;
      const bool in = x >= 20 && x < 220 && y >= 30 && y < 90;
      (in ? inside : outside) += dark ? 1 : 0;
    }
  // Shows that text was painted at all; a blank page would pass the outside check too.
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST(PrinterServicesWithoutPrinters, PrepareDocRaises) {
  TImagePrinter none({}, 100, 100);
  TPrinter* previous = Printers::SetPrinter(&none);
  TqvPrinterServices p;
  // Catches by hand because the message is checked as well as the type. ADD_FAILURE is reached
  // when PrepareDoc returns without raising.
  try {
    p.PrepareDoc();
    ADD_FAILURE() << "no error";
  } catch (const ENotSupportedException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("PrepareDoc: kullanılabilir yazıcı bulunamadı."));
  }
  Printers::SetPrinter(previous);
}

}  // namespace
