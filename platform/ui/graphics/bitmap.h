// Bitmaps: pixel images with a canvas, pixel access in straight ARGB, and loading and saving
// of the usual formats (PNG, JPEG, BMP, GIF, WebP and SVG in; out by file extension).
//
// Sizes are limited (kMaxBitmapSide per side, kMaxBitmapPixels in all); a larger size raises
// EBitmapSizeTooBig and leaves the bitmap as it was. Data that is no picture of a known format
// raises EInvalidGraphic "Unsupported or invalid image data" and leaves the bitmap as it was.
// In form text a bitmap is its "PNG" binary data.
#pragma once

#include "platform/component/component.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/geometry.h"

#include <QImage>

#include <functional>
#include <memory>

class TCanvas;
class TStream;

QV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
QV_DECLARE_EXCEPTION(EBitmapSizeTooBig, Exception);

constexpr int kMaxBitmapSide = 16384;
constexpr qint64 kMaxBitmapPixels = qint64(8192) * 8192;

enum class TMapAccess { Read, Write, ReadWrite };
QV_ENUM(TMapAccess, "Read", "Write", "ReadWrite")

// Pixels of a mapped bitmap: rows of straight (not premultiplied) 0xAARRGGBB values.
struct TBitmapData {
  int Width = 0, Height = 0;
  int Pitch = 0;  // bytes per row
  quint32* Data = nullptr;
  TMapAccess Access = TMapAccess::Read;
  TAlphaColor GetPixel(int x, int y) const { return Data[qsizetype(y) * (Pitch / 4) + x]; }
  void SetPixel(int x, int y, TAlphaColor c) { Data[qsizetype(y) * (Pitch / 4) + x] = c; }
  quint32* ScanLine(int y) const { return Data + qsizetype(y) * (Pitch / 4); }
  QImage Buffer;  // the straight copy behind Data
};

class TBitmap : public TPersistent {
  QV_OBJECT(TBitmap)
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool IsEmpty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
  TRectF BoundsF() const { return TRectF(0, 0, float(Width()), float(Height())); }
  // Resizes to w x h (contents cleared to transparent); 0 x 0 empties it. EBitmapSizeTooBig
  // over the limits, EArgumentOutOfRangeException for a negative size.
  void SetSize(int width, int height);
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  float BitmapScale() const { return FScale; }
  void SetBitmapScale(float s) { FScale = s > 0 ? s : 1; }

  void Clear(TAlphaColor color);
  void ClearRect(const TRectF& r, TAlphaColor color);
  TAlphaColor Pixel(int x, int y) const;  // straight ARGB; 0 outside

  // The canvas drawing into the pixels (BeginScene / EndScene around the drawing).
  TCanvas* Canvas();

  // Straight-ARGB access: Map copies the pixels out, Unmap writes them back (for Write and
  // ReadWrite) and releases the buffer. False for an empty bitmap.
  bool Map(TMapAccess access, TBitmapData& data);
  void Unmap(TBitmapData& data);

  void LoadFromFile(const QString& fileName);
  void LoadFromStream(TStream* stream);
  void LoadFromData(const QByteArray& bytes);
  // The format follows the extension (png, jpg/jpeg, bmp, webp, ...); `quality` 0..100 or -1.
  // EInvalidGraphic for an extension without a writer.
  void SaveToFile(const QString& fileName, int quality = -1) const;
  // PNG unless `format` ("JPG", "BMP", ...) says otherwise.
  void SaveToStream(TStream* stream, const char* format = "PNG", int quality = -1) const;
  QByteArray SaveToData(const char* format = "PNG", int quality = -1) const;

  // A new bitmap (owned by the caller) that fits w x h keeping the aspect ratio.
  TBitmap* CreateThumbnail(int width, int height) const;
  // Copies another bitmap's pixels (null empties).
  void Assign(const TPersistent* source) override;
  void CopyFrom(const TBitmap& other);

  // Straight ARGB32 pixels (QImage::Format_ARGB32).
  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& image);  // converted; EBitmapSizeTooBig over the limits

  // Called after every change of the pixels or the size.
  std::function<void()> OnChange;
  void Changed();

  static void CheckSize(qint64 width, qint64 height);
  // Decodes image bytes (format by content, SVG included) within the size limits.
  static QImage DecodeImage(const QByteArray& bytes);

private:
  friend class TCanvas;
  QImage FImage;
  float FScale = 1;
  std::unique_ptr<TCanvas> FCanvas;
};

// One picture of a multi-resolution bitmap: its scale and its bitmap (form text: Scale,
// Width, Height, PNG).
class TBitmapItem;
class TMultiResBitmap;
