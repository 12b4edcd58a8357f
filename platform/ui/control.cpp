/*
 * Implements the base of a tree of visual controls, each drawn through a Qt widget, its peer, that
 * it deletes in its destructor. SetBounds stores a new place and size, runs a layout pass over the
 * children if the size changed, then places the peer over the control's extent: its own area, its
 * effects and what its children cover. Extent changes climb to the parent, while scale and opacity
 * changes go down the tree. FSettingPeer stops a write from echoing back, FPlacing marks moves
 * made by a layout, and FAligning blocks nested passes. BeginUpdate and EndUpdate must be paired,
 * as they hold layout and repaint back.
 */
#include "platform/ui/control.h"

#include "platform/ui/animation.h"
#include "platform/component/weakref.h"
#include "platform/ui/application.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/effect.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Pixel rectangle of a float one: edges rounded, so neighbours stay adjacent.
QRect PixelRect(const QRectF& r) {
  // The width comes from the rounded edges, not from rounding the width itself. Spans 0.4 to 10.4
  // and 10.4 to 20.6 become 0 to 10 and 10 to 21; rounding the second width, 10.2, would end it at
  // 20 instead.
  const int l = qRound(r.left()), t = qRound(r.top());
  const int w = std::max(0, qRound(r.right()) - l), h = std::max(0, qRound(r.bottom()) - t);
  return QRect(l, t, w, h);
}

// Both tests compare enumerator order, so the side kinds must stay in one run from Top to
// BottomRight, and the Most kinds in one from MostTop to MostRight.
bool IsSideAlign(TAlignLayout a) { return a >= TAlignLayout::Top && a <= TAlignLayout::BottomRight; }
bool IsMostAlign(TAlignLayout a) { return a >= TAlignLayout::MostTop && a <= TAlignLayout::MostRight; }

// A counter rather than a flag, so that a screenshot taken while another is being painted does not
// end the outer one's state.
thread_local int tPaintingElsewhere = 0;
// The control whose last EndUpdate is running: it repaints itself (and so its children) at
// the end.
thread_local const TControl* tRepaintCover = nullptr;

}  // namespace

// Sits on the peer of a control with dmAutomatic and sees its mouse events before the peer
// hands them to the control.
class TAutoDragFilter : public QObject {
public:
  // Holds a plain pointer: the control owns the filter and deletes it in its destructor or when
  // the drag mode changes, so the filter does not outlive it.
  explicit TAutoDragFilter(TControl* control) : FControl(control) {}
  bool eventFilter(QObject*, QEvent* e) override { return FControl->AutoDragEvent(e); }

private:
  TControl* FControl;
};

TControl::TControl(TComponent* AOwner) : TFmxObject(AOwner), FPeer(new TControlPeer) { Init(); }

// Takes ownership of the given peer, which the destructor deletes, so the peer must be made with
// new and belong to this control alone.
TControl::TControl(TComponent* AOwner, TControlPeer* peer) : TFmxObject(AOwner), FPeer(peer) { Init(); }

void TControl::Init() {
  FIsControl = true;
  FPeer->SetControl(this);
  FPeer->setFocusPolicy(Qt::NoFocus);
  FPeer->setMouseTracking(true);
  FPeer->hide();
  FPosition = new TPosition;
  FSize = new TControlSize;
  FPosition->OnChange = [this] {
    // SetBounds writes Position and Size under FSettingPeer; without this return each write would
    // start a second round of geometry updates.
    if (FSettingPeer) return;
    // A move that comes from the parent's layout must not become the new anchor rule, or the child
    // would lose the distances it is meant to keep.
    if (!FPlacing) {
      RecordAnchorRules();
      ParentLayoutChanged();
    }
    UpdatePeerGeometry();
    ParentRealign();
    NotifyParentBounds();
  };
  FSize->OnChange = [this] {
    // FWidth and FHeight still hold the old values here, so SetBounds sees the difference and goes
    // through its full resize path.
    if (FSettingPeer) return;
    SetBounds(FPosition->X(), FPosition->Y(), FSize->Width(), FSize->Height());
  };
}

// Made on first request, so a control without margins carries no object for them. Code that only
// reads should call MarginsOrNone, which creates nothing. The object stays owned by the control.
TBounds* TControl::Margins() const {
  if (!FMargins) {
    FMargins = new TBounds;
    FMargins->OnChange = [this] { const_cast<TControl*>(this)->ParentRealign(); };
  }
  return FMargins;
}

// The zero bounds are one static object shared by all controls without margins, hence the const
// reference.
const TBounds& TControl::MarginsOrNone() const {
  static const TBounds none;
  return FMargins ? *FMargins : none;
}

TBounds* TControl::Padding() const {
  if (!FPadding) {
    FPadding = new TBounds;
    FPadding->OnChange = [this] { const_cast<TControl*>(this)->Realign(); };
  }
  return FPadding;
}

// AbsoluteScale multiplies the scales along the parent chain, so a change here alters the pixel
// place and size of the whole subtree. That is why the child peers are placed again in depth, and
// not just the direct ones.
TPosition* TControl::Scale() const {
  if (!FScale) {
    FScale = new TScalePoint;
    FScale->OnChange = [this] {
      auto* self = const_cast<TControl*>(this);
      self->UpdatePeerGeometry();
      self->PlaceChildPeers(true);
      self->AbsoluteChanged();
      self->Repaint();
    };
  }
  return FScale;
}

TPosition* TControl::RotationCenter() const {
  if (!FRotationCenter) {
    FRotationCenter = new TCenterPoint;
    FRotationCenter->OnChange = [this] {
      auto* self = const_cast<TControl*>(this);
      self->UpdatePeerGeometry();
      self->Repaint();
    };
  }
  return FRotationCenter;
}

// csDestroying is set first so that UpdatePeerGeometry, layout passes and DoExit return early
// during the teardown. FFreeing makes ParentChanged leave the peer where it is instead of moving
// it out of its window.
TControl::~TControl() {
  SetStateFlag(csDestroying, true);
  FFreeing = true;
  // Child peers live inside ours: take the children out of the tree before our peer goes,
  // so Qt never deletes a widget a control still owns. Those their owner frees anyway go
  // now, deepest first, their peers deleted where they are: moving a peer out of its window
  // makes Qt walk that window's whole focus chain, which for a tree of N controls costs N x N.
  while (ChildrenCount() > 0) {
    // The last child is taken and the count read again each round, because both branches remove
    // the child from the list, and freeing one may take others along.
    TFmxObject* child = Children(ChildrenCount() - 1);
    auto* c = dynamic_cast<TControl*>(child);
    if (c && c->FreedWithOwner()) {
      c->FreeOwnedDescendants();
      c->FFreeing = true;
      c->SetParent(nullptr);
      TObject::Free(c);
    } else {
      // This child lives on. Clearing its parent makes its ParentChanged move its peer out of
      // ours, which must happen before FPeer is deleted below.
      child->SetParent(nullptr);
    }
  }
  SetParent(nullptr);
  // Without this the menu would keep a notification entry for a control that no longer exists.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  // The back pointer is cut before the peer is deleted, since the widget's own teardown can still
  // produce events.
  FPeer->SetControl(nullptr);
  delete FAutoDrag;
  delete FPeer;
  delete FPosition;
  delete FSize;
  delete FMargins;
  delete FPadding;
  delete FScale;
  delete FRotationCenter;
  FIsControl = false;
}

QWidget* TControl::Peer() const { return FPeer; }

// ---- geometry ----

void TControl::SetBounds(float x, float y, float w, float h) {
  // Negative sizes become 0. The early return below on unchanged bounds also ends the recursion
  // that starts when a child asks its parent to realign and the parent places it where it already
  // is.
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  const bool sized = w != FWidth || h != FHeight;
  const bool moved = x != FPosition->X() || y != FPosition->Y();
  if (!sized && !moved) return;
  FWidth = w;
  FHeight = h;
  {
    // Position and Size mirror the new values, but their OnChange callbacks must stay quiet: the
    // rest of this method does their work once.
    QScopedValueRollback<bool> guard(FSettingPeer, true);
    FPosition->SetPoint(x, y);
    FSize->SetSize(w, h);
  }
  // A direct change sets new anchor distances and makes the parent's next pass a full one; a
  // layout's own placement does neither here.
  if (!FPlacing) {
    RecordAnchorRules();
    ParentLayoutChanged();
  }
  if (sized) {
    // RealignSized may return without a pass, for instance while loading or inside an update
    // bracket. An unchanged count shows that, and the peer is then placed here.
    const int passes = FRealignCount;
    RealignSized();
    if (FRealignCount == passes) UpdatePeerGeometry();  // a layout pass placed the peer already
    // Runs after layout and peer placement, so resize handlers meet children already in their new
    // places.
    Resize();
    OnResized.Invoke(this);
  } else {
    UpdatePeerGeometry();
  }
  ParentRealign();
  NotifyParentBounds();
}

// Scales about the centre point c, not the top left corner. With X 10, width 100, CenterX 0.5 and
// ScaleX 2, local 0 maps to 10 + 50 - 100 = -40 and local 100 maps to 160.
QPointF TControl::LocalToParent(QPointF p) const {
  if (ScaleX() == 1 && ScaleY() == 1) return QPointF(FPosition->X() + p.x(), FPosition->Y() + p.y());
  const QPointF c(FWidth * CenterX(), FHeight * CenterY());
  const QPointF d = p - c;
  return QPointF(FPosition->X(), FPosition->Y()) + c + QPointF(d.x() * ScaleX(), d.y() * ScaleY());
}

// Inverse of LocalToParent: in the same example -40 gives d = -100, halved to -50, plus 50 is
// local 0 again. A scale of 0 has no inverse and is taken as 1 to avoid dividing by zero.
QPointF TControl::ParentToLocal(QPointF p) const {
  const QPointF c(FWidth * CenterX(), FHeight * CenterY());
  const QPointF d = p - QPointF(FPosition->X(), FPosition->Y()) - c;
  const float sx = ScaleX() == 0 ? 1 : ScaleX(), sy = ScaleY() == 0 ? 1 : ScaleY();
  return c + QPointF(d.x() / sx, d.y() / sy);
}

// The walk stops at the control that has no parent control, whose own position is not added.
// Absolute coordinates are therefore relative to that root's top left corner.
QPointF TControl::LocalToAbsolute(QPointF p) const {
  const TControl* c = this;
  while (c && c->ParentControl()) {
    p = c->LocalToParent(p);
    c = c->ParentControl();
  }
  return p;
}

// The steps must run from the outermost control inwards, the reverse of LocalToAbsolute, so the
// chain is gathered with prepend first.
QPointF TControl::AbsoluteToLocal(QPointF p) const {
  QList<const TControl*> chain;
  for (const TControl* c = this; c && c->ParentControl(); c = c->ParentControl()) chain.prepend(c);
  for (const TControl* c : chain) p = c->ParentToLocal(p);
  return p;
}

QPointF TControl::LocalToScreen(QPointF p) const {
  return FPeer->mapToGlobal(ToPeer().map(p));
}

QPointF TControl::ScreenToLocal(QPointF p) const {
  return ToPeer().inverted().map(FPeer->mapFromGlobal(p));
}

// A negative scale swaps the mapped corners; normalized puts them back in order so that width and
// height are not negative.
QRectF TControl::AbsoluteRect() const {
  return QRectF(LocalToAbsolute(QPointF(0, 0)), LocalToAbsolute(QPointF(FWidth, FHeight))).normalized();
}

// Like the absolute coordinates, this leaves out the root control's own scale.
QPointF TControl::AbsoluteScale() const {
  double sx = 1, sy = 1;
  for (const TControl* c = this; c && c->ParentControl(); c = c->ParentControl()) {
    sx *= c->ScaleX();
    sy *= c->ScaleY();
  }
  return QPointF(sx, sy);
}

// QTransform applies the call made last to the point first: a point is shifted by the extent's
// corner, then scaled. With the extent starting at -5 and scale 2, local 0 lands on peer pixel 10.
QTransform TControl::ToPeer() const {
  const QPointF s = AbsoluteScale();
  QTransform t;
  t.scale(s.x(), s.y());
  t.translate(-FExtent.left(), -FExtent.top());
  return t;
}

// Left and top edges count as inside, right and bottom do not, so a point on the border of two
// adjacent controls belongs to just one of them.
bool TControl::PointInObject(QPointF local) const {
  return local.x() >= 0 && local.y() >= 0 && local.x() < FWidth && local.y() < FHeight;
}

// Searches children from last to first, as later ones are drawn on top. A control with HitTest off
// lets the point through but its children can still be hit; a disabled control hides its children
// from the search yet can be hit itself.
TControl* TControl::ObjectAtPoint(QPointF local, const TControl* skip) {
  if (this == skip || !FVisible) return nullptr;
  if (FClipChildren && !PointInObject(local)) return nullptr;
  if (FEnabled)
    for (int i = ChildrenCount() - 1; i >= 0; --i) {
      auto* c = AsControl(Children(i));
      if (!c || !c->FVisible) continue;
      const QPointF p = c->ParentToLocal(local);
      // A child's extent can reach past its own area, so a grandchild lying outside the child is
      // still found. The second test covers a child whose extent has not been measured yet.
      if (!c->FExtent.contains(p) && !c->PointInObject(p)) continue;
      if (TControl* hit = c->ObjectAtPoint(p, skip)) return hit;
    }
  if (FHitTest && PointInObject(local)) return this;
  return nullptr;
}

// Measures the extent from scratch and so is the way it can shrink. Children are left out when
// clipped, and also for the root, whose peer is placed by its plain bounds. A hidden child gives a
// null rectangle, which adds nothing to the union.
void TControl::UpdatePeerGeometry() {
  if (ComponentState().Contains(csDestroying)) return;
  FNeedExtent = false;
  QRectF e = EffectsRect().united(LocalRect());
  if (!FClipChildren && ParentControl())
    for (TControl* c : ChildControls()) {
      // Remembered for ChildExtentChanged, which compares it with what the child covers later to
      // avoid this loop.
      c->FCovered = c->FVisible ? c->ExtentInParent() : QRectF();
      e = e.united(c->FCovered);
    }
  SetExtent(e);
}

QRectF TControl::ExtentInParent() const {
  // A child not measured yet has a null extent; its plain area stands in for it.
  const QRectF ce = FExtent.isNull() ? LocalRect() : FExtent;
  if (ScaleX() == 1 && ScaleY() == 1) {  // the common case, as LocalToParent maps it
    const double x = FPosition->X(), y = FPosition->Y();
    return QRectF(QPointF(x + ce.left(), y + ce.top()), QPointF(x + ce.right(), y + ce.bottom()));
  }
  return QRectF(LocalToParent(ce.topLeft()), LocalToParent(ce.bottomRight())).normalized();
}

// The peer's top left corner is the extent's, so child peers are positioned relative to it. When
// that corner moves, they must be placed again even though their logical positions are unchanged.
// The parent is told last, so growth climbs level by level.
void TControl::SetExtent(const QRectF& e) {
  const bool originMoved = e.topLeft() != FExtent.topLeft();
  FExtent = e;
  PlacePeer();
  if (originMoved) PlaceChildPeers();
  if (TControl* p = ParentControl()) p->ChildExtentChanged(this);
}

void TControl::PlacePeer() {
  // Keeps the widget's geometry change from coming back through PeerGeometryChanged as a new
  // SetBounds.
  QScopedValueRollback<bool> guard(FSettingPeer, true);
  QRect r;
  if (TControl* p = ParentControl()) {
    const QPointF s = AbsoluteScale();
    const QPointF tl = p->ToPeer().map(LocalToParent(FExtent.topLeft()));
    r = PixelRect(QRectF(tl, QSizeF(FExtent.width() * s.x(), FExtent.height() * s.y())));
  } else {
    // A root control has no parent peer to map into: its position and size are used as pixels,
    // without scale or extent.
    r = PixelRect(QRectF(FPosition->X(), FPosition->Y(), FWidth, FHeight));
  }
  if (FPeer->geometry() != r) FPeer->setGeometry(r);
}

// The shallow form serves a moved origin, where the children's own peers just shift. The deep form
// serves a changed scale, which alters each descendant's size too.
void TControl::PlaceChildPeers(bool deep) {
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = AsControl(Children(i))) {
      c->PlacePeer();
      if (deep) {
        c->PlaceChildPeers(true);
        c->AbsoluteChanged();
      }
    }
}

void TControl::ChildExtentChanged(TControl* child) {
  // Neither a clipping control nor the root grows with its children, and during a layout pass
  // DoRealign measures once at the end instead.
  if (FClipChildren || !ParentControl() || FAligning) return;
  if (FUpdating > 0) {
    FNeedExtent = true;  // measured once the bracket ends
    return;
  }
  // Only what this child covers changed. When what it covered before lay inside our own area,
  // the extents can only grow by what it covers now: no need to measure every child again
  // (showing many children one by one would cost N x N).
  const QRectF before = child->FCovered;
  const QRectF now = child->FVisible ? child->ExtentInParent() : QRectF();
  child->FCovered = now;
  // Take an own area 100 wide and a child that moves from 0..20 to 90..120. What it covered before
  // lay inside, so the extent just grows to 120. Moving it back starts from outside the own area,
  // where the extent may have to shrink, so all children are measured.
  if (before.isNull() || LocalRect().united(EffectsRect()).contains(before)) {
    if (now.isNull() || FExtent.contains(now)) return;
    SetExtent(FExtent.united(now));
    return;
  }
  UpdatePeerGeometry();
}

void TControl::PeerGeometryChanged(const QRect& g) {
  // Takes over moves and resizes made to a top-level window from outside. Geometry set by
  // PlacePeer is filtered out by the flag, and an embedded peer gets its place from the control
  // alone.
  if (FSettingPeer || !FPeer->isWindow()) return;
  SetBounds(float(g.x()), float(g.y()), float(g.width()), float(g.height()));
}

// ---- visibility, enabling, mouse ----

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  // A layout pass skips hidden children, so its last result no longer holds. Marking is needed for
  // unaligned children too: an anchored one must be caught up by the parent's next pass.
  ParentLayoutChanged();
  UpdatePeerVisibility();
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsVisible"));
  if (TControl* p = ParentControl()) {
    if (FAlign != TAlignLayout::None) p->Realign();
    p->ChildExtentChanged(this);
  }
  NotifyParentBounds();
}

bool TControl::IsVisibleInTree() const {
  for (const TControl* c = this; c; c = c->ParentControl())
    if (!c->FVisible) return false;
  return true;
}

// A widget without a parent would open as a window of its own when shown, so a control outside any
// parent control keeps its peer hidden whatever FVisible says.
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

// FEnabled is the control's own setting and is not copied to children, so the whole chain has to
// be asked.
bool TControl::AbsoluteEnabled() const {
  for (const TControl* c = this; c; c = c->ParentControl())
    if (!c->FEnabled) return false;
  return true;
}

void TControl::SetClipChildren(bool v) {
  if (v == FClipChildren) return;
  FClipChildren = v;
  UpdatePeerGeometry();
}

// ---- painting ----

void TControl::SetOpacity(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == FOpacity) return;
  FOpacity = v;
  OpacityChanged();
}

// Opacities multiply along the chain: 0.5 inside 0.5 gives 0.25.
float TControl::AbsoluteOpacity() const {
  float o = 1;
  for (const TControl* c = this; c; c = c->ParentControl()) o *= c->FOpacity;
  return o;
}

// Descends through all child controls because each one's AbsoluteOpacity includes this factor.
void TControl::OpacityChanged() {
  AbsoluteChanged();
  Repaint();
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = AsControl(Children(i))) c->OpacityChanged();
}

// For a native peer the opacity is put on the widget as a graphics effect. At full opacity the
// effect is removed, which also deletes it, so the widget is drawn directly again; below that an
// existing effect is reused.
void TControl::AbsoluteChanged() {
  if (!IsNativePeer()) return;
  const float o = AbsoluteOpacity();
  if (o >= 1.0f) {
    FPeer->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(FPeer->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(FPeer);
    FPeer->setGraphicsEffect(effect);
  }
  effect->setOpacity(o);
}

// Always contains the own area, so it can only widen it. Disabled effects are skipped, and the
// count spares the scan for controls without effects.
QRectF TControl::EffectsRect() const {
  QRectF r = LocalRect();
  if (FEffectCount == 0) return r;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* e = dynamic_cast<TEffect*>(Children(i)); e && e->Enabled()) r = r.united(e->EffectRect(LocalRect()));
  return r;
}

void TControl::EffectsChanged() {
  UpdatePeerGeometry();
  Repaint();
}

void TControl::PaintWithEffects(QPainter& painter) {
  if (FEffectCount > 0)
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* e = dynamic_cast<TEffect*>(Children(i)); e && e->Enabled()) {
      // The effect decides when Paint runs and gets it as a callback; returning here keeps the
      // control from being painted a second time below.
      e->PaintWith(painter, LocalRect(), [this](QPainter& p) { Paint(p); });
      return;
    }
  Paint(painter);
}

void TControl::SetRotationAngle(float v) {
  if (v == FRotationAngle) return;
  FRotationAngle = v;
  Repaint();
}


bool TControl::PaintingElsewhere() { return tPaintingElsewhere > 0; }

void TControl::SetLocked(bool v) {
  if (v == FLocked) return;
  FLocked = v;
  Repaint();
}

QImage TControl::MakeScreenshot() {
  QScopedValueRollback<int> elsewhere(tPaintingElsewhere, tPaintingElsewhere + 1);
  const QPointF s = AbsoluteScale();
  // The size is in scaled pixels, so 100 units at scale 1.5 give 150. At least one pixel is kept
  // each way, since a painter cannot open on an empty image.
  QImage image(std::max(1, qRound(FWidth * s.x())), std::max(1, qRound(FHeight * s.y())), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The peer may start left of or above the control's own area. The grab begins where local 0,0
  // falls in the peer, so the parts that reach outside the bounds are cut off.
  const QPoint origin = ToPeer().map(QPointF(0, 0)).toPoint();
  FPeer->render(&painter, QPoint(0, 0), QRegion(QRect(origin, image.size())), QWidget::DrawChildren);
  return image;
}

// ---- layout ----

void TControl::SetAlign(TAlignLayout v) {
  if (v == FAlign) return;
  FAlign = v;
  // An empty reference size makes the next layout pass take the current bounds as the new starting
  // point for scaling.
  if (v == TAlignLayout::Scale) FScaleParent = QSizeF();
  if (TControl* p = ParentControl()) p->Realign();
}

void TControl::SetAnchors(TAnchors v) {
  FAnchors = v;
  RecordAnchorRules();
  ParentLayoutChanged();
}

// Notes the distances that ApplyAnchors keeps later. In a parent 200 wide, a child at 50 with
// width 30 gets a right distance of 120 and a centre share of 65 / 200 = 0.325. A parent without
// size gives -1, meaning no share is known. While the parent is laying out, positions are passing
// states and are not recorded.
void TControl::RecordAnchorRules() {
  TControl* p = ParentControl();
  if (!p || p->FAligning) return;
  const float pw = p->FWidth, ph = p->FHeight, x = FPosition->X(), y = FPosition->Y();
  FAnchorRight = pw - (x + FWidth);
  FAnchorBottom = ph - (y + FHeight);
  FAnchorCenterX = pw > 0 ? (x + FWidth / 2) / pw : -1;
  FAnchorCenterY = ph > 0 ? (y + FHeight / 2) / ph : -1;
  if (FAlign == TAlignLayout::Scale) FScaleParent = QSizeF();
}

// Continuing that example with the parent at 300: akRight alone gives x = 300 - 120 - 30 = 150,
// akLeft with akRight gives width 300 - 120 - 50 = 130, and neither gives x = 0.325 * 300 - 15 =
// 82.5. With akLeft alone nothing changes across.
void TControl::ApplyAnchors(TControl* c, float pw, float ph) {
  const TAnchors a = c->FAnchors;
  float x = c->FPosition->X(), y = c->FPosition->Y(), w = c->FWidth, h = c->FHeight;
  if (a.Contains(akRight)) {
    if (a.Contains(akLeft))
      w = pw - c->FAnchorRight - x;
    else
      x = pw - c->FAnchorRight - w;
  } else if (!a.Contains(akLeft) && c->FAnchorCenterX >= 0) {
    x = c->FAnchorCenterX * pw - w / 2;
  }
  if (a.Contains(akBottom)) {
    if (a.Contains(akTop))
      h = ph - c->FAnchorBottom - y;
    else
      y = ph - c->FAnchorBottom - h;
  } else if (!a.Contains(akTop) && c->FAnchorCenterY >= 0) {
    y = c->FAnchorCenterY * ph - h / 2;
  }
  PlaceChild(c, x, y, std::max(0.0f, w), std::max(0.0f, h));
}

// Layout code should move children through here and not by SetBounds alone: FPlacing is what tells
// the child that its anchor rules stay as recorded.
void TControl::PlaceChild(TControl* c, float x, float y, float w, float h) {
  QScopedValueRollback<bool> guard(c->FPlacing, true);
  c->SetBounds(x, y, std::max(0.0f, w), std::max(0.0f, h));
}

// The brackets are passed down the tree, so a child's count includes those of its ancestors and
// EndUpdate has to take back the same number.
void TControl::BeginUpdate() {
  ++FUpdating;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = AsControl(Children(i))) c->BeginUpdate();
}

void TControl::EndUpdate() {
  // A surplus call is ignored, so the count cannot fall below zero.
  if (FUpdating == 0) return;
  {
    // The last EndUpdate repaints this control, and Qt paints the children inside a dirty area
    // with it: their own repaints need not mark each of their peers again.
    QScopedValueRollback<const TControl*> cover(tRepaintCover, FUpdating == 1 && !tRepaintCover ? this : tRepaintCover);
    // Children end first, while our own count is still above zero. What they change is then only
    // noted in FNeedRealign and FNeedExtent, and handled once below.
    for (int i = 0; i < ChildrenCount(); ++i)
      if (auto* c = AsControl(Children(i))) c->EndUpdate();
  }
  if (--FUpdating > 0) return;
  if (FNeedRealign) Realign();
  // The extents are measured again when a child's changed inside the bracket (a layout pass
  // measures them too).
  if (FNeedExtent) {
    FNeedExtent = false;
    UpdatePeerGeometry();
  }
  Repaint();
}

// Marks the layout dirty so that the pass cannot be skipped. RealignSized leaves the mark alone,
// which lets DoRealign skip the children when a size change does not concern them.
void TControl::Realign() {
  FLayoutDirty = true;
  RealignSized();
}

void TControl::RealignSized() {
  // Passes missed while loading are made up by Loaded, and those missed inside a bracket by
  // EndUpdate through FNeedRealign.
  if (FAligning || IsLoading() || ComponentState().Contains(csDestroying)) return;
  if (FUpdating > 0) {
    FNeedRealign = true;
    FLayoutDirty = true;
    return;
  }
  DoRealign();
}

// Only marks; no pass starts here. The parent places its children anew whenever its next pass
// comes.
void TControl::ParentLayoutChanged() {
  if (TControl* p = ParentControl()) p->FLayoutDirty = true;
}

void TControl::DoRealign() {
  FNeedRealign = false;
  ++FRealignCount;
  const QRectF area = AlignArea();
  // The children's places depend on the area's left and top, and on its width or height only
  // where the last full pass saw a child use them: otherwise they stay as that pass left them.
  const bool widthSame = area.width() == FLayoutArea.width() && FWidth == FLayoutWidth;
  const bool heightSame = area.height() == FLayoutArea.height() && FHeight == FLayoutHeight;
  if (FLayoutDirty || area.topLeft() != FLayoutArea.topLeft() || (FLayoutUsesWidth && !widthSame) ||
      (FLayoutUsesHeight && !heightSame)) {
    FLayoutDirty = false;  // a child changing during the pass sets it again
    FLayoutArea = area;
    FLayoutWidth = FWidth;
    FLayoutHeight = FHeight;
    LayoutChildren(area);
  }
  UpdatePeerGeometry();
  // Runs even when the children were skipped, so an override must cope with being called on an
  // unchanged layout.
  DoRealigned();
}

void TControl::LayoutChildren(const QRectF& area) {
  // These collect whether a placement depended on the width or height. A new alignment case must
  // set them, or DoRealign would skip a pass that the case needs.
  bool usesW = false, usesH = false;
  {
    QScopedValueRollback<bool> guard(FAligning, true);
    QRectF r = area;
    // A separate list of the visible children: PlaceChild runs resize handlers, and those could
    // make the cached ChildControls list rebuild under the loop.
    QList<TControl*> controls;
    controls.reserve(ChildControls().size());
    for (TControl* c : ChildControls())
      if (c->FVisible) controls.append(c);
    // Children that take more room than there is would leave a negative remainder; it is cut to
    // zero, so later children get no room instead of a reversed rectangle.
    auto clamp = [&r] {
      if (r.width() < 0) r.setWidth(0);
      if (r.height() < 0) r.setHeight(0);
    };
    // Pass 1: the Most* kinds over the full side.
    for (TControl* c : controls) {
      if (!IsMostAlign(c->FAlign)) continue;
      const TBounds& m = c->MarginsOrNone();
      const float w = c->FWidth, h = c->FHeight;
      switch (c->FAlign) {
        case TAlignLayout::MostTop:
          usesW = true;
          PlaceChild(c, r.left() + m.Left(), r.top() + m.Top(), r.width() - m.Left() - m.Right(), h);
          // Each placed child takes its size plus both margins off the remainder. In 200 x 100
          // with margins of 5 and height 20, the child sits at y 5 with width 190 and the rest
          // starts at y 30. List order therefore decides who lies further out.
          r.setTop(r.top() + m.Top() + h + m.Bottom());
          break;
        case TAlignLayout::MostBottom:
          usesW = usesH = true;
          PlaceChild(c, r.left() + m.Left(), r.bottom() - m.Bottom() - h, r.width() - m.Left() - m.Right(), h);
          r.setBottom(r.bottom() - m.Bottom() - h - m.Top());
          break;
        case TAlignLayout::MostLeft:
          usesH = true;
          PlaceChild(c, r.left() + m.Left(), r.top() + m.Top(), w, r.height() - m.Top() - m.Bottom());
          r.setLeft(r.left() + m.Left() + w + m.Right());
          break;
        default:
          usesW = usesH = true;
          PlaceChild(c, r.right() - m.Right() - w, r.top() + m.Top(), w, r.height() - m.Top() - m.Bottom());
          r.setRight(r.right() - m.Right() - w - m.Left());
          break;
      }
      clamp();
    }
    // Pass 2: the sides; the variants keep their own length at the start, centre or end.
    for (TControl* c : controls) {
      if (!IsSideAlign(c->FAlign)) continue;
      const TBounds& m = c->MarginsOrNone();
      const float w = c->FWidth, h = c->FHeight;
      // The band is the room left along the side after the margins; the first variant fills it,
      // the others are set inside it.
      const float bandX = r.left() + m.Left(), bandW = r.width() - m.Left() - m.Right();
      const float bandY = r.top() + m.Top(), bandH = r.height() - m.Top() - m.Bottom();
      // For start 10, length 100 and own size 20, variant 1 gives 10, variant 2 gives 50 and
      // variant 3 gives 90. Variant 0 does not come here, as it takes the whole length.
      auto along = [](int variant, float start, float length, float own) {
        switch (variant) {
          case 1: return start;
          case 2: return start + (length - own) / 2;
          default: return start + length - own;
        }
      };
      const int a = int(c->FAlign);
      if (a >= int(TAlignLayout::Top) && a <= int(TAlignLayout::TopRight)) {
        // The offset from the group's first enumerator selects the variant, so each group must
        // list fill, start, centre and end in that order.
        const int v = a - int(TAlignLayout::Top);
        // Variant 1 sits at the left with its own width, so it is the one kind here that a change
        // of width leaves in place.
        usesW |= v != 1;
        if (v == 0)
          PlaceChild(c, bandX, r.top() + m.Top(), bandW, h);
        else
          PlaceChild(c, along(v, bandX, bandW, w), r.top() + m.Top(), w, h);
        r.setTop(r.top() + m.Top() + h + m.Bottom());
      } else if (a >= int(TAlignLayout::Bottom) && a <= int(TAlignLayout::BottomRight)) {
        const int v = a - int(TAlignLayout::Bottom);
        // Anything placed from the bottom edge moves with the height, whatever its variant.
        usesH = true;
        usesW |= v != 1;
        const float y = r.bottom() - m.Bottom() - h;
        if (v == 0)
          PlaceChild(c, bandX, y, bandW, h);
        else
          PlaceChild(c, along(v, bandX, bandW, w), y, w, h);
        r.setBottom(r.bottom() - m.Bottom() - h - m.Top());
      } else if (a >= int(TAlignLayout::Left) && a <= int(TAlignLayout::LeftBottom)) {
        const int v = a - int(TAlignLayout::Left);
        usesH |= v != 1;
        if (v == 0)
          PlaceChild(c, r.left() + m.Left(), bandY, w, bandH);
        else
          PlaceChild(c, r.left() + m.Left(), along(v, bandY, bandH, h), w, h);
        r.setLeft(r.left() + m.Left() + w + m.Right());
      } else {
        const int v = a - int(TAlignLayout::Right);
        usesW = true;
        usesH |= v != 1;
        const float x = r.right() - m.Right() - w;
        if (v == 0)
          PlaceChild(c, x, bandY, w, bandH);
        else
          PlaceChild(c, x, along(v, bandY, bandH, h), w, h);
        r.setRight(r.right() - m.Right() - w - m.Left());
      }
      clamp();
    }
    // Pass 3: the rest fill, centre or fit in what remains.
    for (TControl* c : controls) {
      const TAlignLayout al = c->FAlign;
      if (al == TAlignLayout::None) {
        const TAnchors an = c->FAnchors;
        // Left and top anchors alone mean the child stays where it is, so it needs no work and
        // adds no dependence on the size.
        if (!(an == TAnchors{akLeft, akTop})) {
          usesW |= !(an.Contains(akLeft) && !an.Contains(akRight));
          usesH |= !(an.Contains(akTop) && !an.Contains(akBottom));
          // Anchors were recorded against the parent's full size, so that is what they are applied
          // to, not the padded area or the remainder.
          ApplyAnchors(c, FWidth, FHeight);
        }
        continue;
      }
      if (IsMostAlign(al) || IsSideAlign(al)) continue;
      // Vertical keeps the child's own X and width, and Horizontal its own Y and height, so each
      // is free of one dimension.
      usesW |= al != TAlignLayout::Vertical;
      usesH |= al != TAlignLayout::Horizontal;
      const TBounds& m = c->MarginsOrNone();
      const float x0 = r.left() + m.Left(), y0 = r.top() + m.Top();
      const float fw = std::max<float>(0, r.width() - m.Left() - m.Right());
      const float fh = std::max<float>(0, r.height() - m.Top() - m.Bottom());
      const float w = c->FWidth, h = c->FHeight;
      switch (al) {
        case TAlignLayout::Client: PlaceChild(c, x0, y0, fw, fh); break;
        case TAlignLayout::Contents:
          // Measured from the control's own bounds: padding and room taken by aligned siblings do
          // not count here.
          PlaceChild(c, m.Left(), m.Top(), FWidth - m.Left() - m.Right(), FHeight - m.Top() - m.Bottom());
          break;
        case TAlignLayout::Center: PlaceChild(c, x0 + (fw - w) / 2, y0 + (fh - h) / 2, w, h); break;
        case TAlignLayout::VertCenter: PlaceChild(c, x0, y0 + (fh - h) / 2, fw, h); break;
        case TAlignLayout::HorzCenter: PlaceChild(c, x0 + (fw - w) / 2, y0, w, fh); break;
        case TAlignLayout::Horizontal: PlaceChild(c, x0, c->FPosition->Y(), fw, h); break;
        case TAlignLayout::Vertical: PlaceChild(c, c->FPosition->X(), y0, w, fh); break;
        case TAlignLayout::Scale: {
          // The bounds and area at the first pass become the reference, and each later pass scales
          // from them, so rounding does not pile up. Captured in 100 x 100, a child at 10,10 of 30
          // x 20 goes to 20,15 of 60 x 30 in 200 x 150. An empty area captures nothing and leaves
          // the child alone.
          if (c->FScaleParent.isEmpty()) {
            c->FScaleOrigin = c->BoundsRect();
            c->FScaleParent = QSizeF(area.width(), area.height());
          }
          if (c->FScaleParent.width() > 0 && c->FScaleParent.height() > 0) {
            const double kx = area.width() / c->FScaleParent.width(), ky = area.height() / c->FScaleParent.height();
            const QRectF o = c->FScaleOrigin;
            PlaceChild(c, float(o.x() * kx), float(o.y() * ky), float(o.width() * kx), float(o.height() * ky));
          }
          break;
        }
        case TAlignLayout::Fit:
        case TAlignLayout::FitLeft:
        case TAlignLayout::FitRight: {
          // Without a width and a height there is no ratio to keep, and the division below would
          // be by zero.
          if (w <= 0 || h <= 0) break;
          // The smaller factor makes both sides fit. In room of 200 x 90, a 40 x 30 child gets
          // min(5, 3) = 3 and becomes 120 x 90; FitLeft puts it at x0, Fit at x0 + 40 and FitRight
          // at x0 + 80.
          const float k = std::min(fw / w, fh / h);
          const float nw = w * k, nh = h * k;
          const float x = al == TAlignLayout::FitLeft ? x0 : al == TAlignLayout::FitRight ? x0 + fw - nw : x0 + (fw - nw) / 2;
          PlaceChild(c, x, y0 + (fh - nh) / 2, nw, nh);
          break;
        }
        default: break;
      }
    }
  }
  // Stored for DoRealign, which reads them on the next size change to decide whether the children
  // must be placed again.
  FLayoutUsesWidth = usesW;
  FLayoutUsesHeight = usesH;
}

// An unaligned child takes no room from its siblings, so its changes need no new pass.
void TControl::ParentRealign() {
  if (FAlign == TAlignLayout::None) return;
  if (TControl* p = ParentControl()) p->Realign();
}

// The counterpart for unaligned children: a parent that set FNotifyChildBounds hears of their
// changes, except during its own layout pass, when it makes them itself.
void TControl::NotifyParentBounds() {
  if (FAlign != TAlignLayout::None) return;
  if (TControl* p = ParentControl(); p && p->FNotifyChildBounds && !p->FAligning) p->ChildBoundsChanged(this);
}

// ---- tree ----

void TControl::InsertObject(int index, TFmxObject* child) {
  if (!child) return;
  // The child has to be in the list before it can be moved to an index in it.
  child->SetParent(this);
  child->SetIndex(index);
}

// The cache is rebuilt after an add, a removal or a reorder has marked it. The returned reference
// is to that cache, so do not add or remove children while walking it.
const QList<TControl*>& TControl::ChildControls() const {
  if (FChildControlsDirty) {
    FChildControls.clear();
    for (int i = 0; i < ChildrenCount(); ++i)
      if (auto* c = AsControl(Children(i))) FChildControls.append(c);
    FChildControlsDirty = false;
  }
  return FChildControls;
}

int TControl::ControlsCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (AsControl(Children(i))) ++n;
  return n;
}

// The index counts controls alone: with the children effect, A, B, Controls(1) is B. The null test
// must come before n++ so that other objects do not advance the count. A negative or too large
// index ends in the exception.
TControl* TControl::Controls(int index) const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = AsControl(Children(i)); c && n++ == index) return c;
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TForm* TControl::ParentForm() const {
  for (TFmxObject* o = const_cast<TControl*>(this); o; o = o->Parent())
    if (auto* f = dynamic_cast<TForm*>(o)) return f;
  return nullptr;
}

// Padding wider than the control would turn the rectangle around, so the size stops at zero.
// Subclasses override this to keep a strip, such as a header, out of the layout.
QRectF TControl::AlignArea() const {
  QRectF r(0, 0, FWidth, FHeight);
  if (FPadding) r = r.adjusted(FPadding->Left(), FPadding->Top(), -FPadding->Right(), -FPadding->Bottom());
  if (r.width() < 0) r.setWidth(0);
  if (r.height() < 0) r.setHeight(0);
  return r;
}

// ---- focus, cursor, hints ----

void TControl::Repaint() {
  // Dropped and not queued: the last EndUpdate repaints in any case.
  if (FUpdating > 0) return;
  if (tRepaintCover)
    for (const TControl* c = this; c; c = c->ParentControl())
      if (c == tRepaintCover) return;  // its repaint at the end of the bracket covers ours
  FPeer->update();
}

void TControl::SetFocus() {
  if (!FCanFocus) return;
  FPeer->setFocus(Qt::OtherFocusReason);
}

bool TControl::IsFocused() const { return FPeer->hasFocus(); }

void TControl::SetCanFocus(bool v) {
  FCanFocus = v;
  FPeer->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

// The control's own flag is not enough: a hidden or disabled ancestor also keeps it from taking
// the focus.
bool TControl::CanFocusNow() const { return FCanFocus && IsVisibleInTree() && AbsoluteEnabled(); }

void TControl::SetCursor(TCursor v) {
  FCursor = v;
  if (v == crDefault)
    FPeer->unsetCursor();
  else
    FPeer->setCursor(ToQtCursorShape(v));
}

// The tool tip is set here and in SetShowHint, so text and switch may be given in either order.
void TControl::SetHint(const QString& v) {
  FHint = v;
  FPeer->setToolTip(FShowHint ? v : QString());
}

void TControl::SetShowHint(bool v) {
  FShowHint = v;
  FPeer->setToolTip(v ? FHint : QString());
}

void TControl::SetPopupMenu(TComponent* v) {
  if (v == FPopupMenu) return;
  // The old menu's notification goes before the new one is registered. Notification relies on it
  // to clear the pointer when the menu is freed first.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = v;
  if (v) v->FreeNotification(this);
}

// ---- events ----

void TControl::Click() {
  if (FEnabled) OnClick.Invoke(this);
}

void TControl::Paint(QPainter&) {}

void TControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // Overrides that skip this base method leave FPressed unset, and then neither a click nor an
  // automatic drag can follow.
  if (button == mbLeft) FPressed = true;
  OnMouseDown.Invoke(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  // The press is read and cleared before the handler runs, so the state is settled whatever the
  // handler does. A click needs a left press taken here and a release inside the bounds; letting
  // go outside cancels it.
  const bool wasPressed = FPressed && button == mbLeft;
  if (button == mbLeft) FPressed = false;
  OnMouseUp.Invoke(this, button, shift, x, y);
  if (wasPressed && PointInObject(QPointF(x, y))) Click();
}

void TControl::MouseMove(TShiftState shift, float x, float y) { OnMouseMove.Invoke(this, shift, x, y); }

bool TControl::MouseWheel(TShiftState shift, qint32 delta) {
  bool handled = false;
  OnMouseWheel.Invoke(this, shift, delta, handled);
  return handled;
}

void TControl::DblClick() { OnDblClick.Invoke(this); }
void TControl::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) { OnKeyDown.Invoke(this, key, keyChar, shift); }
void TControl::KeyUp(quint16& key, QChar& keyChar, TShiftState shift) { OnKeyUp.Invoke(this, key, keyChar, shift); }
void TControl::DialogKey(quint16&, TShiftState) {}
void TControl::Tap(TPointF point) { OnTap.Invoke(this, point); }
void TControl::Gesture(const TGestureEventInfo& info, bool& handled) { OnGesture.Invoke(this, info, handled); }
void TControl::DoEnter() {
  OnEnter.Invoke(this);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsFocused"));
}

void TControl::DoExit() {
  // A control being freed says nothing as the focus leaves it: a handler would meet it half
  // gone (its own parts already freed). The control the focus moves to is told as always.
  if (ComponentState().Contains(csDestroying)) return;
  OnExit.Invoke(this);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsFocused"));
}

void TControl::DoMouseEnter() {
  // Set before the handlers run, so that they and the animation trigger read the new state.
  FIsMouseOver = true;
  OnMouseEnter.Invoke(this);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsMouseOver"));
}

void TControl::DoMouseLeave() {
  FIsMouseOver = false;
  OnMouseLeave.Invoke(this);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsMouseOver"));
}

// ---- automatic drag ----

void TControl::SetDragMode(TDragMode v) {
  FDragMode = v;
  // The filter exists only while the mode is automatic. Setting the same mode twice installs no
  // second one, and leaving the mode also forgets a press that was waiting to become a drag.
  if (v == dmAutomatic && !FAutoDrag) {
    FAutoDrag = new TAutoDragFilter(this);
    FPeer->installEventFilter(FAutoDrag);
  } else if (v != dmAutomatic && FAutoDrag) {
    FPeer->removeEventFilter(FAutoDrag);
    delete FAutoDrag;
    FAutoDrag = nullptr;
    FAutoDragArmed = false;
  }
}

// A left press arms the drag, a release or double click disarms it, and a move far enough starts
// it. Returning false lets the control handle the event as usual; only the move that started a
// drag is swallowed.
bool TControl::AutoDragEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) {
        FPressGlobal = m->globalPosition();
        FAutoDragArmed = true;
      }
      return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      FAutoDragArmed = false;
      return false;
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      // Only a press this control took (not one passed on to another) becomes its drag; the
      // designer drags design controls its own way.
      if (!FAutoDragArmed || !FPressed || !(m->buttons() & Qt::LeftButton)) return false;
      // Measured as the sum of both directions: with a start distance of 10, a move of 6 across
      // and 4 down is enough.
      if ((m->globalPosition() - FPressGlobal).manhattanLength() < QApplication::startDragDistance()) return false;
      // Disarmed before the remaining checks, so one press makes at most one attempt.
      FAutoDragArmed = false;
      if (FDragMode != dmAutomatic || ComponentState().Contains(csDesigning) || InternalDrag::Source()) return false;
      // Exceptions must not travel through Qt's event delivery, so they are handed to the
      // application here.
      try {
        BeginAutoDrag();
      } catch (...) {
        Application()->HandleException(this, std::current_exception());
      }
      return true;
    }
    default:
      return false;
  }
}

void TControl::BeginAutoDrag() {
  const QImage image = MakeScreenshot();
  // Handlers that run during the drag may free this control; the weak reference lets the code
  // after the drag find that out.
  TWeakRef<TControl> self(this);
  const bool pressed = FPressed;
  // Done in a destructor so that the press is ended even when Run throws. The inner try is needed
  // because an exception leaving a destructor would end the program.
  struct TEndPress {
    TWeakRef<TControl>& Self;
    bool Pressed;
    // The press that became the drag is over: it clicks nothing (its release went to the drag).
    ~TEndPress() {
      TControl* c = Self.Get();
      if (!c || !Pressed) return;
      c->FAutoDragArmed = false;
      try {
        c->PressTakenByDrag();
      } catch (...) {
        Application()->HandleException(c, std::current_exception());
      }
    }
  } endPress{self, pressed};
  InternalDrag::Run(this, image);
}

// With the flag cleared, a later MouseUp finds no press and does not click. Overrides drop their
// own drag state here, as the splitter does.
void TControl::PressTakenByDrag() { FPressed = false; }

void TControl::DragEnter(TObject* data, TPointF point) {
  FIsDragOver = true;
  OnDragEnter.Invoke(this, data, point);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsDragOver"));
}

void TControl::DragLeave() {
  FIsDragOver = false;
  OnDragLeave.Invoke(this);
  TAnimator::StartTriggerAnimation(this, QStringLiteral("IsDragOver"));
}
void TControl::Resize() { OnResize.Invoke(this); }

// ---- tree hooks ----

void TControl::DoAddObject(TFmxObject* child) {
  FChildControlsDirty = true;
  FLayoutDirty = true;
  auto* c = dynamic_cast<TControl*>(child);
  if (!c) {
    // The count must match the number of effect children, since painting and EffectsRect use it to
    // skip their scans.
    if (dynamic_cast<TEffect*>(child)) ++FEffectCount, EffectsChanged();
    return;
  }
  // A child added to an updating parent joins its brackets.
  for (int i = 0; i < FUpdating; ++i) c->BeginUpdate();
}

void TControl::DoRemoveObject(TFmxObject* child) {
  FChildControlsDirty = true;
  FLayoutDirty = true;
  // Counted before the early return below, so the number stays right during destruction as well.
  if (dynamic_cast<TEffect*>(child)) --FEffectCount;
  if (ComponentState().Contains(csDestroying)) return;
  auto* c = dynamic_cast<TControl*>(child);
  if (!c) {
    if (dynamic_cast<TEffect*>(child)) EffectsChanged();
    return;
  }
  // Closes the brackets the child joined through this parent; otherwise it would stay frozen after
  // leaving.
  for (int i = 0; i < FUpdating; ++i) c->EndUpdate();
  // An aligned child gives its room back to its siblings.
  if (c->Align() != TAlignLayout::None) Realign();
  if (FUpdating > 0)
    FNeedExtent = true;  // freeing many children of an updating parent measures it once
  else
    UpdatePeerGeometry();
}

void TControl::ChildrenOrderChanged() {
  FChildControlsDirty = true;
  // Aligned siblings take their room in list order, so a new order can change places as well as
  // what lies on top.
  FLayoutDirty = true;
  RestackChildren();
  Realign();
}

// Raising each peer in list order leaves the last child on top, which matches the search order of
// ObjectAtPoint.
void TControl::RestackChildren() {
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = AsControl(Children(i)); c && c->FPeer->parentWidget() == FPeer) c->FPeer->raise();
}

// Looks up the whole owner chain: being destroyed anywhere above means this control will be freed
// soon too.
bool TControl::FreedWithOwner() const {
  for (const TComponent* o = Owner(); o; o = o->Owner())
    if (o->ComponentState().Contains(csDestroying)) return true;
  return false;
}

// Goes down before freeing, so the deepest controls go first and each peer is deleted inside its
// window. Children owned elsewhere are passed over and left to the destructor of the control they
// sit in.
void TControl::FreeOwnedDescendants() {
  for (int i = ChildrenCount() - 1; i >= 0; --i) {
    if (i >= ChildrenCount()) {
      i = ChildrenCount();  // a destructor took more than its own control: look again
      continue;
    }
    auto* c = AsControl(Children(i));
    // Our own parts go after our destructor has run, as our owner's would.
    if (!c || c->Owner() == this || !c->FreedWithOwner()) continue;
    c->FreeOwnedDescendants();
    TObject::Free(c);
  }
}

void TControl::LeavePeerInPlace() {
  // What Qt does to a widget it takes out of a parent, short of moving it: hidden (the focus
  // moves on as hiding moves it), and no focus left inside.
  if (!FPeer->parentWidget()) return;
  if (FPeer->isVisible()) FPeer->hide();
  if (QWidget* fw = FPeer->focusWidget(); fw && FPeer->isAncestorOf(fw)) fw->clearFocus();
}

void TControl::ParentChanged() {
  // The new parent has not counted this control yet, and an old value would mislead its
  // ChildExtentChanged.
  FCovered = QRectF();
  if (FFreeing) {
    // Out of the tree on the way to being freed: the peer is deleted where it is.
    LeavePeerInPlace();
    return;
  }
  TControl* p = ParentControl();
  QWidget* target = p ? p->FPeer : nullptr;
  if (FPeer->parentWidget() != target) FPeer->setParent(target);
  // QWidget::setParent hides the widget, so the visibility has to be set again after it.
  UpdatePeerVisibility();
  if (p) {
    RecordAnchorRules();
    // Raising the new last peer keeps the z-order; a full restack only when inserted inside.
    FPeer->raise();
    if (FAlign != TAlignLayout::None) p->Realign();
  }
  // Scale and opacity depend on the ancestors, so both are worked out again under the new parent.
  UpdatePeerGeometry();
  AbsoluteChanged();
}

void TControl::Notification(TComponent* AComponent, TOperation operation) {
  TFmxObject::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Loaded() {
  TFmxObject::Loaded();
  // Layout requests are refused while loading, so this first pass places the children once all
  // properties are set.
  Realign();
}

// Makes the class's properties, events and methods reachable by name. Width and Height are
// registered as not stored, while Size is published. The default for Anchors is the left and top
// pair, the same one a layout pass leaves in place.
QV_CLASS(TControl, TFmxObject)
  .Factory(ComponentFactory<TControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TControl(AOwner); }).Params({"AOwner"})
  .Property("Align", &TControl::Align, &TControl::SetAlign).Published().Default(int(TAlignLayout::None))
  .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Published().Default(qint64(TAnchors{akLeft, akTop}.Mask()))
  .Property("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Published().Default(false)
  .Property("ClipChildren", &TControl::ClipChildren, &TControl::SetClipChildren).Published().Default(false)
  .Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Published().Default(0).As("TCursor")
  .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Published().Default(int(dmManual))
  .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Published().Default(true)
  .Property("Height", &TControl::Height, &TControl::SetHeight).Stored(false)
  .Property("Hint", &TControl::Hint, &TControl::SetHint).Published().Default("")
  .Property("HitTest", &TControl::HitTest, &TControl::SetHitTest).Published().Default(true)
  .Property("Margins", &TControl::Margins, &TControl::SetMargins).Published()
  .Property("Opacity", &TControl::Opacity, &TControl::SetOpacity).Published().Default(1.0)
  .Property("Padding", &TControl::Padding, &TControl::SetPadding).Published()
  .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).Published()
  .Property("Position", &TControl::Position, &TControl::SetPosition).Published()
  .Property("RotationAngle", &TControl::RotationAngle, &TControl::SetRotationAngle).Published().Default(0.0)
  .Property("RotationCenter", &TControl::RotationCenter, &TControl::SetRotationCenter).Published()
  .Property("Scale", &TControl::Scale, &TControl::SetScale).Published()
  .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Published().Default(false)
  .Property("Size", &TControl::Size, &TControl::SetSize).Published()
  .Property("StyleName", &TControl::StyleName, &TControl::SetStyleName).Published().Default("")
  .Property("TabOrder", &TControl::TabOrder, &TControl::SetTabOrder).Published().Default(-1)
  .Property("TabStop", &TControl::TabStop, &TControl::SetTabStop).Published().Default(true)
  .Property("TagFloat", &TControl::TagFloat, &TControl::SetTagFloat).Published().Default(0.0)
  .Property("TagObject", &TControl::TagObject, &TControl::SetTagObject)
  .Property("TagString", &TControl::TagString, &TControl::SetTagString).Published().Default("")
  .Property("Visible", &TControl::Visible, &TControl::SetVisible).Published().Default(true)
  .Property("Width", &TControl::Width, &TControl::SetWidth).Stored(false)
  .Property("AbsoluteOpacity", &TControl::AbsoluteOpacity)
  .Property("IsVisible", &TControl::IsVisible)
  .Property("IsMouseOver", &TControl::IsMouseOver)
  .Property("IsDragOver", &TControl::IsDragOver)
  .Property("IsFocused", &TControl::IsFocused)
  .Property("OnClick", &TControl::OnClick, &TControl::OnClick).Published()
  .Property("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick).Published()
  .Property("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop).Published()
  .Property("OnDragEnd", &TControl::OnDragEnd, &TControl::OnDragEnd).Published()
  .Property("OnDragEnter", &TControl::OnDragEnter, &TControl::OnDragEnter).Published()
  .Property("OnDragLeave", &TControl::OnDragLeave, &TControl::OnDragLeave).Published()
  .Property("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver).Published()
  .Property("OnEnter", &TControl::OnEnter, &TControl::OnEnter).Published()
  .Property("OnExit", &TControl::OnExit, &TControl::OnExit).Published()
  .Property("OnGesture", &TControl::OnGesture, &TControl::OnGesture).Published()
  .Property("OnKeyDown", &TControl::OnKeyDown, &TControl::OnKeyDown).Published()
  .Property("OnKeyUp", &TControl::OnKeyUp, &TControl::OnKeyUp).Published()
  .Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown).Published()
  .Property("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter).Published()
  .Property("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave).Published()
  .Property("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove).Published()
  .Property("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp).Published()
  .Property("OnMouseWheel", &TControl::OnMouseWheel, &TControl::OnMouseWheel).Published()
  .Property("OnPaint", &TControl::OnPaint, &TControl::OnPaint).Published()
  .Property("OnResize", &TControl::OnResize, &TControl::OnResize).Published()
  .Property("OnResized", &TControl::OnResized, &TControl::OnResized).Published()
  .Property("OnTap", &TControl::OnTap, &TControl::OnTap).Published()
  .Property("ParentControl", &TControl::ParentControl)
  .Property("ControlsCount", &TControl::ControlsCount)
  .IndexedProperty("Controls", &TControl::Controls).Params({"Index"})
  .Method("BeginUpdate", &TControl::BeginUpdate)
  .Method("EndUpdate", &TControl::EndUpdate)
  .Method("BringToFront", &TControl::BringToFront)
  .Method("SendToBack", &TControl::SendToBack)
  .Method("InsertObject", &TControl::InsertObject).Params({"Index", "AObject"})
  .Method("Realign", &TControl::Realign)
  .Method("Repaint", &TControl::Repaint)
  .Method("SetFocus", &TControl::SetFocus)
  .Method("SetBounds", &TControl::SetBounds).Params({"X", "Y", "AWidth", "AHeight"})
  .Method("Click", &TControl::Click)
  // Scripts get the grab as a new bitmap, which the caller owns and frees.
  .Method("MakeScreenshot", [](TControl& c) {
    // The unique_ptr frees the bitmap if the grab or SetImage throws; release hands it over once
    // nothing more can fail.
    auto b = std::make_unique<TBitmap>();
    b->SetImage(c.MakeScreenshot());
    return b.release();
  })
  .Method("BeginAutoDrag", &TControl::BeginAutoDrag)
QV_END_CLASS
