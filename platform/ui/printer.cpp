/*
 * Runs print jobs either on a real printer or into images, behind one interface reached through
 * Printers::Current. A job goes from BeginDoc, which creates the painter that Canvas hands out, to
 * EndDoc or Abort, which end and drop it. The system printer has an empty list and index -1 until
 * Refresh is called.
 */
#include "platform/ui/printer.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class TSystemPrinter : public TPrinter {
public:
  void Refresh() override {
    FNames = QPrinterInfo::availablePrinterNames();
    // An index past the end of a shorter list is dropped; then the default printer is taken, or
    // the first one if the default is not listed.
    if (FIndex >= FNames.size()) FIndex = -1;
    if (FIndex < 0 && !FNames.isEmpty()) {
      FIndex = int(FNames.indexOf(QPrinterInfo::defaultPrinterName()));
      if (FIndex < 0) FIndex = 0;
      Select();
    }
  }
  QStringList PrinterNames() const override { return FNames; }
  int PrinterIndex() const override { return FIndex; }
  void SetPrinterIndex(int index) override {
    if (index < 0 || index >= FNames.size()) return;
    FIndex = index;
    Select();
  }
  // The page layout is converted at the printer's resolution: a printable width of 8 inches at 600
  // dpi gives 4800.
  int PageWidth() const override { return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).width(); }
  int PageHeight() const override { return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).height(); }
  // Through the dialog layer, so an installed answerer answers it; a printer chosen there
  // becomes the active one.
  bool ShowPrintDialog() override {
    QString name = FNames.value(FIndex);
    if (!DialogService::PrintDialog(&FPrinter, name)) return false;
    // A name that is not in the list gives -1 and leaves the active printer as it was.
    const int chosen = int(FNames.indexOf(name));
    if (chosen >= 0 && chosen != FIndex) SetPrinterIndex(chosen);
    return true;
  }
  void BeginDoc() override {
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(&FPrinter)) {
      // Drops the failed painter, so Printing stays false and Canvas null after the exception.
      FPainter.reset();
      throw EInvalidOperation(QStringLiteral("The print job could not be started"));
    }
  }
  void EndDoc() override {
    if (FPainter) FPainter->end();
    FPainter.reset();
  }
  void Abort() override {
    // Comes before ending the painter, since ending it first would complete the job.
    FPrinter.abort();
    if (FPainter && FPainter->isActive()) FPainter->end();
    FPainter.reset();
  }
  bool Printing() const override { return FPainter && FPainter->isActive(); }
  QPainter* Canvas() override { return Printing() ? FPainter.get() : nullptr; }

private:
  void Select() { FPrinter.setPrinterName(FNames.value(FIndex)); }
  QPrinter FPrinter{QPrinter::HighResolution};
  QStringList FNames;
  int FIndex = -1;
  // Declared after FPrinter and so destroyed before it: a painter must not outlive its device.
  std::unique_ptr<QPainter> FPainter;
};

// Not owned: whoever installs a printer must keep it alive until it is replaced.
TPrinter* GInstalled = nullptr;

}  // namespace

namespace Printers {
TPrinter& Current() {
  if (GInstalled) return *GInstalled;
  // Built on the first call that finds no installed printer, so no QPrinter exists before it is
  // needed.
  static TSystemPrinter system;
  return system;
}

TPrinter* SetPrinter(TPrinter* printer) {
  TPrinter* old = GInstalled;
  GInstalled = printer;
  return old;
}
}  // namespace Printers

// FIndex tests the member FNames, which is declared first and already filled; the parameter has
// been moved from by then.
TImagePrinter::TImagePrinter(QStringList names, int width, int height)
    : FNames(std::move(names)), FIndex(FNames.isEmpty() ? -1 : 0), FWidth(width), FHeight(height) {}

// A job still open here is ended, but its page is not added to Pages.
TImagePrinter::~TImagePrinter() {
  if (FPainter) FPainter->end();
}

void TImagePrinter::SetPrinterIndex(int index) {
  if (index >= 0 && index < FNames.size()) FIndex = index;
}

bool TImagePrinter::ShowPrintDialog() {
  QString name = FNames.value(FIndex);
  if (!DialogService::PrintDialog(nullptr, name)) return false;
  const int chosen = int(FNames.indexOf(name));
  if (chosen >= 0) FIndex = chosen;
  return true;
}

void TImagePrinter::BeginDoc() {
  FPage = QImage(FWidth, FHeight, QImage::Format_ARGB32);
  FPage.fill(Qt::white);
  FPainter = std::make_unique<QPainter>(&FPage);
}

void TImagePrinter::EndDoc() {
  if (!FPainter) return;
  // The painter is ended before the page is copied, so the stored image is finished. The next
  // BeginDoc assigns a fresh image and leaves stored pages alone.
  FPainter->end();
  FPainter.reset();
  Pages << FPage;
}

void TImagePrinter::Abort() {
  if (!FPainter) return;
  FPainter->end();
  FPainter.reset();
  ++AbortedJobs;
}
