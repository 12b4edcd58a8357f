#include "platform/ui/control.h"

#include "platform/ui/controlpeer.h"
#include "platform/ui/form.h"

#include <QGraphicsOpacityEffect>
#include <QScopedValueRollback>

#include <algorithm>

namespace {
QRect PeerRect(float x, float y, float w, float h) {
  return QRect(qRound(x), qRound(y), qMax(0, qRound(w)), qMax(0, qRound(h)));
}
}  // namespace

TControl::TControl(TComponent* AOwner) : TFmxObject(AOwner), FPeer(new TControlPeer) { Init(); }

TControl::TControl(TComponent* AOwner, TControlPeer* peer) : TFmxObject(AOwner), FPeer(peer) { Init(); }

void TControl::Init() {
  FPeer->SetControl(this);
  FPeer->setFocusPolicy(Qt::StrongFocus);
  FPeer->setMouseTracking(true);
  FPeer->hide();
  FPosition = new TPosition;
  FMargins = new TBounds;
  FPadding = new TBounds;
  FPosition->OnChange = [this] {
    if (FSettingPeer) return;
    UpdatePeerGeometry();
    ParentRealign();
  };
  FMargins->OnChange = [this] { ParentRealign(); };
  FPadding->OnChange = [this] { Realign(); };
}

TControl::~TControl() {
  // Child peers live inside ours: take the children out of the tree before our peer goes,
  // so Qt never deletes a widget a control still owns.
  while (ChildrenCount() > 0) Children(ChildrenCount() - 1)->SetParent(nullptr);
  SetParent(nullptr);
  FPeer->SetControl(nullptr);
  delete FPeer;
  delete FPosition;
  delete FMargins;
  delete FPadding;
}

QWidget* TControl::Peer() const { return FPeer; }

void TControl::SetBounds(float x, float y, float w, float h) {
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  const bool sized = w != FWidth || h != FHeight;
  const bool moved = x != FPosition->X() || y != FPosition->Y();
  if (!sized && !moved) return;
  FWidth = w;
  FHeight = h;
  {
    QScopedValueRollback<bool> guard(FSettingPeer, true);
    FPosition->SetPoint(x, y);
  }
  UpdatePeerGeometry();
  if (sized) {
    Realign();
    Resize();
  }
  ParentRealign();
}

void TControl::UpdatePeerGeometry() {
  QScopedValueRollback<bool> guard(FSettingPeer, true);
  const QRect r = PeerRect(FPosition->X(), FPosition->Y(), FWidth, FHeight);
  if (FPeer->geometry() != r) FPeer->setGeometry(r);
}

void TControl::PeerGeometryChanged(const QRect& g) {
  if (FSettingPeer) return;
  SetBounds(float(g.x()), float(g.y()), float(g.width()), float(g.height()));
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  UpdatePeerVisibility();
  ParentRealign();
}

void TControl::UpdatePeerVisibility() {
  if (ParentControl())
    FPeer->setVisible(FVisible);
  else
    FPeer->hide();
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  FPeer->setEnabled(v);
}

void TControl::SetHitTest(bool v) {
  FHitTest = v;
  FPeer->setAttribute(Qt::WA_TransparentForMouseEvents, !v);
}

void TControl::SetOpacity(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == FOpacity) return;
  FOpacity = v;
  if (v >= 1.0f) {
    FPeer->setGraphicsEffect(nullptr);
  } else {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(FPeer->graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(FPeer);
      FPeer->setGraphicsEffect(effect);
    }
    effect->setOpacity(v);
  }
}

void TControl::SetAlign(TAlignLayout v) {
  if (v == FAlign) return;
  FAlign = v;
  ParentRealign();
}

TControl* TControl::ParentControl() const { return dynamic_cast<TControl*>(Parent()); }

TForm* TControl::ParentForm() const {
  for (TFmxObject* o = const_cast<TControl*>(this); o; o = o->Parent())
    if (auto* f = dynamic_cast<TForm*>(o)) return f;
  return nullptr;
}

QRectF TControl::AlignArea() const {
  QRectF r(0, 0, FWidth, FHeight);
  return r.adjusted(FPadding->Left(), FPadding->Top(), -FPadding->Right(), -FPadding->Bottom());
}

void TControl::Realign() {
  if (FAligning || IsLoading() || ComponentState().Contains(csDestroying)) return;
  QScopedValueRollback<bool> guard(FAligning, true);
  QRectF r = AlignArea();
  QList<TControl*> last;
  for (int i = 0; i < ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Children(i));
    if (!c || !c->Visible() || c->Align() == TAlignLayout::None) continue;
    const TBounds& m = *c->Margins();
    switch (c->Align()) {
      case TAlignLayout::Top:
        c->SetBounds(float(r.left() + m.Left()), float(r.top() + m.Top()), float(r.width() - m.Left() - m.Right()), c->Height());
        r.setTop(r.top() + m.Top() + c->Height() + m.Bottom());
        break;
      case TAlignLayout::Bottom:
        c->SetBounds(float(r.left() + m.Left()), float(r.bottom() - m.Bottom() - c->Height()),
                     float(r.width() - m.Left() - m.Right()), c->Height());
        r.setBottom(r.bottom() - m.Bottom() - c->Height() - m.Top());
        break;
      case TAlignLayout::Left:
        c->SetBounds(float(r.left() + m.Left()), float(r.top() + m.Top()), c->Width(), float(r.height() - m.Top() - m.Bottom()));
        r.setLeft(r.left() + m.Left() + c->Width() + m.Right());
        break;
      case TAlignLayout::Right:
        c->SetBounds(float(r.right() - m.Right() - c->Width()), float(r.top() + m.Top()), c->Width(),
                     float(r.height() - m.Top() - m.Bottom()));
        r.setRight(r.right() - m.Right() - c->Width() - m.Left());
        break;
      default:
        last.append(c);
    }
    if (r.width() < 0) r.setWidth(0);
    if (r.height() < 0) r.setHeight(0);
  }
  for (TControl* c : last) {
    const TBounds& m = *c->Margins();
    switch (c->Align()) {
      case TAlignLayout::Client:
        c->SetBounds(float(r.left() + m.Left()), float(r.top() + m.Top()), float(r.width() - m.Left() - m.Right()),
                     float(r.height() - m.Top() - m.Bottom()));
        break;
      case TAlignLayout::Contents:
        c->SetBounds(m.Left(), m.Top(), FWidth - m.Left() - m.Right(), FHeight - m.Top() - m.Bottom());
        break;
      case TAlignLayout::Center:
        c->SetBounds(float(r.left() + (r.width() - c->Width()) / 2), float(r.top() + (r.height() - c->Height()) / 2),
                     c->Width(), c->Height());
        break;
      default:
        break;
    }
  }
}

void TControl::ParentRealign() {
  if (FAlign == TAlignLayout::None && !FVisible) return;
  if (TControl* p = ParentControl(); p && FAlign != TAlignLayout::None) p->Realign();
}

void TControl::Repaint() { FPeer->update(); }
void TControl::SetFocus() { FPeer->setFocus(Qt::OtherFocusReason); }
bool TControl::IsFocused() const { return FPeer->hasFocus(); }

void TControl::Click() {
  if (FEnabled) OnClick.Invoke(this);
}

void TControl::Paint(QPainter&) {}

void TControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  if (button == mbLeft) FPressed = true;
  OnMouseDown.Invoke(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const bool wasPressed = FPressed && button == mbLeft;
  if (button == mbLeft) FPressed = false;
  OnMouseUp.Invoke(this, button, shift, x, y);
  if (wasPressed && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
}

void TControl::MouseMove(TShiftState shift, float x, float y) { OnMouseMove.Invoke(this, shift, x, y); }
void TControl::DblClick() { OnDblClick.Invoke(this); }
void TControl::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) { OnKeyDown.Invoke(this, key, keyChar, shift); }
void TControl::KeyUp(quint16& key, QChar& keyChar, TShiftState shift) { OnKeyUp.Invoke(this, key, keyChar, shift); }
void TControl::DoEnter() { OnEnter.Invoke(this); }
void TControl::DoExit() { OnExit.Invoke(this); }
void TControl::DoMouseEnter() { OnMouseEnter.Invoke(this); }
void TControl::DoMouseLeave() { OnMouseLeave.Invoke(this); }
void TControl::Resize() { OnResize.Invoke(this); }

void TControl::DoAddObject(TFmxObject* child) {
  if (dynamic_cast<TControl*>(child)) RestackChildren();
}

void TControl::DoRemoveObject(TFmxObject* child) {
  if (auto* c = dynamic_cast<TControl*>(child); c && c->Align() != TAlignLayout::None) Realign();
}

void TControl::ChildrenOrderChanged() {
  RestackChildren();
  Realign();
}

void TControl::RestackChildren() {
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Children(i)); c && c->FPeer->parentWidget() == FPeer) c->FPeer->raise();
}

void TControl::ParentChanged() {
  TControl* p = ParentControl();
  QWidget* target = p ? p->FPeer : nullptr;
  if (FPeer->parentWidget() != target) {
    FPeer->setParent(target);
    UpdatePeerGeometry();
  }
  UpdatePeerVisibility();
  if (p) {
    p->RestackChildren();
    if (FAlign != TAlignLayout::None) p->Realign();
  }
}

void TControl::Loaded() {
  TFmxObject::Loaded();
  Realign();
}

QV_CLASS(TControl, TFmxObject)
  .Factory(ComponentFactory<TControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TControl(AOwner); }).Params({"AOwner"})
  .Property("Align", &TControl::Align, &TControl::SetAlign).Published().Default(int(TAlignLayout::None))
  .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Published().Default(true)
  .Property("Height", &TControl::Height, &TControl::SetHeight).Published()
  .Property("HitTest", &TControl::HitTest, &TControl::SetHitTest).Published().Default(true)
  .Property("Margins", &TControl::Margins, &TControl::SetMargins).Published()
  .Property("Opacity", &TControl::Opacity, &TControl::SetOpacity).Published().Default(1.0)
  .Property("Padding", &TControl::Padding, &TControl::SetPadding).Published()
  .Property("Position", &TControl::Position, &TControl::SetPosition).Published()
  .Property("Visible", &TControl::Visible, &TControl::SetVisible).Published().Default(true)
  .Property("Width", &TControl::Width, &TControl::SetWidth).Published()
  .Property("OnClick", &TControl::OnClick, &TControl::OnClick).Published()
  .Property("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick).Published()
  .Property("OnEnter", &TControl::OnEnter, &TControl::OnEnter).Published()
  .Property("OnExit", &TControl::OnExit, &TControl::OnExit).Published()
  .Property("OnKeyDown", &TControl::OnKeyDown, &TControl::OnKeyDown).Published()
  .Property("OnKeyUp", &TControl::OnKeyUp, &TControl::OnKeyUp).Published()
  .Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown).Published()
  .Property("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter).Published()
  .Property("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave).Published()
  .Property("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove).Published()
  .Property("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp).Published()
  .Property("OnResize", &TControl::OnResize, &TControl::OnResize).Published()
  .Property("ParentControl", &TControl::ParentControl)
  .Method("BringToFront", &TControl::BringToFront)
  .Method("Repaint", &TControl::Repaint)
  .Method("SetFocus", &TControl::SetFocus)
  .Method("SetBounds", &TControl::SetBounds).Params({"X", "Y", "AWidth", "AHeight"})
  .Method("Click", &TControl::Click)
QV_END_CLASS
