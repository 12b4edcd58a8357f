/*
 * Renders a control's shape into an offscreen image, blurs and tints it, and draws it beneath the
 * control's normal painting. Setters store a value and report it to the parent control through
 * Changed. EffectRect and PaintWith build on the same offset and blur radius, so the room asked
 * for and the image drawn cover the same area. The base effect just runs the control's own
 * painting.
 */
#include "platform/ui/effect.h"

#include "platform/ui/control.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// A box blur of the alpha channel, three passes (close to a Gaussian), in place.
void BlurAlpha(QImage& img, int radius) {
  if (radius < 1) return;
  const int w = img.width(), h = img.height();
  std::vector<int> line(std::max(w, h));
  auto pass = [&](bool horizontal) {
    const int n = horizontal ? w : h, m = horizontal ? h : w;
    for (int j = 0; j < m; ++j) {
      auto at = [&](int i) -> QRgb& {
        return reinterpret_cast<QRgb*>(img.scanLine(horizontal ? j : i))[horizontal ? i : j];
      };
      // The pass overwrites pixels as it goes, so it averages from this copy of the original
      // alphas.
      for (int i = 0; i < n; ++i) line[i] = qAlpha(at(i));
      int sum = 0;
      // Positions past either end repeat the edge pixel, so the window always sums 2 * radius + 1
      // entries.
      for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, n - 1)];
      for (int i = 0; i < n; ++i) {
        at(i) = qRgba(0, 0, 0, sum / (2 * radius + 1));
        // Slides the window one pixel: with radius 2 at i = 5 it adds entry 8 and drops entry 3,
        // going from 3..7 to 4..8.
        sum += line[std::min(i + radius + 1, n - 1)] - line[std::max(i - radius, 0)];
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}
}  // namespace

void TEffect::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Changed();
}

void TEffect::Changed() {
  if (auto* c = dynamic_cast<TControl*>(Parent())) c->EffectsChanged();
}

void TEffect::PaintWith(QPainter& painter, const QRectF&, const std::function<void(QPainter&)>& paint) { paint(painter); }

void TShadowEffect::SetDistance(float v) { FDistance = v, Changed(); }
void TShadowEffect::SetDirection(float v) { FDirection = v, Changed(); }
void TShadowEffect::SetSoftness(float v) { FSoftness = std::clamp(v, 0.0f, 9.0f), Changed(); }
void TShadowEffect::SetOpacity(float v) { FOpacity = std::clamp(v, 0.0f, 1.0f), Changed(); }
void TShadowEffect::SetShadowColor(TAlphaColor v) { FShadowColor = v, Changed(); }

QPointF TShadowEffect::Offset() const {
  // Y grows downwards, so the default 3 at 45 degrees moves the shadow about 2.1 right and 2.1
  // down.
  const double a = FDirection * M_PI / 180;
  return QPointF(std::cos(a) * FDistance, std::sin(a) * FDistance);
}

QRectF TShadowEffect::EffectRect(const QRectF& local) const {
  const double b = BlurRadius() * 2;
  return local.united(local.translated(Offset()).adjusted(-b, -b, b, b));
}

void TShadowEffect::PaintWith(QPainter& painter, const QRectF& local, const std::function<void(QPainter&)>& paint) {
  const QRectF area = EffectRect(local);
  const QTransform t = painter.transform();
  // The lengths of the transformed axes give device pixels per unit, also under rotation. At scale
  // 2 a blur radius of 3 becomes 6 pixels.
  const double sx = std::max(0.01, std::hypot(t.m11(), t.m12())), sy = std::max(0.01, std::hypot(t.m21(), t.m22()));
  QImage shape(std::max(1, int(std::ceil(area.width() * sx))), std::max(1, int(std::ceil(area.height() * sy))),
               QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    // The block ends this painter before BlurAlpha writes to the pixels directly.
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(sx, sy);
    p.translate(-area.topLeft() + Offset());
    paint(p);
  }
  BlurAlpha(shape, int(BlurRadius() * sx));
  {
    QPainter p(&shape);
    // SourceIn keeps the blurred alpha and takes the colour from the fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shape.rect(), ToQColor(FShadowColor));
  }
  painter.save();
  // Multiplied, so an opacity already set on the painter still counts; restore undoes it before
  // the control itself is painted.
  painter.setOpacity(painter.opacity() * FOpacity);
  painter.drawImage(QRectF(area.topLeft(), area.size()), shape);
  painter.restore();
  paint(painter);
}

QV_CLASS(TEffect, TFmxObject)
  .Property("Enabled", &TEffect::Enabled, &TEffect::SetEnabled).Published().Default(true)
QV_END_CLASS

QV_CLASS(TShadowEffect, TEffect)
  .Factory(ComponentFactory<TShadowEffect>())
  .Constructor("Create", [](TComponent* AOwner) { return new TShadowEffect(AOwner); }).Params({"AOwner"})
  .Property("Direction", &TShadowEffect::Direction, &TShadowEffect::SetDirection).Published().Default(45.0)
  .Property("Distance", &TShadowEffect::Distance, &TShadowEffect::SetDistance).Published().Default(3.0)
  .Property("Opacity", &TShadowEffect::Opacity, &TShadowEffect::SetOpacity).Published().Default(0.6)
  .Property("ShadowColor", &TShadowEffect::ShadowColor, &TShadowEffect::SetShadowColor).Published().Default(qint64(0xFF000000)).As("TAlphaColor")
  .Property("Softness", &TShadowEffect::Softness, &TShadowEffect::SetSoftness).Published().Default(0.3)
QV_END_CLASS
