/*
 * Forwards drawing calls to the canvas of a paint box, which is either the assigned control itself
 * or a transparent layer laid over its form. AssignControl picks that box, and each later call
 * looks the canvas up again through weak references. Drawing therefore turns into a no-op once the
 * control or the box is gone. BeginScene and EndScene bracket the drawing and bring a form layer
 * to the front.
 */
#include "components/native/native_canvas.h"

#include "platform/typeinfo/builder.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QWidget>

// ---- TQvSceneLayer ----

TQvSceneLayer::TQvSceneLayer(TComponent* AOwner) : TPaintBox(AOwner) {
  SetHitTest(false);
  SetCanFocus(false);
  SetSubComponent(true);
  // Presses, wheel turns and hovering go straight to the controls under the layer.
  Peer()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Searches the form's children before making a layer, so several canvases on one form share it.
// Returns null without a form, or when none exists and `create` is false.
TQvSceneLayer* TQvSceneLayer::Of(TForm* form, bool create) {
  if (!form) return nullptr;
  for (int i = 0; i < form->ChildrenCount(); ++i)
    if (auto* layer = dynamic_cast<TQvSceneLayer*>(form->Children(i))) return layer;
  if (!create) return nullptr;
  auto* layer = new TQvSceneLayer(form);
  SetInternalChild(layer);
  layer->SetParent(form);
  layer->SetAlign(TAlignLayout::Contents);
  return layer;
}

// ---- TqvCanvas ----

TqvCanvas::~TqvCanvas() { GComponentFreedHook.Invoke(static_cast<TObject*>(this)); }

// Checks the control as well as the box: a form's layer can outlive the control it was chosen for,
// and drawing has to stop then too.
TCanvas* TqvCanvas::Canvas() const {
  TPaintBox* box = FControl.Get() ? FBox.Get() : nullptr;
  return box ? box->Canvas() : nullptr;
}

// A paint box is used directly, a form gets its own layer, and another control gets the layer of
// its parent form. Null, or a control without a form, leaves the box empty. This may add a layer
// to the form, even if nothing is drawn later.
void TqvCanvas::AssignControl(TControl* AControl) {
  FControl = TWeakRef<TControl>(AControl);
  TPaintBox* box = dynamic_cast<TPaintBox*>(AControl);
  if (!box && AControl) {
    auto* form = dynamic_cast<TForm*>(AControl);
    box = TQvSceneLayer::Of(form ? form : AControl->ParentForm(), true);
  }
  FBox = TWeakRef<TPaintBox>(box);
}

void TqvCanvas::BeginScene() {
  TCanvas* c = Canvas();
  if (!c) return;
  // The scene's layer stays over controls added since.
  if (auto* layer = dynamic_cast<TQvSceneLayer*>(FBox.Get())) layer->BringToFront();
  c->BeginScene();
}

void TqvCanvas::EndScene() {
  TCanvas* c = Canvas();
  if (!c) return;
  c->EndScene();
  // Can't be null here, since Canvas() has just found a canvas through it.
  TPaintBox* box = FBox.Get();
  if (dynamic_cast<TQvSceneLayer*>(box)) box->BringToFront();
  // Shows the layer; Repaint would drop it.
  box->Peer()->update();
}

// Like the other draw calls, asks for the canvas anew instead of keeping a pointer that could
// dangle.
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

QV_CLASS(TQvSceneLayer, TPaintBox)
QV_END_CLASS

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
