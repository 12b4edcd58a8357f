#pragma once
// The drawing forwarder scripts get from NewCanvas: it draws on the canvas of the control it
// was given. A paint box has a canvas of its own (its layer, in its own coordinates). Any
// other control on a form draws on the canvas of its form's scene: a layer over the whole
// form, in form coordinates, that the form makes once and keeps on top of its controls; it
// lets clicks through and is never written to form text. What is drawn stays until the
// layer is next repainted; EndScene shows it. A control without a form, or no control,
// gives Canvas nil, and then every draw does nothing.

#include "platform/component/weakref.h"
#include "platform/typeinfo/object.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/shapes.h"

class TControl;
class TForm;

// The layer a form's scene canvas draws on (one a form, made when first asked for).
class TQvSceneLayer : public TPaintBox {
  QV_OBJECT(TQvSceneLayer)
  explicit TQvSceneLayer(TComponent* AOwner = nullptr);
  // The form's layer, made when `create` and the form has none.
  static TQvSceneLayer* Of(TForm* form, bool create);
};

class TqvCanvas : public TObject {
  QV_OBJECT(TqvCanvas)
  TqvCanvas() = default;
  // Reports the destruction to the project session's freed hook.
  ~TqvCanvas() override;
  TCanvas* Canvas() const;
  TControl* MyControl() const { return FControl.Get(); }
  void AssignControl(TControl* AControl);

  void BeginScene();
  void EndScene();
  void DrawArc(const TPointF& ACenter, const TPointF& ARadius, float AStartAngle, float ASweepAngle, float AOpacity);
  void DrawEllipse(const TRectF& ARect, float AOpacity);
  void DrawLine(const TPointF& APt1, const TPointF& APt2, float AOpacity);
  void DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity);

private:
  // The paint box whose canvas this is: the control itself or its form's scene layer.
  TWeakRef<TPaintBox> FBox;
  TWeakRef<TControl> FControl;
};
