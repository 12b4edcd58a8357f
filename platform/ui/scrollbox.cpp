/*
 * Shows part of a larger content by placing an inner control at minus the viewport position, with
 * two bars kept in step. When children change, RealignContent measures the content and ends in
 * SetViewportPosition, which clamps the position, moves the content and calls UpdateScrollBars. A
 * moved bar comes back through BarChanged to the same SetViewportPosition, and so does the wheel
 * by way of ScrollBy, so they share one clamp. Two flags stop these calls from circling: FSizing
 * while the content is measured, FSyncingBars while the bars are written.
 */
#include "platform/ui/scrollbox.h"

#include "platform/ui/formtext.h"

#include <QPainter>

#include <algorithm>

TScrollBar::TScrollBar(TComponent* AOwner) : TRangeControl(AOwner) {
  SetBounds(0, 0, 150, 14);
  Size()->SetPlatformDefault(true);
}

void TScrollBar::SetOpaqueTrack(bool v) {
  if (v == FOpaqueTrack) return;
  FOpaqueTrack = v;
  Repaint();
}

void TScrollBar::SetViewportSize(float v) {
  // 0 means that no viewport size is known: ThumbLength then falls back to the shortest thumb and
  // MouseDown pages by a tenth of the range.
  v = std::max(0.0f, v);
  if (v == FViewportSize) return;
  FViewportSize = v;
  Repaint();
}

float TScrollBar::TrackLength() const { return Orientation() == TOrientation::Horizontal ? Width() : Height(); }

// Track 200, range 300 and viewport 100 give a share of 100 / 400, a thumb of 50. With range 1900
// the share would be 10 units, raised to kMinThumb, 16. A track shorter than 16 caps the thumb at
// its own length. With neither range nor viewport the thumb fills the track.
float TScrollBar::ThumbLength() const {
  const float track = TrackLength(), range = Max() - Min();
  if (track <= 0) return 0;
  const float whole = range + FViewportSize;
  const float share = whole > 0 ? (FViewportSize > 0 ? FViewportSize / whole : 0) : 1;
  return std::min(track, std::max(std::min(kMinThumb, track), track * share));
}

QRectF TScrollBar::ThumbRect() const {
  // The thumb travels over the track less its own length: track 200 and thumb 50 leave 150, so a
  // Fraction() of 0.5 starts it at 75. MouseMove does the reverse and must change together with
  // this.
  const float thumb = ThumbLength(), start = (TrackLength() - thumb) * Fraction();
  return Orientation() == TOrientation::Horizontal ? QRectF(start, 0, thumb, Height()) : QRectF(0, start, Width(), thumb);
}

void TScrollBar::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TRangeControl::MouseDown(b, s, x, y);
  if (b != mbLeft) return;
  const bool h = Orientation() == TOrientation::Horizontal;
  const float at = h ? x : y;
  const QRectF thumb = ThumbRect();
  const float start = h ? thumb.left() : thumb.top(), end = h ? thumb.right() : thumb.bottom();
  if (at >= start && at < end) {
    FDragging = true;
    // Remembering where the thumb was gripped keeps it from jumping under the pointer at the first
    // move.
    FDragOffset = at - start;
  } else {
    const float page = FViewportSize > 0 ? FViewportSize : (Max() - Min()) / 10;
    SetValue(Value() + (at < start ? -page : page));
  }
}

void TScrollBar::MouseMove(TShiftState s, float x, float y) {
  TRangeControl::MouseMove(s, x, y);
  if (!FDragging) return;
  const float free = TrackLength() - ThumbLength();
  // A thumb that fills the track has nowhere to go, and free is the divisor below.
  if (free <= 0) return;
  const float start = (Orientation() == TOrientation::Horizontal ? x : y) - FDragOffset;
  // With range 0 .. 300, 150 free and a grip offset of 10, a pointer at 110 puts the start at 100
  // and the value at 200. The clamp holds the value at an end when the pointer is pulled past it.
  SetValue(Min() + (Max() - Min()) * std::clamp(start / free, 0.0f, 1.0f));
}

void TScrollBar::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  // Cleared before the base class runs, so whatever it calls finds the drag already over.
  FDragging = false;
  TRangeControl::MouseUp(b, s, x, y);
}

void TScrollBar::PressTakenByDrag() {
  TRangeControl::PressTakenByDrag();
  FDragging = false;
}

// The base class goes first, and its true ends the matter. One notch is a delta of 120 and moves
// the value by SmallChange, or by 40 when that is 0; a positive delta lowers the value. At the end
// of the range the value stays put and the result is false, so the wheel counts as unused.
bool TScrollBar::MouseWheel(TShiftState shift, qint32 delta) {
  if (TRangeControl::MouseWheel(shift, delta)) return true;
  const float step = FSmallChange > 0 ? FSmallChange : 40;
  const float before = Value();
  SetValue(Value() - delta / 120.0f * step);
  return before != Value();
}

void TScrollBar::Paint(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  if (FOpaqueTrack) painter.fillRect(LocalRect(), QColor(0xF5, 0xF5, 0xF5));
  painter.fillRect(LocalRect(), QColor(0, 0, 0, 0x14));
  // The inset leaves a gap around the thumb: a bar 10 thick gets a thumb 7 thick with a radius of
  // 3.5, thus half-round ends. A bar 3 thick or less has nothing left to draw.
  const QRectF thumb = ThumbRect().adjusted(1.5, 1.5, -1.5, -1.5);
  if (thumb.width() <= 0 || thumb.height() <= 0) return;
  const double radius = std::min(thumb.width(), thumb.height()) / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(FDragging ? QColor(0x60, 0x60, 0x60) : QColor(0x9A, 0x9A, 0x9A));
  painter.drawRoundedRect(thumb, radius, radius);
}

void TScrollContent::DoRealigned() {
  // When this is reached while RealignContent sizes the content, FSizing turns the nested call
  // away.
  if (auto* box = dynamic_cast<TCustomScrollBox*>(Parent())) box->RealignContent();
}

void TScrollContent::ChildrenChanged() {
  // Children that leave during destruction must not start a new measurement.
  if (ComponentState().Contains(csDestroying)) return;
  // Inside an update bracket the content is measured once, by the layout pass at its end.
  if (IsUpdating()) {
    Realign();
    return;
  }
  if (auto* box = dynamic_cast<TCustomScrollBox*>(Parent());
      box && !box->ComponentState().Contains(csDestroying) && !box->IsUpdating())
    box->RealignContent();
}

void TScrollContent::DoAddObject(TFmxObject* child) {
  // The base class runs first here and in DoRemoveObject, so that the measurement works on the
  // updated list of children.
  TControl::DoAddObject(child);
  ChildrenChanged();
}

void TScrollContent::DoRemoveObject(TFmxObject* child) {
  TControl::DoRemoveObject(child);
  ChildrenChanged();
}

// The bars start as null because sizing may be asked for before both exist; UpdateScrollBars tests
// for that and returns.
TCustomScrollBox::TCustomScrollBox(TComponent* AOwner)
    : TStyledControl(AOwner), FContent(new TScrollContent(this)), FVBar(nullptr), FHBar(nullptr) {
  FContent->SetStyleName(QStringLiteral("content"));
  FContent->SetHitTest(false);
  SetInternalChild(FContent);
  FContent->SetParent(this);
  // The bars come after the content, so they lie over it.
  for (TOrientation o : {TOrientation::Vertical, TOrientation::Horizontal}) {
    auto* bar = new TScrollBar(this);
    bar->SetStyleName(o == TOrientation::Vertical ? QStringLiteral("vscrollbar") : QStringLiteral("hscrollbar"));
    bar->SetOrientation(o);
    bar->SetVisible(false);
    bar->OnChange = TNotifyEvent::Make(this, &TCustomScrollBox::BarChanged);
    // The mark must precede SetParent: DoAddObject would otherwise move the bar into the content,
    // where it would scroll away.
    SetInternalChild(bar);
    bar->SetParent(this);
    (o == TOrientation::Vertical ? FVBar : FHBar) = bar;
  }
  // The content can be larger than the box and is shifted to negative positions, so what lies
  // outside has to be cut off.
  SetClipChildren(true);
  SetBounds(0, 0, 200, 200);
  Size()->SetPlatformDefault(true);
}

void TCustomScrollBox::DoAddObject(TFmxObject* child) {
  // The child joins the box first and is then handed on. Objects that are not controls stay with
  // the box itself.
  TStyledControl::DoAddObject(child);
  // Everything but the content itself lives in the content.
  if (child != FContent && dynamic_cast<TControl*>(child) && !IsInternalChild(child)) child->SetParent(FContent);
}

void TCustomScrollBox::Resize() {
  // Done before the base class runs, so that its handlers find content and bars fitted to the new
  // size.
  RealignContent();
  TStyledControl::Resize();
}

void TCustomScrollBox::DoRealigned() { RealignContent(); }

float TCustomScrollBox::ViewportWidth() const {
  // A box 200 wide has a viewport of 190 with a bar beside it and of 200 with a bar lying over it.
  return std::max(0.0f, Width() - (BarBesideRight() ? kScrollBarSize : 0));
}

float TCustomScrollBox::ViewportHeight() const {
  return std::max(0.0f, Height() - (BarBesideBottom() ? kScrollBarSize : 0));
}

void TCustomScrollBox::RealignContent() {
  // Setting the content's bounds below, or a handler of OnCalcContentBounds, may lead back here;
  // the flag ends such a nested call at once.
  if (FSizing || !FContent) return;
  FSizing = true;
  const float vw = ViewportWidth(), vh = ViewportHeight();
  // The content first takes the viewport, so that aligned children fill it; then it grows
  // over the children that reach further.
  if (!CanScrollHorizontally() || FContent->Width() < vw || FContent->Height() < vh)
    FContent->SetBounds(FContent->Position()->X(), FContent->Position()->Y(),
                        CanScrollHorizontally() ? std::max(FContent->Width(), vw) : vw, std::max(FContent->Height(), vh));
  // Hidden children do not count. The right and bottom margins do, so scrolling to the end shows
  // the space after the last child. The union with this null rectangle is the first child's own
  // rectangle, so the handler gets the children's bounds without the origin added.
  QRectF bounds(0, 0, 0, 0);
  for (int i = 0; i < FContent->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(FContent->Children(i)); c && c->Visible()) {
      const TBounds& m = *c->Margins();
      bounds = bounds.united(c->BoundsRect().adjusted(0, 0, m.Right(), m.Bottom()));
    }
  TRectF rb = TRectF::FromQt(bounds);
  // Right and Bottom are what is read back, and the viewport remains the lower limit. Children
  // reaching to 260, 150 in a 200 by 200 viewport give a content of 260 by 200, which scrolls 60
  // units sideways and not at all downwards.
  OnCalcContentBounds.Invoke(this, rb);
  const float cw = CanScrollHorizontally() ? std::max(vw, rb.Right) : vw;
  const float ch = CanScrollVertically() ? std::max(vh, rb.Bottom) : vh;
  FContent->SetBounds(-FViewport.X, -FViewport.Y, cw, ch);
  FSizing = false;
  // FViewport may lie beyond a content that has shrunk; this clamps it and updates the bars. The
  // flag is released first, so a handler of OnViewportPositionChange can have the content measured
  // again.
  SetViewportPosition(FViewport);
}

void TCustomScrollBox::SetViewportPosition(const TPointF& p) {
  // A content that fits gives a limit of 0 and so returns to its start. With 260 in 200 the limit
  // is 60: a request for 90 ends at 60 and the content stands at -60.
  const float maxX = std::max(0.0f, FContent->Width() - ViewportWidth());
  const float maxY = std::max(0.0f, FContent->Height() - ViewportHeight());
  const TPointF v(std::clamp(p.X, 0.0f, maxX), std::clamp(p.Y, 0.0f, maxY));
  const bool changed = !(v == FViewport);
  FViewport = v;
  FContent->SetBounds(-v.X, -v.Y, FContent->Width(), FContent->Height());
  // Needed even when the position stays the same, since RealignContent also comes here after a
  // change of size alone.
  UpdateScrollBars();
  if (changed) {
    Repaint();
    OnViewportPositionChange.Invoke(this);
  }
}

void TCustomScrollBox::SetShowScrollBars(bool v) {
  if (v == FShowScrollBars) return;
  FShowScrollBars = v;
  // Bars beside the viewport give their room back (or take it): the content follows.
  RealignContent();
  // RealignContent normally updates the bars itself, but it returns early while FSizing is set.
  UpdateScrollBars();
  Repaint();
}

void TCustomScrollBox::SetAutoHide(bool v) {
  if (v == FAutoHide) return;
  FAutoHide = v;
  RealignContent();
  UpdateScrollBars();
  Repaint();
}

void TCustomScrollBox::UpdateScrollBars() {
  if (!FVBar || !FHBar || FSyncingBars) return;
  // Setting Max and Value can fire OnChange; with the flag up BarChanged ignores it, so a
  // half-updated bar cannot scroll the box.
  FSyncingBars = true;
  // The bars stand at the box's edges; their ranges and thumbs follow the viewport.
  const float w = Width(), h = Height(), vw = ViewportWidth(), vh = ViewportHeight();
  // The same limits as in SetViewportPosition, so a bar's value is the viewport position on its
  // axis without conversion.
  const float rangeX = std::max(0.0f, FContent->Width() - vw), rangeY = std::max(0.0f, FContent->Height() - vh);
  const bool showV = FShowScrollBars && CanScrollVertically() && (rangeY > 0 || !FAutoHide);
  const bool showH = FShowScrollBars && CanScrollHorizontally() && (rangeX > 0 || !FAutoHide);
  const float s = kScrollBarSize;
  FVBar->SetOpaqueTrack(!FAutoHide);
  FHBar->SetOpaqueTrack(!FAutoHide);
  // The range goes in before the value, so that the value is set against the new limits.
  FVBar->SetMax(rangeY);
  FVBar->SetViewportSize(vh);
  FVBar->SetSmallChange(40);
  FVBar->SetValue(FViewport.Y);
  // Each bar gives way at the corner when the other shows: in a 200 by 200 box with both, this one
  // is 190 high and the horizontal one 190 wide.
  FVBar->SetBounds(std::max(0.0f, w - s), 0, std::min(s, w), std::max(0.0f, h - (showH ? s : 0)));
  FVBar->SetVisible(showV);
  FHBar->SetMax(rangeX);
  FHBar->SetViewportSize(vw);
  FHBar->SetSmallChange(40);
  FHBar->SetValue(FViewport.X);
  FHBar->SetBounds(0, std::max(0.0f, h - s), std::max(0.0f, w - (showV ? s : 0)), std::min(s, h));
  FHBar->SetVisible(showH);
  FSyncingBars = false;
}

void TCustomScrollBox::BarChanged(void* self, TObject* sender) {
  auto* box = static_cast<TCustomScrollBox*>(self);
  // A change made by UpdateScrollBars already reflects the viewport; one from the user replaces
  // one coordinate and keeps the other.
  if (box->FSyncingBars) return;
  const float v = static_cast<TScrollBar*>(sender)->Value();
  if (sender == box->FVBar)
    box->SetViewportPosition(TPointF(box->FViewport.X, v));
  else
    box->SetViewportPosition(TPointF(v, box->FViewport.Y));
}

void TCustomScrollBox::ScrollBy(float dx, float dy) { SetViewportPosition(TPointF(FViewport.X + dx, FViewport.Y + dy)); }

bool TCustomScrollBox::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const float step = -delta / 120.0f * 40;
  const TPointF before = FViewport;
  // A box that cannot scroll vertically uses the plain wheel for its horizontal axis.
  if (shift.Contains(ssHorizontal) || !CanScrollVertically())
    ScrollBy(step, 0);
  else
    ScrollBy(0, step);
  // False when the clamp left the position as it was, as at the end of the content.
  return !(before == FViewport);
}

void TCustomScrollBox::Paint(QPainter& painter) {
  if (Framed()) {
    painter.fillRect(LocalRect(), Qt::white);
    painter.setPen(QPen(QColor(0xAD, 0xAD, 0xAD), 1));
    // Half a unit of inset keeps the one-unit pen inside the box, where clipping does not cut it.
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

// The Default values in these registrations equal the initial values of the fields, or for
// ClipChildren the one set in the constructor; change both together.
QV_CLASS(TScrollBar, TRangeControl)
  .Factory(ComponentFactory<TScrollBar>())
  .Constructor("Create", [](TComponent* AOwner) { return new TScrollBar(AOwner); }).Params({"AOwner"})
  .Property("ViewportSize", &TScrollBar::ViewportSize, &TScrollBar::SetViewportSize).Published().Default(0.0)
  .Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Published().Default(0.0)
QV_END_CLASS

QV_CLASS(TScrollContent, TControl)
  .Factory(ComponentFactory<TScrollContent>())
QV_END_CLASS

QV_CLASS(TCustomScrollBox, TStyledControl)
  .Property("Content", &TCustomScrollBox::Content)
  .Property("ViewportPosition", &TCustomScrollBox::ViewportPosition, &TCustomScrollBox::SetViewportPosition)
  .Property("ContentSize", &TCustomScrollBox::ContentSize)
  .Property("ShowScrollBars", &TCustomScrollBox::ShowScrollBars, &TCustomScrollBox::SetShowScrollBars).Published().Default(true)
  .Property("AutoHide", &TCustomScrollBox::AutoHide, &TCustomScrollBox::SetAutoHide).Published().Default(true)
  .Property("VScrollBar", &TCustomScrollBox::VScrollBar)
  .Property("HScrollBar", &TCustomScrollBox::HScrollBar)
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
