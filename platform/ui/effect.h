// Effects: children of a control that change how it is painted (a shadow under it). An
// effect may reach outside the control; the control's peer grows over that room.
#pragma once

#include "platform/ui/fmxobject.h"
#include "platform/ui/graphics/alphacolor.h"

#include <QRectF>

#include <functional>

class QImage;
class QPainter;
class TControl;

class TEffect : public TFmxObject {
  QV_OBJECT(TEffect)
  explicit TEffect(TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // The area the effect paints for a control of rectangle `local` (own coordinates).
  virtual QRectF EffectRect(const QRectF& local) const { return local; }
  // Paints the control (`paint` draws its own painting) with the effect applied.
  virtual void PaintWith(QPainter& painter, const QRectF& local, const std::function<void(QPainter&)>& paint);

protected:
  void Changed();
  void ParentChanged() override { Changed(); }

private:
  bool FEnabled = true;
};

// A soft shadow of the control's shape, offset by Distance towards Direction (degrees).
class TShadowEffect : public TEffect {
  QV_OBJECT(TShadowEffect)
  explicit TShadowEffect(TComponent* AOwner = nullptr) : TEffect(AOwner) {}

  float Distance() const { return FDistance; }
  void SetDistance(float v);
  float Direction() const { return FDirection; }
  void SetDirection(float v);
  float Softness() const { return FSoftness; }
  void SetSoftness(float v);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float v);
  TAlphaColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TAlphaColor v);

  QRectF EffectRect(const QRectF& local) const override;
  void PaintWith(QPainter& painter, const QRectF& local, const std::function<void(QPainter&)>& paint) override;

private:
  QPointF Offset() const;
  float BlurRadius() const { return FSoftness * 10; }

  float FDistance = 3, FDirection = 45, FSoftness = 0.3f, FOpacity = 0.6f;
  TAlphaColor FShadowColor = 0xFF000000;
};
