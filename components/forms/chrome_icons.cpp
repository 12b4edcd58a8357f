/*
 * Makes the two top-bar pictures by different routes. The back chevron is painted once in white,
 * kept as PNG bytes, then decoded and tinted for each request; the three dots are computed pixel
 * by pixel in the requested colour. The chevron therefore ignores the colour's alpha, while the
 * dots are scaled by it.
 */
#include "components/forms/chrome_icons.h"

#include "platform/ui/graphics/bitmap.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace QvFormChromeIcons {

namespace {
constexpr int kIconSize = 64;

// Drawn once: a white chevron 9 px thick, tip at x = 20, arms ending at x = 44, y = 12 and 53.
QByteArray DrawBackIcon() {
  QImage img(kIconSize, kIconSize, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    // The inner block destroys the painter, which ends painting, before img is saved.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(255, 255, 255, 255), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    path.moveTo(42, 14);
    path.lineTo(22.5, 32.5);
    path.lineTo(42, 51);
    p.drawPath(path);
  }
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return png;
}
}  // namespace

const QByteArray& BackIconPng() {
  // Drawn on the first call; the static keeps the returned reference valid for later callers.
  static const QByteArray bytes = DrawBackIcon();
  return bytes;
}

void LoadPngBytes(TBitmap* bitmap, const char* bytes, int count) {
  if (!bitmap || !bytes || count <= 0) return;
  bitmap->LoadFromData(QByteArray(bytes, count));
}

void TintIconKeepAlpha(TBitmap* bitmap, TAlphaColor color) {
  if (!bitmap || bitmap->IsEmpty()) return;
  TBitmapData data;
  if (!bitmap->Map(TMapAccess::ReadWrite, data)) return;
  // The colour's own alpha is masked off: pixel 0x80FFFFFF tinted with 0x40112233 becomes
  // 0x80112233.
  const quint32 rgb = color & 0x00FFFFFFu;
  for (int y = 0; y < data.Height; ++y) {
    quint32* row = data.ScanLine(y);
    for (int x = 0; x < data.Width; ++x)
      if (row[x] & 0xFF000000u) row[x] = (row[x] & 0xFF000000u) | rgb;
  }
  bitmap->Unmap(data);
}

void MakeBackIcon(TBitmap* bitmap, TAlphaColor color) {
  if (!bitmap) return;
  const QByteArray& png = BackIconPng();
  LoadPngBytes(bitmap, png.constData(), int(png.size()));
  TintIconKeepAlpha(bitmap, color);
}

void MakeMoreIcon(TBitmap* bitmap, TAlphaColor color) {
  if (!bitmap) return;
  bitmap->SetSize(kIconSize, kIconSize);
  TBitmapData data;
  if (!bitmap->Map(TMapAccess::Write, data)) return;
  const double centres[3][2] = {{32, 16}, {32, 32}, {32, 48}};
  const double alpha = double(color >> 24);
  const quint32 rgb = color & 0x00FFFFFFu;
  for (int y = 0; y < data.Height; ++y) {
    quint32* row = data.ScanLine(y);
    for (int x = 0; x < data.Width; ++x) {
      double cover = 0;
      for (const auto& c : centres) {
        const double d = std::hypot(x + 0.5 - c[0], y + 0.5 - c[1]);
        // Full cover up to 4.5 from a centre, none from 5.5, linear between. Pixel (36, 32) is
        // about 4.53 from (32, 32), so cover is 0.97 and an opaque colour gives alpha 248.
        cover = std::max(cover, std::clamp(5.5 - d, 0.0, 1.0));
      }
      const quint32 a = quint32(std::lround(cover * alpha));
      row[x] = (a << 24) | rgb;
    }
  }
  bitmap->Unmap(data);
}

}  // namespace QvFormChromeIcons
