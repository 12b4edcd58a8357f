/*
 * Turns text into a matrix of modules with libqrencode, draws that matrix into a bitmap and paints
 * the bitmap centred in the control. Setters ignore equal values; a new text or level is encoded
 * again before the redraw, while a new colour redraws from the matrix already held. During form
 * loading nothing is encoded or drawn, and Loaded then does both once with the final properties. A
 * resize redraws only when the whole-pixel module size changes.
 */
#include "platform/kit/qr/qrcode.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

TQRMatrix EncodeQRCode(const QByteArray& utf8, TKitQRCodeLevel level) {
  TQRMatrix m;
  if (utf8.isEmpty()) return m;
  // Indexed by the enum's value, so the order must follow TKitQRCodeLevel: qrlMedium is 1 and
  // picks QR_ECLEVEL_M.
  static const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  // Version 0 picks the smallest symbol that holds the data; too much data gives null.
  QRcode* code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                                   levels[int(level)]);
  if (!code) return m;
  m.Size = code->width;
  m.Modules.resize(qsizetype(m.Size) * m.Size);
  // libqrencode keeps a module's colour in bit 0 of its byte; the higher bits describe the
  // module's role and are masked off.
  for (int i = 0; i < m.Size * m.Size; ++i) m.Modules[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return m;
}

TKitWXQRCode::TKitWXQRCode(TComponent* AOwner) : TControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 120, 120);
  Size()->SetPlatformDefault(true);
}

TKitWXQRCode::~TKitWXQRCode() = default;

void TKitWXQRCode::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  Encode();
  Regenerate(true);
}

void TKitWXQRCode::SetLevel(TKitQRCodeLevel v) {
  if (v == FLevel) return;
  FLevel = v;
  Encode();
  Regenerate(true);
}

void TKitWXQRCode::SetForegroundColor(TAlphaColor v) {
  if (v == FForeground) return;
  FForeground = v;
  Regenerate(true);
}

void TKitWXQRCode::SetBackgroundColor(TAlphaColor v) {
  if (v == FBackground) return;
  FBackground = v;
  Regenerate(true);
}

void TKitWXQRCode::Encode() {
  FMatrix = IsLoading() ? TQRMatrix() : EncodeQRCode(FText.toUtf8(), FLevel);
}

void TKitWXQRCode::Loaded() {
  TControl::Loaded();
  Encode();
  Regenerate(true);
}

void TKitWXQRCode::Resize() {
  TControl::Resize();
  Regenerate(false);
}

// Draws the code again at the module size the control's size allows; `force` redraws (and
// reports) even when the module size stayed.
void TKitWXQRCode::Regenerate(bool force) {
  if (IsLoading()) return;
  if (FMatrix.IsEmpty()) {
    FModulePixels = 0;
    // Dropping the old picture leaves Paint and CodeRect with an empty bitmap, so a cleared text
    // does not keep showing its last code.
    if (!FBitmap->IsEmpty()) FBitmap->SetSize(0, 0);
    Repaint();
    return;
  }
  const int side = FMatrix.Size + 2 * kQuietZone;
  // A 21-module code has a side of 21 + 8 = 29, and 120 pixels / 29 gives 4 pixels per module. The
  // minimum of 1 means that a control smaller than the side gets a code larger than itself.
  const int module = std::max(1, int(std::min(Width(), Height())) / side);
  if (!force && module == FModulePixels && !FBitmap->IsEmpty()) return;
  FModulePixels = module;
  QImage image(side * module, side * module, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(FBackground));
  {
    // The block ends the painter before the image is handed to the bitmap.
    QPainter p(&image);
    for (int y = 0; y < FMatrix.Size; ++y)
      for (int x = 0; x < FMatrix.Size; ++x)
        if (FMatrix.Dark(x, y))
          p.fillRect((x + kQuietZone) * module, (y + kQuietZone) * module, module, module, QColor::fromRgba(FForeground));
  }
  FBitmap->SetImage(image);
  Repaint();
  // Fired last, so a handler finds the matrix, module size and bitmap already in step.
  OnGetQRCode.Invoke(this, FBitmap.get());
}

QRectF TKitWXQRCode::CodeRect() const {
  if (FBitmap->IsEmpty()) return QRectF();
  const int w = FBitmap->Width(), h = FBitmap->Height();
  // Whole-pixel offsets keep every module on whole pixels.
  return QRectF(std::floor((Width() - w) / 2), std::floor((Height() - h) / 2), w, h);
}

void TKitWXQRCode::Paint(QPainter& painter) {
  if (FBitmap->IsEmpty()) return;
  painter.drawImage(CodeRect().topLeft(), FBitmap->Image());
}

QV_CLASS(TKitWXQRCode, TControl)
  .Factory(ComponentFactory<TKitWXQRCode>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitWXQRCode(AOwner); }).Params({"AOwner"})
  .Property("Text", &TKitWXQRCode::Text, &TKitWXQRCode::SetText).Published().Default("")
  .Property("Level", &TKitWXQRCode::Level, &TKitWXQRCode::SetLevel).Published().Default(int(TKitQRCodeLevel::qrlMedium))
  .Property("ForegroundColor", &TKitWXQRCode::ForegroundColor, &TKitWXQRCode::SetForegroundColor).Published()
      .Default(qint64(0xFF000000)).As("TAlphaColor")
  .Property("BackgroundColor", &TKitWXQRCode::BackgroundColor, &TKitWXQRCode::SetBackgroundColor).Published()
      .Default(qint64(0xFFFFFFFF)).As("TAlphaColor")
  .Property("OnGetQRCode", &TKitWXQRCode::OnGetQRCode, &TKitWXQRCode::OnGetQRCode).Published()
  .Property("QRCodeBitmap", &TKitWXQRCode::QRCodeBitmap)
  .Property("ModuleCount", &TKitWXQRCode::ModuleCount)
QV_END_CLASS
