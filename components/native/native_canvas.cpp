#include "components/native/native_canvas.h"

#include "platform/typeinfo/builder.h"
#include "platform/ui/shapes.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QWidget>

TqvCanvas::~TqvCanvas() { GComponentFreedHook.Invoke(static_cast<TObject*>(this)); }

void TqvCanvas::AssignControl(TControl* AControl) {
  FControl = TWeakRef<TControl>(AControl);
  auto* box = dynamic_cast<TPaintBox*>(AControl);
  FCanvas = box ? box->Canvas() : nullptr;
}

void TqvCanvas::BeginScene() {
  if (TCanvas* c = Canvas()) c->BeginScene();
}

void TqvCanvas::EndScene() {
  TCanvas* c = Canvas();
  if (!c) return;
  c->EndScene();
  // Shows the layer; Repaint would drop it.
  FControl.Get()->Peer()->update();
}

void TqvCanvas::DrawArc(const TPointF& ACenter, const TPointF& ARadius, float AStartAngle, float ASweepAngle, float AOpacity) {
  if (TCanvas* c = Canvas()) c->DrawArc(ACenter, ARadius, AStartAngle, ASweepAngle, AOpacity);
}

void TqvCanvas::DrawEllipse(const TRectF& ARect, float AOpacity) {
  if (TCanvas* c = Canvas()) c->DrawEllipse(ARect, AOpacity);
}

void TqvCanvas::DrawLine(const TPointF& APt1, const TPointF& APt2, float AOpacity) {
  if (TCanvas* c = Canvas()) c->DrawLine(APt1, APt2, AOpacity);
}

void TqvCanvas::DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity) {
  if (TCanvas* c = Canvas()) c->DrawRect(ARect, XRadius, YRadius, ACorners, AOpacity);
}

QV_CLASS(TqvCanvas, TObject)
  .Constructor("Create", [] { return new TqvCanvas; })
  .Property("Canvas", &TqvCanvas::Canvas, nullptr).Published()
  .Property("fCanvas", &TqvCanvas::Canvas, nullptr).Published()
  .Property("MyControl", &TqvCanvas::MyControl, nullptr).Published()
  .Property("fmyControl", &TqvCanvas::MyControl, nullptr).Published()
  .Method("AssignControl", &TqvCanvas::AssignControl).Params({"AControl"})
  .Method("BeginScene", &TqvCanvas::BeginScene)
  .Method("EndScene", &TqvCanvas::EndScene)
  .Method("DrawArc", &TqvCanvas::DrawArc).Params({"ACenter", "ARadius", "AStartAngle", "ASweepAngle", "AOpacity"})
  .Method("DrawEllipse", &TqvCanvas::DrawEllipse).Params({"ARect", "AOpacity"})
  .Method("DrawLine", &TqvCanvas::DrawLine).Params({"APt1", "APt2", "AOpacity"})
  .Method("DrawRect", &TqvCanvas::DrawRect).Params({"ARect", "XRadius", "YRadius", "ACorners", "AOpacity"})
QV_END_CLASS
