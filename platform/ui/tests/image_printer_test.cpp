// The image printer tests print on: its dialog goes through the dialog layer, and a printer
// the answerer names becomes the active one.
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/printer.h"

#include <gtest/gtest.h>

namespace {
class TPrintChoice : public TDialogAnswerer {
public:
  TPrintChoice() { FPrevious = DialogService::SetAnswerer(this); }
  ~TPrintChoice() override { DialogService::SetAnswerer(FPrevious); }
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  bool PrintDialog(QPrinter* printer, QString& printerName) override {
    Asked << printerName;
    GotPrinter = GotPrinter || printer;
    printerName = Choose;
    return Answer;
  }
  bool Answer = true;
  bool GotPrinter = false;
  QString Choose;
  QStringList Asked;

private:
  TDialogAnswerer* FPrevious = nullptr;
};
}  // namespace

TEST(ImagePrinter, ItsDialogIsTheAnswerersAndTheChosenPrinterBecomesActive) {
  TImagePrinter printer({QStringLiteral("Office"), QStringLiteral("Lab")}, 100, 100);
  {
    TPrintChoice choice;
    choice.Choose = QStringLiteral("Lab");
    EXPECT_TRUE(printer.ShowPrintDialog());
    EXPECT_EQ(printer.PrinterIndex(), 1);
    choice.Choose = QStringLiteral("no such printer");
    EXPECT_TRUE(printer.ShowPrintDialog());
    EXPECT_EQ(printer.PrinterIndex(), 1);  // an unknown name keeps the active one
    choice.Answer = false;
    choice.Choose = QStringLiteral("Office");
    EXPECT_FALSE(printer.ShowPrintDialog());
    EXPECT_EQ(printer.PrinterIndex(), 1);  // a cancelled dialog chooses nothing
    EXPECT_EQ(choice.Asked, (QStringList{"Office", "Lab", "Lab"}));
    EXPECT_FALSE(choice.GotPrinter);  // no Qt printer behind it
  }
  // Offscreen with no answerer the dialog layer refuses rather than wait for a window.
  TDialogAnswerer* previous = DialogService::SetAnswerer(nullptr);
  EXPECT_THROW(printer.ShowPrintDialog(), EInvalidOperation);
  DialogService::SetAnswerer(previous);
}
