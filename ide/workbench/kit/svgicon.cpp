/*
 * Draws an SVG by rendering it once at the exact device pixel size and reusing the image from a
 * process-wide cache. Paint works out the pixel size and asks RenderImage, which looks in the
 * cache, otherwise parses, renders and tints the drawing and stores it. The setters repaint when a
 * value really changes and leave the cache alone. The cache is shared by all icons and has no
 * lock, so rendering belongs on one thread.
 */
#include "ide/workbench/kit/svgicon.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Rendered images, per SVG text, pixel size and colour; kept for the program's lifetime.
struct TImageKey {
  QString Source;
  QSize Pixels;
  TAlphaColor Color;
  // The cheap size and colour tests come first, the long SVG text last. qHash must use the same
  // values, as equal keys have to give equal hashes.
  bool operator==(const TImageKey& o) const { return Pixels == o.Pixels && Color == o.Color && Source == o.Source; }
};
size_t qHash(const TImageKey& k, size_t seed = 0) { return qHashMulti(seed, k.Source, k.Pixels.width(), k.Pixels.height(), k.Color); }

QHash<TImageKey, QImage>& ImageCache() {
  static QHash<TImageKey, QImage> cache;
  return cache;
}

// Each distinct image is a few kilobytes; a runaway caller (sizes animating) cannot grow it
// without bound.
constexpr int kMaxCachedImages = 2048;

}  // namespace

TIDESvgIcon::TIDESvgIcon(TComponent* AOwner) : TControl(AOwner) {}

void TIDESvgIcon::SetSource(const QString& AValue) {
  if (AValue == FSource) return;
  FSource = AValue;
  Repaint();
}

void TIDESvgIcon::SetOverrideColor(TAlphaColor AValue) {
  if (AValue == FOverrideColor) return;
  FOverrideColor = AValue;
  Repaint();
}

void TIDESvgIcon::SetWrapMode(TImageWrapMode AValue) {
  if (AValue == FWrapMode) return;
  FWrapMode = AValue;
  Repaint();
}

int TIDESvgIcon::CachedImageCount() { return int(ImageCache().size()); }

QImage TIDESvgIcon::RenderImage(QSize APixels) const {
  if (FSource.isEmpty() || APixels.isEmpty()) return QImage();
  const TImageKey key{FSource, APixels, FOverrideColor};
  auto& cache = ImageCache();
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QSvgRenderer renderer(FSource.toUtf8());
  if (!renderer.isValid()) return QImage();
  QImage image(APixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is stored and returned.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QSizeF box = renderer.defaultSize();
    // An SVG without a usable default size falls back to its view box; if that is empty too, the
    // drawing fills the whole target.
    if (box.isEmpty()) box = renderer.viewBoxF().size();
    QRectF target(QPointF(0, 0), QSizeF(APixels));
    if (FWrapMode == TImageWrapMode::Fit && !box.isEmpty()) {
      // Keeps the proportions and centres the rest: a 24 x 12 drawing in 48 x 48 pixels becomes 48
      // x 24 at (0, 12).
      const QSizeF fitted = box.scaled(QSizeF(APixels), Qt::KeepAspectRatio);
      target = QRectF(QPointF((APixels.width() - fitted.width()) / 2, (APixels.height() - fitted.height()) / 2), fitted);
    }
    renderer.render(&p, target);
    if (FOverrideColor != 0) {
      // SourceIn takes the new colour and multiplies its alpha by the alpha already drawn, so
      // empty pixels stay empty and smooth edges stay smooth.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(image.rect(), ToQColor(FOverrideColor));
    }
  }
  // The whole cache is dropped when full, before the insert, so it holds at most kMaxCachedImages;
  // icons still in use are rendered again at their next paint.
  if (cache.size() >= kMaxCachedImages) cache.clear();
  cache.insert(key, image);
  return image;
}

void TIDESvgIcon::Paint(QPainter& painter) {
  if (FSource.isEmpty() || Width() <= 0 || Height() <= 0) return;
  const QPointF scale = AbsoluteScale();
  qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // Logical size times scale times device ratio: 16 wide at scale 1 and ratio 1.5 gives 24 pixels.
  // At least 1, so a tiny icon does not ask for an empty image.
  const QSize pixels(std::max(1, int(std::lround(Width() * scale.x() * dpr))),
                     std::max(1, int(std::lround(Height() * scale.y() * dpr))));
  const QImage image = RenderImage(pixels);
  if (image.isNull()) return;
  painter.save();
  painter.setOpacity(painter.opacity());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The image is in device pixels and the rectangle in local units; the painter's own scaling
  // brings the two together.
  painter.drawImage(LocalRect(), image);
  painter.restore();
}
