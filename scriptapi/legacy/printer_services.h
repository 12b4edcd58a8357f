#pragma once
// TqvPrinterServices: printing for older scripts on the platform printer. A document runs
// PrepareDoc (printer list, the named printer, page size), BeginDoc, DrawText calls and
// EndDoc; with OnDrawContentProc set, BeginDoc calls that routine and ends the document
// itself. Without qvShowPrinterDialog it prints without asking.

#include "platform/component/component.h"

class TqvPrinterServices : public TPersistent {
  QV_OBJECT(TqvPrinterServices)
  TqvPrinterServices() = default;
  // Ends a document still open (it prints what the script drew).
  ~TqvPrinterServices() override;

  QString FOnDrawContentProc;
  bool FShowPrinterDialog = false;
  QString FDefaultPrinter;
  qint32 FPageWidth = 0, FPageHeight = 0;
  float FFontSize = 12;
  qint32 FTextCenter = 0, FTextLeading = 1, FTextTrailing = 2;

  void PrepareDoc();
  void BeginDoc();
  void EndDoc();
  QString DrawText(qint32 left, qint32 top, qint32 right, qint32 bottom, const QString& text, bool wordWrapping,
                   qint32 horizontalAlign, qint32 verticalAlign);
  bool DocumentStarted() const { return FDocumentStarted; }

private:
  bool FDocumentStarted = false;
};
