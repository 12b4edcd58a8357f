// TKitWXQRCode: a QR code of its Text, encoded by libqrencode as UTF-8 bytes (byte mode) at
// the chosen error-correction level (M unless set), with a quiet zone of four modules.
// Every module is a whole number of pixels and the code is centred in the control.
//
// After each regeneration (text, level, colours, or a new module size) OnGetQRCode gets the
// drawn code once. Empty text, and text beyond the capacity of the largest code, draw nothing
// and fire nothing.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/bitmap.h"

#include <memory>

enum class TKitQRCodeLevel { qrlLow, qrlMedium, qrlQuartile, qrlHigh };
QV_ENUM(TKitQRCodeLevel, "qrlLow", "qrlMedium", "qrlQuartile", "qrlHigh")

// procedure(Sender: TObject; Bitmap: TBitmap)
struct TKitQRCodeEvent : TEventOf<TObject*, TBitmap*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitQRCodeEvent")); }
};

// The modules of one code (true = dark), without the quiet zone.
struct TQRMatrix {
  int Size = 0;
  QVector<bool> Modules;
  bool Dark(int x, int y) const { return Modules[y * Size + x]; }
  bool IsEmpty() const { return Size == 0; }
};

// Encodes UTF-8 bytes; an empty matrix when the data is empty or does not fit.
TQRMatrix EncodeQRCode(const QByteArray& utf8, TKitQRCodeLevel level);

class TKitWXQRCode : public TControl {
  QV_OBJECT(TKitWXQRCode)
  static constexpr int kQuietZone = 4;  // modules of background around the code

  explicit TKitWXQRCode(TComponent* AOwner = nullptr);
  ~TKitWXQRCode() override;

  QString Text() const { return FText; }
  void SetText(const QString& v);
  TKitQRCodeLevel Level() const { return FLevel; }
  void SetLevel(TKitQRCodeLevel v);
  TAlphaColor ForegroundColor() const { return FForeground; }
  void SetForegroundColor(TAlphaColor v);
  TAlphaColor BackgroundColor() const { return FBackground; }
  void SetBackgroundColor(TAlphaColor v);

  // The code as drawn (quiet zone included); empty when nothing is drawn.
  TBitmap* QRCodeBitmap() const { return FBitmap.get(); }
  // Modules per side without the quiet zone (0 when nothing is drawn) and pixels per module.
  int ModuleCount() const { return FMatrix.Size; }
  int ModulePixels() const { return FModulePixels; }
  // Where the code is drawn, in own coordinates.
  QRectF CodeRect() const;

  TKitQRCodeEvent OnGetQRCode;

  void Paint(QPainter& painter) override;
  void Resize() override;
  void Loaded() override;

private:
  void Encode();
  void Regenerate(bool force);

  QString FText;
  TKitQRCodeLevel FLevel = TKitQRCodeLevel::qrlMedium;
  TAlphaColor FForeground = 0xFF000000;
  TAlphaColor FBackground = 0xFFFFFFFF;
  TQRMatrix FMatrix;
  int FModulePixels = 0;
  std::unique_ptr<TBitmap> FBitmap;
};
