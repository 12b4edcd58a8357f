#include "platform/ui/scrollbox.h"

#include "platform/ui/formtext.h"

#include <QPainter>

#include <algorithm>

void TScrollContent::DoRealigned() {
  if (auto* box = dynamic_cast<TCustomScrollBox*>(Parent())) box->RealignContent();
}

TCustomScrollBox::TCustomScrollBox(TComponent* AOwner) : TStyledControl(AOwner), FContent(new TScrollContent(this)) {
  FContent->SetStyleName(QStringLiteral("content"));
  FContent->SetHitTest(false);
  SetInternalChild(FContent);
  FContent->SetParent(this);
  SetClipChildren(true);
  SetBounds(0, 0, 200, 200);
  Size()->SetPlatformDefault(true);
}

void TCustomScrollBox::DoAddObject(TFmxObject* child) {
  TStyledControl::DoAddObject(child);
  // Everything but the content itself lives in the content.
  if (child != FContent && dynamic_cast<TControl*>(child) && !IsInternalChild(child)) child->SetParent(FContent);
}

void TCustomScrollBox::Resize() {
  RealignContent();
  TStyledControl::Resize();
}

void TCustomScrollBox::DoRealigned() { RealignContent(); }

void TCustomScrollBox::RealignContent() {
  if (FSizing || !FContent) return;
  FSizing = true;
  const float vw = Width(), vh = Height();
  // The content first takes the viewport, so that aligned children fill it; then it grows
  // over the children that reach further.
  if (!CanScrollHorizontally() || FContent->Width() < vw || FContent->Height() < vh)
    FContent->SetBounds(FContent->Position()->X(), FContent->Position()->Y(),
                        CanScrollHorizontally() ? std::max(FContent->Width(), vw) : vw, std::max(FContent->Height(), vh));
  QRectF bounds(0, 0, 0, 0);
  for (int i = 0; i < FContent->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(FContent->Children(i)); c && c->Visible()) {
      const TBounds& m = *c->Margins();
      bounds = bounds.united(c->BoundsRect().adjusted(0, 0, m.Right(), m.Bottom()));
    }
  TRectF rb = TRectF::FromQt(bounds);
  OnCalcContentBounds.Invoke(this, rb);
  const float cw = CanScrollHorizontally() ? std::max(vw, rb.Right) : vw;
  const float ch = CanScrollVertically() ? std::max(vh, rb.Bottom) : vh;
  FContent->SetBounds(-FViewport.X, -FViewport.Y, cw, ch);
  FSizing = false;
  SetViewportPosition(FViewport);
}

void TCustomScrollBox::SetViewportPosition(const TPointF& p) {
  const float maxX = std::max(0.0f, FContent->Width() - Width()), maxY = std::max(0.0f, FContent->Height() - Height());
  const TPointF v(std::clamp(p.X, 0.0f, maxX), std::clamp(p.Y, 0.0f, maxY));
  const bool changed = !(v == FViewport);
  FViewport = v;
  FContent->SetBounds(-v.X, -v.Y, FContent->Width(), FContent->Height());
  if (changed) {
    Repaint();
    OnViewportPositionChange.Invoke(this);
  }
}

void TCustomScrollBox::SetShowScrollBars(bool v) {
  FShowScrollBars = v;
  Repaint();
}

void TCustomScrollBox::ScrollBy(float dx, float dy) { SetViewportPosition(TPointF(FViewport.X + dx, FViewport.Y + dy)); }

bool TCustomScrollBox::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const float step = -delta / 120.0f * 40;
  const TPointF before = FViewport;
  if (shift.Contains(ssHorizontal) || !CanScrollVertically())
    ScrollBy(step, 0);
  else
    ScrollBy(0, step);
  return !(before == FViewport);
}

void TCustomScrollBox::Paint(QPainter& painter) {
  if (Framed()) {
    painter.fillRect(LocalRect(), Qt::white);
    painter.setPen(QPen(QColor(0xAD, 0xAD, 0xAD), 1));
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

QV_CLASS(TScrollContent, TControl)
  .Factory(ComponentFactory<TScrollContent>())
QV_END_CLASS

QV_CLASS(TCustomScrollBox, TStyledControl)
  .Property("Content", &TCustomScrollBox::Content)
  .Property("ViewportPosition", &TCustomScrollBox::ViewportPosition, &TCustomScrollBox::SetViewportPosition)
  .Property("ContentSize", &TCustomScrollBox::ContentSize)
  .Property("ShowScrollBars", &TCustomScrollBox::ShowScrollBars, &TCustomScrollBox::SetShowScrollBars).Published().Default(true)
  .Property("ClipChildren", &TCustomScrollBox::ClipChildren, &TCustomScrollBox::SetClipChildren).Published().Default(true)
  .Property("OnCalcContentBounds", &TCustomScrollBox::OnCalcContentBounds, &TCustomScrollBox::OnCalcContentBounds).Published()
  .Property("OnViewportPositionChange", &TCustomScrollBox::OnViewportPositionChange, &TCustomScrollBox::OnViewportPositionChange).Published()
  .Method("RealignContent", &TCustomScrollBox::RealignContent)
  .Method("ScrollBy", &TCustomScrollBox::ScrollBy).Params({"Dx", "Dy"})
QV_END_CLASS

#define QV_SCROLLBOX(C, P)                                                                     \
  QV_CLASS(C, P)                                                                              \
    .Factory(ComponentFactory<C>())                                                           \
    .Constructor("Create", [](TComponent* AOwner) { return new C(AOwner); }).Params({"AOwner"}) \
  QV_END_CLASS

QV_SCROLLBOX(TScrollBox, TCustomScrollBox)
QV_SCROLLBOX(TVertScrollBox, TCustomScrollBox)
QV_SCROLLBOX(THorzScrollBox, TCustomScrollBox)
QV_SCROLLBOX(TFramedScrollBox, TCustomScrollBox)
QV_SCROLLBOX(TFramedVertScrollBox, TVertScrollBox)
