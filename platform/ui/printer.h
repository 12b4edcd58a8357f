// TPrinter: the printer a program prints on, behind one small interface: the list of
// printers, the active one, its page size in device pixels, a print job and the painter of
// the page being printed. The system printer is Qt's (QPrinterInfo, QPrinter, QPrintDialog);
// tests install an image printer that paints every page into an image.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

class TPrinter {
public:
  virtual ~TPrinter() = default;
  // Reads the printer list again.
  virtual void Refresh() = 0;
  virtual QStringList PrinterNames() const = 0;
  // -1 when there is no printer.
  virtual int PrinterIndex() const = 0;
  virtual void SetPrinterIndex(int index) = 0;
  // The printable page of the active printer, in device pixels.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  // The print dialog for the active printer; false when the user cancels.
  virtual bool ShowPrintDialog() = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  // Ends the job without printing what it holds.
  virtual void Abort() = 0;
  virtual bool Printing() const = 0;
  // The painter of the current page while printing, else null.
  virtual QPainter* Canvas() = 0;
};

namespace Printers {
// The installed printer (not owned), else the system printer.
TPrinter& Current();
// Installs a printer (tests); null puts the system printer back. Returns the previous one.
TPrinter* SetPrinter(TPrinter* printer);
}  // namespace Printers

// A printer that paints into images: one printer per name given, pages of the given pixel
// size on a white background. Its print dialog goes through the dialog layer like the
// system printer's (no Qt printer behind it: the answerer gets null), so a test answers it by
// installing an answerer; a printer named there becomes the active one.
class TImagePrinter : public TPrinter {
public:
  TImagePrinter(QStringList names, int width, int height);
  ~TImagePrinter() override;
  void Refresh() override {}
  QStringList PrinterNames() const override { return FNames; }
  int PrinterIndex() const override { return FIndex; }
  void SetPrinterIndex(int index) override;
  int PageWidth() const override { return FWidth; }
  int PageHeight() const override { return FHeight; }
  bool ShowPrintDialog() override;
  void BeginDoc() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return bool(FPainter); }
  QPainter* Canvas() override { return FPainter.get(); }

  // No longer consulted: the dialog is the answerer's. Kept so older test code still builds.
  bool DialogAnswer = true;
  // Pages of finished jobs, in order.
  QList<QImage> Pages;
  int AbortedJobs = 0;

private:
  QStringList FNames;
  int FIndex = -1;
  int FWidth, FHeight;
  QImage FPage;
  std::unique_ptr<QPainter> FPainter;
};
