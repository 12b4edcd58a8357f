/*
 * Prints text for scripts on the one current printer that Printers::Current() gives out.
 * FDocumentStarted records that this object opened a document, and it is checked together with the
 * printer's own Printing() where the document may have ended elsewhere. BeginDoc runs PrepareDoc
 * itself and then either leaves the document open for DrawText and EndDoc, or calls the routine
 * named in FOnDrawContentProc and ends the document after it.
 */
#include "scriptapi/legacy/printer_services.h"

#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/printer.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QFont>
#include <QPainter>

namespace {

// The codes match the initial values of FTextCenter (0), FTextLeading (1) and FTextTrailing (2),
// but the fields are not read here. An unknown code falls back to left, and in Vertical to top.
Qt::Alignment Horizontal(qint32 code) {
  return code == 0 ? Qt::AlignHCenter : code == 2 ? Qt::AlignRight : Qt::AlignLeft;
}
Qt::Alignment Vertical(qint32 code) { return code == 0 ? Qt::AlignVCenter : code == 2 ? Qt::AlignBottom : Qt::AlignTop; }

}  // namespace

TqvPrinterServices::~TqvPrinterServices() {
  // A document that someone else opened on the shared printer is left alone.
  if (FDocumentStarted && Printers::Current().Printing()) Printers::Current().EndDoc();
}

void TqvPrinterServices::PrepareDoc() {
  TPrinter& p = Printers::Current();
  // Reached with an open document when a script calls PrepareDoc directly; BeginDoc has already
  // refused that case.
  if (FDocumentStarted && p.Printing()) EndDoc();
  p.Refresh();
  const QStringList names = p.PrinterNames();
  if (names.isEmpty()) throw ENotSupportedException(QStringLiteral("PrepareDoc: kullanılabilir yazıcı bulunamadı."));
  const QString wanted = FDefaultPrinter.trimmed();
  // A name that matches no printer raises no error: the printer selected before stays in use.
  if (!wanted.isEmpty())
    for (int i = 0; i < names.size(); ++i)
      if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
        p.SetPrinterIndex(i);
        break;
      }
  // Read after the selection, since the page size belongs to the selected printer.
  FPageWidth = p.PageWidth();
  FPageHeight = p.PageHeight();
}

void TqvPrinterServices::BeginDoc() {
  if (FDocumentStarted) throw EInvalidOperation(QStringLiteral("BeginDoc: belge zaten başlatılmış."));
  PrepareDoc();
  TPrinter& p = Printers::Current();
  // Cancelling the dialog is no error, but no document is open afterwards, so a following DrawText
  // or EndDoc throws.
  if (FShowPrinterDialog && !p.ShowPrintDialog()) return;
  p.BeginDoc();
  // Set before the routine runs, because its DrawText calls require it.
  FDocumentStarted = true;
  const QString routine = FOnDrawContentProc.trimmed();
  if (routine.isEmpty() || !GCallRoutineHook.Assigned()) return;
  try {
    GCallRoutineHook.Invoke(FOnDrawContentProc);
  } catch (...) {
    // A failing routine discards the document instead of printing half of it. The flag is cleared
    // before the rethrow so that a later BeginDoc is accepted.
    if (p.Printing()) p.Abort();
    FDocumentStarted = false;
    throw;
  }
  // The routine must leave the document open, as EndDoc throws when none is started.
  EndDoc();
}

void TqvPrinterServices::EndDoc() {
  if (!FDocumentStarted) throw EInvalidOperation(QStringLiteral("EndDoc: başlatılmış belge yok."));
  Printers::Current().EndDoc();
  FDocumentStarted = false;
}

QString TqvPrinterServices::DrawText(qint32 left, qint32 top, qint32 right, qint32 bottom, const QString& text,
                                     bool wordWrapping, qint32 horizontalAlign, qint32 verticalAlign) {
  TPrinter& p = Printers::Current();
  if (!FDocumentStarted || !p.Printing())
    throw EInvalidOperation(QStringLiteral("DrawText: önce BeginDoc çağrılmalıdır."));
  QPainter* canvas = p.Canvas();
  if (!canvas || !canvas->isActive())
    throw EInvalidOperation(QStringLiteral("DrawText: yazıcı canvas'ı başlatılamadı."));
  // Font, pen, opacity and clip last for this one call; restore() below brings back the previous
  // state.
  canvas->save();
  QFont font = canvas->font();
  // The size is in points of the page, as the device counts them.
  font.setPointSizeF(FFontSize > 0 ? FFontSize : 12);
  canvas->setFont(font);
  canvas->setPen(QColor::fromRgba(0xFF000000));
  canvas->setOpacity(1);
  // `right` and `bottom` are exclusive, while this QRect constructor includes both corners: left
  // 10 and right 110 give columns 10 to 109, a width of 100.
  const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  canvas->setClipRect(rect);
  int flags = int(Horizontal(horizontalAlign) | Vertical(verticalAlign));
  if (wordWrapping) flags |= Qt::TextWordWrap;
  canvas->drawText(rect, flags, text);
  canvas->restore();
  return text;
}

// The fields are bound directly, so a script can also write qvPageWidth and qvPageHeight; the next
// PrepareDoc overwrites them.
QV_CLASS(TqvPrinterServices, TPersistent)
  .Constructor("Create", [] { return new TqvPrinterServices; })
  .Property("OnDrawContentProc", &TqvPrinterServices::FOnDrawContentProc, &TqvPrinterServices::FOnDrawContentProc).Published()
  .Property("qvShowPrinterDialog", &TqvPrinterServices::FShowPrinterDialog, &TqvPrinterServices::FShowPrinterDialog).Published()
  .Property("qvDefaultPrinter", &TqvPrinterServices::FDefaultPrinter, &TqvPrinterServices::FDefaultPrinter).Published()
  .Property("qvPageWidth", &TqvPrinterServices::FPageWidth, &TqvPrinterServices::FPageWidth).Published()
  .Property("qvPageHeight", &TqvPrinterServices::FPageHeight, &TqvPrinterServices::FPageHeight).Published()
  .Property("qvFontSize", &TqvPrinterServices::FFontSize, &TqvPrinterServices::FFontSize).Published()
  .Property("qvtCenter", &TqvPrinterServices::FTextCenter, &TqvPrinterServices::FTextCenter).Published()
  .Property("qvtLeading", &TqvPrinterServices::FTextLeading, &TqvPrinterServices::FTextLeading).Published()
  .Property("qvtTrailing", &TqvPrinterServices::FTextTrailing, &TqvPrinterServices::FTextTrailing).Published()
  .Method("PrepareDoc", &TqvPrinterServices::PrepareDoc)
  .Method("BeginDoc", &TqvPrinterServices::BeginDoc)
  .Method("EndDoc", &TqvPrinterServices::EndDoc)
  .Method("DrawText", &TqvPrinterServices::DrawText)
  .Params({"ALeft", "ATop", "ARight", "ABottom", "AText", "AWordWrapping", "AHorizontalAlign", "AVerticalAlign"})
QV_END_CLASS
