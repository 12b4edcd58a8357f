#pragma once
// The drawing forwarder scripts get from NewCanvas: it draws on the canvas of the control it
// was given. Outside painting only a paint box has a canvas (its layer, kept over the box
// until its next Repaint; EndScene shows it); any other control or none gives Canvas nil,
// and then every draw does nothing.

#include "platform/component/weakref.h"
#include "platform/typeinfo/object.h"
#include "platform/ui/graphics/canvas.h"

class TControl;

class TqvCanvas : public TObject {
  QV_OBJECT(TqvCanvas)
  TqvCanvas() = default;
  // Reports the destruction to the project session's freed hook.
  ~TqvCanvas() override;
  TCanvas* Canvas() const { return FControl.Get() ? FCanvas : nullptr; }
  TControl* MyControl() const { return FControl.Get(); }
  void AssignControl(TControl* AControl);

  void BeginScene();
  void EndScene();
  void DrawArc(const TPointF& ACenter, const TPointF& ARadius, float AStartAngle, float ASweepAngle, float AOpacity);
  void DrawEllipse(const TRectF& ARect, float AOpacity);
  void DrawLine(const TPointF& APt1, const TPointF& APt2, float AOpacity);
  void DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity);

private:
  TCanvas* FCanvas = nullptr;
  TWeakRef<TControl> FControl;
};
