#include "components/forms/paint_box.h"

#include "platform/rtl/streams.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/font.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

namespace {
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

QColor ToColor(TAlphaColor c) { return QColor::fromRgba(c); }

QImage Blank(int w, int h, TAlphaColor color) {
  QImage img(std::max(w, 0), std::max(h, 0), kFormat);
  img.fill(ToColor(color));
  return img;
}
}  // namespace

TqvPaintBox::TqvPaintBox(TComponent* AOwner) : TPaintBox(AOwner), FStamp(std::make_unique<TBitmap>()) {
  // The owner shows it only when it can hold it.
  if (auto* parent = dynamic_cast<TFmxObject*>(AOwner)) SetParent(parent);
  SetAlign(TAlignLayout::Client);
  FDrawRect = TRectF(0, 0, Width(), Height());
  FDraw = Blank(int(std::lround(Width())), int(std::lround(Height())), FBackground);
  SaveCopy();
}

TqvPaintBox::~TqvPaintBox() = default;

void TqvPaintBox::SetBitmapStamp(TBitmap* v) {
  if (v) FStamp->Assign(v);
}

TAlphaColor TqvPaintBox::DrawingPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FDraw.width() || y >= FDraw.height()) return 0;
  return FDraw.pixelColor(x, y).rgba();
}

void TqvPaintBox::SetDrawing(const QImage& image) {
  FDraw = image.convertToFormat(kFormat);
  SaveCopy();
  Repaint();
}

void TqvPaintBox::DrawShape(QPainter& p) {
  if (FFuncDraw == fdNone || !FDrawing) return;
  p.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ToColor(FForeground), FThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QRectF r = QRectF(QPointF(FFrom.X, FFrom.Y), QPointF(FTo.X, FTo.Y)).normalized();
  switch (FFuncDraw) {
    case fdPen:
    case fdLine:
      p.setPen(pen);
      // Qt draws nothing for a line of length 0: a point shows its round cap.
      if (FFrom.X == FTo.X && FFrom.Y == FTo.Y)
        p.drawPoint(QPointF(FTo.X, FTo.Y));
      else
        p.drawLine(QPointF(FFrom.X, FFrom.Y), QPointF(FTo.X, FTo.Y));
      break;
    case fdRectangle:
    case fdEllipse:
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(FNoFill ? QBrush(Qt::NoBrush) : QBrush(ToColor(FBackground)));
      if (FFuncDraw == fdRectangle)
        p.drawRect(r);
      else
        p.drawEllipse(r);
      break;
    case fdFillBgr:
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRectF(0, 0, p.device()->width(), p.device()->height()), ToColor(FBackground));
      break;
    case fdBitmapStamp:
      if (!FStamp->IsEmpty())
        p.drawImage(QPointF(FTo.X - FStamp->Width() / 2.0, FTo.Y - FStamp->Height() / 2.0), FStamp->Image());
      break;
    default: break;
  }
}

void TqvPaintBox::Commit() {
  {
    QPainter p(&FDraw);
    DrawShape(p);
  }
  SaveCopy();
  Repaint();
}

void TqvPaintBox::StartDrawing(float x, float y) {
  if (ComponentState().Contains(csDesigning) || FDrawing || FFuncDraw == fdNone) return;
  FFrom = FTo = TPointF(x, y);
  FDrawing = true;
}

void TqvPaintBox::EndDrawing(float x, float y) {
  if (!FDrawing) return;
  FTo = TPointF(x, y);
  Commit();
  FDrawing = false;
  FFrom = FTo = TPointF(-1, -1);
}

void TqvPaintBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  TPaintBox::MouseDown(button, shift, x, y);
  if (!FDrawing) StartDrawing(x, y);
  FMouseDowned = true;
}

void TqvPaintBox::MouseMove(TShiftState shift, float x, float y) {
  TPaintBox::MouseMove(shift, x, y);
  if (!FDrawing || FFuncDraw == fdFillBgr) return;
  FTo = TPointF(x, y);
  Repaint();
  if (FFuncDraw == fdPen || FFuncDraw == fdBitmapStamp) {
    Commit();
    FFrom = FTo;
  }
  FMouseMoved = true;
}

void TqvPaintBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  TPaintBox::MouseUp(button, shift, x, y);
  if (!FMouseDowned && !FDrawing) StartDrawing(x, y);
  if (!FMouseMoved) {
    FTo = TPointF(x, y);
    Repaint();
    if (FFuncDraw == fdPen) {
      Commit();
      FFrom = FTo;
    }
  }
  FMouseMoved = FMouseDowned = false;
  EndDrawing(x, y);
}

void TqvPaintBox::MouseLeaveDrawing() {
  if (!FMouseMoved && FDrawing) {
    Repaint();
    if (FFuncDraw == fdPen) {
      Commit();
      FFrom = FTo;
    }
  }
  FMouseMoved = FMouseDowned = FDrawing = false;
}

void TqvPaintBox::Paint(QPainter& painter) {
  TPaintBox::Paint(painter);
  if (ComponentState().Contains(csDesigning)) return;
  painter.drawImage(QRectF(FDrawRect.Left, FDrawRect.Top, FDrawRect.Width(), FDrawRect.Height()), FDraw);
  painter.save();
  DrawShape(painter);
  painter.restore();
}

void TqvPaintBox::Resize() {
  TPaintBox::Resize();
  FDrawRect = TRectF(0, 0, Width(), Height());
  QImage next = Blank(int(Width()), int(Height()), FBackground);
  if (!FOrig.isNull() && !next.isNull()) {
    QPainter p(&next);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, next.width(), next.height()), FOrig);
  }
  FDraw = next;
}

void TqvPaintBox::StampBitmap(float X, float Y, TBitmap* B) {
  if (!B || B->IsEmpty()) return;
  {
    QPainter p(&FDraw);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawImage(QPointF(X - B->Width() / 2.0, Y - B->Height() / 2.0), B->Image());
  }
  SaveCopy();
}

void TqvPaintBox::StampText(float X, float Y, TFont* F, const QString& Text) {
  if (Text.isEmpty()) return;
  {
    QPainter p(&FDraw);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    TFont fallback;
    p.setFont((F ? F : &fallback)->ToQFont());
    p.setPen(ToColor(FForeground));
    p.drawText(QRectF(X - 525, Y - 25, 1000, 10), Qt::AlignCenter | Qt::TextDontClip, Text);
  }
  SaveCopy();
}

void TqvPaintBox::FillColor(TAlphaColor color) {
  FDraw.fill(ToColor(color));
  SaveCopy();
  Repaint();
}

void TqvPaintBox::SaveToJPEGStream(TStream* Stream) {
  if (!Stream) return;
  TBitmap b;
  b.SetImage(FDraw);
  b.SaveToStream(Stream, "JPEG", kJpegQuality);
}

void TqvPaintBox::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  TBitmap b;
  b.SetImage(FDraw);
  b.SaveToStream(Stream);
}

void TqvPaintBox::SaveToFile(const QString& AFileName) {
  TBitmap b;
  b.SetImage(FDraw);
  const QString ext = QFileInfo(AFileName).suffix().toLower();
  b.SaveToFile(AFileName, ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ? kJpegQuality : -1);
}

void TqvPaintBox::LoadFromFile(const QString& AFileName) {
  TBitmap b;
  b.LoadFromFile(AFileName);
  SetDrawing(b.Image());
}

void TqvPaintBox::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  TBitmap b;
  b.LoadFromStream(Stream);
  SetDrawing(b.Image());
}

void TqvPaintBox::SaveToBitmap(TBitmap* B) {
  if (B) B->SetImage(FDraw);
}

void TqvPaintBox::SaveToBitmap(TBitmap* B, int Width, int Height) {
  if (!B || B->Width() == 0 || Width <= 0 || Height <= 0 || FDraw.isNull()) return;
  B->SetImage(FDraw.scaled(Width, Height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TqvPaintBox::LoadFromBitmap(TBitmap* B) {
  if (!B || B->IsEmpty()) return;
  {
    QPainter p(&FDraw);
    p.drawImage(QPointF(0, 0), B->Image());
  }
  SaveCopy();
  Repaint();
}

QV_CLASS(TqvPaintBox, TPaintBox)
  .Factory(ComponentFactory<TqvPaintBox>())
  .Property("FuncDraw", &TqvPaintBox::FuncDraw, &TqvPaintBox::SetFuncDraw).Published().Default(int(fdPen))
  .Property("Thickness", &TqvPaintBox::Thickness, &TqvPaintBox::SetThickness).Published()
  .Property("ForegroundColor", &TqvPaintBox::ForegroundColor, &TqvPaintBox::SetForegroundColor).Published()
  .Property("BackgroundColor", &TqvPaintBox::BackgroundColor, &TqvPaintBox::SetBackgroundColor).Published()
  .Property("NoFill", &TqvPaintBox::NoFill, &TqvPaintBox::SetNoFill).Published().Default(false)
  .Property("BitmapStamp", &TqvPaintBox::BitmapStamp, &TqvPaintBox::SetBitmapStamp)
  .Method("FillColor", &TqvPaintBox::FillColor).Params({"color"})
  .Method("SaveToFile", &TqvPaintBox::SaveToFile).Params({"AFileName"})
  .Method("LoadFromFile", &TqvPaintBox::LoadFromFile).Params({"AFileName"})
  .Method("LoadFromBitmap", &TqvPaintBox::LoadFromBitmap).Params({"B"})
  .Method("StampBitmap", &TqvPaintBox::StampBitmap).Params({"X", "Y", "B"})
  .Method("StampText", &TqvPaintBox::StampText).Params({"X", "Y", "F", "Text"})
  .Method("MouseLeave", &TqvPaintBox::MouseLeaveDrawing)
QV_END_CLASS
