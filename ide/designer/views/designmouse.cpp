// The design frame's mouse work: picks, moves and resizes with snapping and guides, form grips,
// marquee, click-to-place and palette drops.
#include "ide/designer/views/framedesigner.h"

#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"

#include <algorithm>
#include <cmath>

// ---- snapping ----

void TDesignSnapTargets::Clear() {
  FValues.clear();
  FSorted.clear();
}

// A value within kDesignSnapDedupe of one already kept is dropped, so the first of a cluster
// stays. FValues keeps the order of adding, which settles ties in FindDesignSnap; FSorted exists
// just for the neighbour test.
void TDesignSnapTargets::Add(float AValue) {
  // NaN has no place in an ordered set and would break lower_bound, so non-finite values stop
  // here.
  if (!std::isfinite(AValue)) return;
  // The nearest kept values on both sides decide; the sorted copy keeps this logarithmic.
  auto it = FSorted.lower_bound(AValue);
  if (it != FSorted.end() && std::abs(*it - AValue) <= kDesignSnapDedupe) return;
  if (it != FSorted.begin() && std::abs(*std::prev(it) - AValue) <= kDesignSnapDedupe) return;
  FSorted.insert(it, AValue);
  FValues.push_back(AValue);
}

// Tries each edge against each target and returns the signed distance to add to the moved edges.
// With edges 10, 60, 110 and targets 112 and 58.5, both in reach, the candidates are +2 for the
// right edge and -1.5 for the centre; the result is Delta -1.5, Target 58.5.
TDesignSnap FindDesignSnap(const std::vector<float>& AEdges, const std::vector<float>& ATargets) {
  TDesignSnap best;
  for (float edge : AEdges)
    for (float target : ATargets) {
      const float d = target - edge;
      if (std::abs(d) > kDesignSnapDistance) continue;
      // The comparison is strict, so of two equally near pairs the earlier one wins: edge order
      // first, then the order in which the targets were added.
      if (best.Found && !(std::abs(d) < std::abs(best.Delta))) continue;
      best = {true, d, target};
    }
  return best;
}

bool TFrameDesigner::IsSnapIgnored(const TControl* C) const {
  if (!C->Visible() || (FDesigner && C == FDesigner->SurfaceBackground())) return true;
  // Chrome and design guides carry a tag string; most controls have none.
  if (!C->TagString().isEmpty() && (IsChromeControl(C) || TIDEDesigner::IsGuide(C))) return true;
  return IsCoverRectangle(C) || TIDEDesigner::IsInternalChild(C);
}

// Fills both lists with start, centre and end of the parent and of its remaining children, in the
// parent's own coordinates. A child at x 20 with width 100 gives 20, 70 and 120. `E` is a control
// to leave out; DoMove passes null because the controls it moves are skipped as selected.
void TFrameDesigner::CollectSnapTargets(TControl* P, const TControl* E, TDesignSnapTargets& AX,
                                        TDesignSnapTargets& AY) const {
  AX.Clear();
  AY.Clear();
  if (!P) return;
  AX.Add(0);
  AX.Add(P->Width() / 2);
  AX.Add(P->Width());
  AY.Add(0);
  AY.Add(P->Height() / 2);
  AY.Add(P->Height());
  for (TControl* C : P->ChildControls()) {
    // A dragged control must not be its own target: its old edges would lie within reach and hold
    // it in place.
    if (C == E || (FDesigner && FDesigner->IsSelected(C)) || IsSnapIgnored(C)) continue;
    const float x = C->Position()->X(), y = C->Position()->Y();
    AX.Add(x);
    AX.Add(x + C->Width() / 2);
    AX.Add(x + C->Width());
    AY.Add(y);
    AY.Add(y + C->Height() / 2);
    AY.Add(y + C->Height());
  }
}

// `AValue` is in the snap parent's coordinates, while guides are stored in canvas coordinates
// because the lines are drawn there. The other coordinate is 0, as just one axis of the converted
// point is used.
void TFrameDesigner::AddGuide(bool AVertical, float AValue, TControl* ASnapParent) {
  if (!ASnapParent) return;
  const QPointF local = AVertical ? QPointF(AValue, 0) : QPointF(0, AValue);
  const QPointF canvas = FLytCanvas->AbsoluteToLocal(ASnapParent->LocalToAbsolute(local));
  const float pos = float(AVertical ? canvas.x() : canvas.y());
  // Lines of one direction within half a unit would be drawn over each other, so the second is
  // dropped.
  for (const TAlignGuideLine& g : FAlignGuides)
    if (g.Vertical == AVertical && std::abs(g.CanvasPos - pos) <= 0.5f) return;
  FAlignGuides.push_back({AVertical, pos});
}

// The rectangles form a pool: it grows when there are more guides than before, and those left over
// are hidden instead of freed. Each line spans the whole surface, even if the snap parent is a
// small container inside it.
void TFrameDesigner::ShowGuides() {
  TLayout* s = FDesigner ? FDesigner->Surface() : nullptr;
  int used = 0;
  if (s) {
    for (const TAlignGuideLine& g : FAlignGuides) {
      if (used >= FAlignLineRects.size()) {
        TRectangle* r = NewChrome();
        r->Fill()->SetKind(TBrushKind::Solid);
        r->Fill()->SetColor(kDesignGuideColor);
        FAlignLineRects << r;
      }
      TRectangle* r = FAlignLineRects[used++];
      if (g.Vertical)
        r->SetBounds(g.CanvasPos, s->Position()->Y(), 1, s->Height());
      else
        r->SetBounds(s->Position()->X(), g.CanvasPos, s->Width(), 1);
      r->SetVisible(true);
      r->BringToFront();
    }
  }
  for (int i = used; i < FAlignLineRects.size(); ++i) FAlignLineRects[i]->SetVisible(false);
}

// Forgets the guides and hides their rectangles at once. DoMove and DoResize clear just the list,
// since the ShowGuides at their end hides what is no longer used.
void TFrameDesigner::ClearGuides() {
  FAlignGuides.clear();
  for (TRectangle* r : FAlignLineRects) r->SetVisible(false);
}

// ---- helpers ----

QPointF TFrameDesigner::ToSurfacePoint(TObject* Sender, QPointF APoint) const {
  auto* c = dynamic_cast<TControl*>(Sender);
  TLayout* s = FDesigner ? FDesigner->Surface() : nullptr;
  // A sender that is no control, and the surface itself, are taken to give surface points already.
  // The same happens when there is no surface to convert to.
  if (!c || !s || c == s) return APoint;
  return s->AbsoluteToLocal(c->LocalToAbsolute(APoint));
}

// Null means there is nothing to pick at the point: the surface itself and chrome count as no hit.
TControl* TFrameDesigner::HitDesignControl(QPointF P) {
  if (!FDesigner || !FDesigner->Surface()) return nullptr;
  TControl* h = FDesigner->FindControlAt(FDesigner->Surface(), P);
  if (!h || h == FDesigner->Surface() || IsChromeControl(h)) return nullptr;
  return h;
}

TControl* TFrameDesigner::AsDesignControl(TObject* AObj) const {
  return dynamic_cast<TControl*>(AObj);
}

// ---- picks ----

void TFrameDesigner::RightClickSelect(TControl* AControl) {
  // A null control stands for an empty spot and clears the selection. Nothing happens while a
  // class waits to be placed or a drag runs.
  if (!FDesigner || !FPendingClass.isEmpty() || IsChromeControl(AControl) || IsDragging()) return;
  if (!AControl) {
    ClearSelection();
    return;
  }
  FShowFormGrips = false;
  // A right-click on a control that is already selected keeps a multiple selection as it is.
  if (!FDesigner->IsSelected(AControl)) FDesigner->SelectControl(AControl);
  UpdateChrome();
  Fire(OnSelectionChanged);
}

// Alt is passed to ResolvePickControl and affects which control is picked; Ctrl and Shift decide
// how it joins the selection, with Ctrl winning when both are held. Callers update the chrome and
// fire OnSelectionChanged themselves.
void TFrameDesigner::ApplyPick(TControl* AHit, TShiftState AShift) {
  if (!FDesigner) return;
  TControl* P = FDesigner->ResolvePickControl(AHit, AShift.Contains(ssAlt));
  if (!P) return;
  if (AShift.Contains(ssCtrl))
    FDesigner->ToggleSelection(P);
  else if (AShift.Contains(ssShift))
    FDesigner->AddToSelection(P);
  else
    FDesigner->SelectControl(P);
}

void TFrameDesigner::LytCanvasMouseDown(TObject*, TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (!FDesigner || !FDesigner->Surface()) return;
  TLayout* s = FDesigner->Surface();
  // Canvas to surface coordinates: with the surface at (40, 40), a press at (50, 60) becomes (10,
  // 20). The right and bottom borders still count as inside.
  const QPointF p(X - s->Position()->X(), Y - s->Position()->Y());
  const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() <= s->Width() && p.y() <= s->Height();
  if (Button == mbRight) {
    RightClickSelect(inside ? FDesigner->FindControlAt(s, p) : nullptr);
  } else if (Button == mbLeft) {
    // SurfaceClick tests for a running drag itself; ClearSelection is called directly, so the test
    // stands here.
    if (inside)
      SurfaceClick(p, Shift);
    else if (!IsDragging())
      ClearSelection();
  }
}

void TFrameDesigner::SurfaceMouseDown(TObject*, TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (!FDesigner || IsDragging()) return;
  if (Button == mbRight) {
    RightClickSelect(nullptr);
    return;
  }
  if (Button != mbLeft) return;
  // A double-click with no class pending clears the selection and hides the form grips, and
  // returns before SurfaceClick could start a marquee.
  if (Shift.Contains(ssDouble) && FPendingClass.isEmpty()) {
    FDesigner->ClearSelection();
    FShowFormGrips = false;
    UpdateChrome();
    Fire(OnSelectionChanged);
    return;
  }
  FLastSurfacePt = QPointF(X, Y);
  SurfaceClick(FLastSurfacePt, Shift);
}

// One press has three outcomes, tried in this order: place the pending class, start a marquee
// where nothing can be picked, or pick the control under the point. Palette drops come through
// here too, by way of DesignDragDrop.
void TFrameDesigner::SurfaceClick(QPointF APoint, TShiftState AShift) {
  if (!FDesigner || !FDesigner->Surface() || IsDragging()) return;
  if (!FPendingClass.isEmpty()) {
    FShowFormGrips = false;
    // Fired before PlaceControl touches the form, so handlers still see the state before the edit.
    Fire(OnBeforeEdit);
    // If placing fails, the class stays pending and the next click can try again. The return below
    // holds in both cases, so a click with a pending class does not select or start a marquee.
    if (FDesigner->PlaceControl(FPendingClass, APoint, FCatalog)) {
      ClearPendingClass();
      HookControls();
      UpdateChrome();
      Fire(OnChanged);
      Fire(OnSelectionChanged);
      FocusSurface();
    }
    return;
  }
  TControl* H = HitDesignControl(APoint);
  TControl* P = H ? FDesigner->ResolvePickControl(H, AShift.Contains(ssAlt)) : nullptr;
  if (!P) {
    // Shift or Ctrl makes the marquee add to the selection instead of replacing it.
    BeginMarquee(APoint, AShift.Contains(ssShift) || AShift.Contains(ssCtrl));
    return;
  }
  FShowFormGrips = false;
  ApplyPick(P, AShift);
  UpdateChrome();
  Fire(OnSelectionChanged);
}

// Handles presses on design controls and on the selection frame. The order of the tests matters:
// right button, double-click, pending class or selected form, and at last pick and move. A press
// that reaches the end can select a control and start dragging it in one go.
void TFrameDesigner::ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (!FDesigner || !FDesigner->Surface() || IsDragging()) return;
  TControl* sender = AsDesignControl(Sender);
  if (!sender) return;
  // The selection frame is no control of the form, so it stands for itself instead of being
  // resolved.
  TControl* U = sender == FSelFrame ? sender : TIDEDesigner::ResolveUserControl(sender);
  if (!U) return;
  // From here on the point is in surface coordinates, whichever control sent it.
  const QPointF p = ToSurfacePoint(Sender, QPointF(X, Y));
  FLastSurfacePt = p;
  TControl* H = HitDesignControl(p);
  // The selection frame can be pressed where no control lies beneath; the sender then takes the
  // place of the hit.
  if (!H) H = U;
  const bool modifiers = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
  if (Button == mbRight) {
    if (FPendingClass.isEmpty() && !IsChromeControl(H)) RightClickSelect(H);
    return;
  }
  if (Button != mbLeft) return;
  // A plain double-click narrows the selection to the control under the point before
  // OnDefaultEvent fires, so the handler finds it selected. On chrome the selection stays and the
  // event still fires.
  if (Shift.Contains(ssDouble) && FPendingClass.isEmpty() && !modifiers) {
    if (!IsChromeControl(H)) {
      FShowFormGrips = false;
      if (TControl* pick = FDesigner->ResolvePickControl(H, false)) FDesigner->SelectControl(pick);
      UpdateChrome();
      Fire(OnSelectionChanged);
    }
    Fire(OnDefaultEvent);
    return;
  }
  if (!FPendingClass.isEmpty() || (U == FSelFrame && FormSelected())) {
    SurfaceClick(p, Shift);
    return;
  }
  // A press on the selection frame skips the pick, so the current selection is what gets moved.
  if (U != FSelFrame && !IsChromeControl(H)) {
    FShowFormGrips = false;
    TControl* pick = FDesigner->ResolvePickControl(H, Shift.Contains(ssAlt));
    // Without modifiers, a control that is already selected is not picked again. Otherwise
    // pressing one of several selected controls would reduce the selection to it and the group
    // could not be dragged.
    if (modifiers || (pick && !FDesigner->IsSelected(pick))) ApplyPick(H, Shift);
    UpdateChrome();
    Fire(OnSelectionChanged);
  }
  // A Ctrl pick may just have removed the last selected control, which leaves nothing to move.
  if (FDesigner->SelectedCount() > 0) BeginMove(p);
}

void TFrameDesigner::HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState, float X, float Y) {
  if (Button != mbLeft || IsDragging()) return;
  const int i = HandleIndex(Sender);
  // A negative index means the sender is no handle.
  if (i < 0) return;
  // Form grips are drawn on the canvas; their points are canvas points minus the surface.
  BeginResize(i, ToSurfacePoint(Sender, QPointF(X, Y)));
}

void TFrameDesigner::DesignMouseMove(TObject* Sender, TShiftState, float X, float Y) {
  if (!IsDragging()) return;
  DragMove(ToSurfacePoint(Sender, QPointF(X, Y)));
}

void TFrameDesigner::DesignMouseUp(TObject*, TMouseButton Button, TShiftState, float, float) {
  // Releasing another button does not end a left-button drag, though focus returns to the surface
  // in either case.
  if (Button == mbLeft) EndDrag();
  FocusSurface();
}

// Losing the capture ends the drag just as a release does: what has been moved or resized so far
// is kept, not rolled back.
void TFrameDesigner::CaptureLost() {
  FCaptureTarget = nullptr;
  EndDrag();
}

// ---- drags ----

void TFrameDesigner::BeginMove(QPointF APoint) {
  if (FLockControls || !FDesigner || FDesigner->SelectedCount() == 0) return;
  // Fired once per drag, before the first change. FBeforeEditForDrag records that, and EndDrag
  // drops the flag when the drag changed nothing.
  Fire(OnBeforeEdit);
  FBeforeEditForDrag = true;
  FDragKind = TDesignDragKind::ddkMove;
  FDragStart = APoint;
  // Start positions are kept because DoMove adds the total offset to them on each mouse move.
  // Starting from the current positions would add up the snapping and clamping of earlier moves.
  FMoveOrigins.clear();
  for (TControl* c : FDesigner->SelectionRoots()) {
    Watch(c);
    FMoveOrigins.push_back({c, QPointF(c->Position()->X(), c->Position()->Y())});
  }
  if (TControl* s = FDesigner->Selected()) FOrigBounds = s->BoundsRect();
  FChangedDuringDrag = false;
}

// Resizes the primary selected control, or the form itself when nothing is selected. In the form's
// case the original bounds are the surface size at (0, 0).
void TFrameDesigner::BeginResize(int AHandle, QPointF APoint) {
  if (FLockControls || !FDesigner) return;
  TControl* S = FDesigner->Selected();
  if (!S && !FDesigner->Surface()) return;
  Fire(OnBeforeEdit);
  FBeforeEditForDrag = true;
  FDragKind = TDesignDragKind::ddkResize;
  FResizeHandle = AHandle;
  FDragStart = APoint;
  if (S) {
    Watch(S);
    FOrigBounds = S->BoundsRect();
  } else {
    FOrigBounds = QRectF(0, 0, FDesigner->Surface()->Width(), FDesigner->Surface()->Height());
    BeginFormResize();
  }
  FChangedDuringDrag = false;
}

void TFrameDesigner::BeginMarquee(QPointF APoint, bool AAdditive) {
  if (!FDesigner || !FDesigner->Surface()) return;
  // Created on first use and then kept; EndDrag just hides it.
  if (!FMarquee) {
    FMarquee = NewChrome();
    FMarquee->Fill()->SetKind(TBrushKind::Solid);
    FMarquee->Fill()->SetColor(kDesignMarqueeFill);
    FMarquee->Stroke()->SetKind(TBrushKind::Solid);
    FMarquee->Stroke()->SetColor(kDesignMarqueeStroke);
    FMarquee->Stroke()->SetThickness(1);
  }
  TLayout* s = FDesigner->Surface();
  FMarquee->SetBounds(s->Position()->X() + float(APoint.x()), s->Position()->Y() + float(APoint.y()), 1, 1);
  FMarquee->SetVisible(true);
  FMarquee->BringToFront();
  FDragKind = TDesignDragKind::ddkMarquee;
  FDragStart = APoint;
  FMarqueeAdditive = AAdditive;
  FChangedDuringDrag = false;
  // A marquee that replaces the selection clears it on the press, before it is known whether a
  // drag follows. A press without a drag then ends in EndDrag, which turns the form grips on.
  if (!AAdditive) {
    FDesigner->ClearSelection();
    FShowFormGrips = false;
    UpdateChrome();
    Fire(OnSelectionChanged);
  }
}

void TFrameDesigner::DragMove(QPointF APoint) {
  if (!IsDragging() || !FDesigner) return;
  // A non-finite point would spread into the bounds of the controls, so the move is ignored.
  if (!std::isfinite(APoint.x()) || !std::isfinite(APoint.y())) return;
  // Offsets are counted from the start of the drag, not from the previous move.
  const float dx = float(APoint.x() - FDragStart.x()), dy = float(APoint.y() - FDragStart.y());
  TLayout* s = FDesigner->Surface();
  if (FDragKind == TDesignDragKind::ddkMarquee) {
    ClearGuides();
    if (s && FMarquee) {
      // Minimum and maximum let the marquee be pulled in any direction. With the surface at (10,
      // 10), a start of (50, 40) and a point of (20, 70), it covers 30 to 60 across and 50 to 80
      // down.
      const float l = s->Position()->X() + float(std::min(FDragStart.x(), APoint.x()));
      const float t = s->Position()->Y() + float(std::min(FDragStart.y(), APoint.y()));
      const float r = s->Position()->X() + float(std::max(FDragStart.x(), APoint.x()));
      const float b = s->Position()->Y() + float(std::max(FDragStart.y(), APoint.y()));
      FMarquee->SetBounds(l, t, std::max(r - l, 1.f), std::max(b - t, 1.f));
      FMarquee->SetVisible(true);
      FMarquee->BringToFront();
    }
    // Set anew on each move, so coming back close to the start turns the marquee into a plain
    // click again.
    FChangedDuringDrag = std::abs(dx) >= kDesignMarqueeMinDrag || std::abs(dy) >= kDesignMarqueeMinDrag;
    return;
  }
  if (FDragKind == TDesignDragKind::ddkResize && !FDesigner->Selected()) {
    if (!s) return;
    ClearGuides();
    float w = float(FOrigBounds.width()), h = float(FOrigBounds.height());
    // The form's origin stays fixed, so just the right side (3, 4) and the bottom (4, 5) change
    // its size. From 400 by 300, handle 4 moved by (20, -10) asks for 420 by 290.
    if (FResizeHandle == 3 || FResizeHandle == 4) w += dx;
    if (FResizeHandle == 4 || FResizeHandle == 5) h += dy;
    ResizeForm(w, h);
    FChangedDuringDrag = true;
    UpdateChrome();
    return;
  }
  if (FDragKind == TDesignDragKind::ddkMove)
    DoMove(dx, dy);
  else if (FDragKind == TDesignDragKind::ddkResize)
    DoResize(dx, dy);
}

// Works in two passes. The first clamps each control to its parent and gathers the box around
// them; the second snaps that box and gives each control the same shift. Boxes from 10 to 60 and
// 100 to 140 make edges 10, 75 and 140; if 142 is the nearest target in reach, the controls land
// at 12 and 102.
void TFrameDesigner::DoMove(float dx, float dy) {
  if (!FDesigner->Selected()) return;
  FAlignGuides.clear();
  TLayout* s = FDesigner->Surface();
  TControl* snapParent = nullptr;
  struct TMoved {
    TControl* Ctrl;
    float X, Y;
  };
  std::vector<TMoved> moved;
  float ul = 0, ut = 0, ur = 0, ub = 0;
  for (const TMoveOrigin& o : FMoveOrigins) {
    TControl* C = o.Ctrl;
    if (!C) continue;
    float x = float(o.Pos.x()) + dx, y = float(o.Pos.y()) + dy;
    float PW = 10000, PH = 10000;
    if (TControl* parent = C->ParentControl()) {
      PW = parent->Width();
      PH = parent->Height();
      // The parent of the first moved control supplies the snap targets and the frame for the
      // guides.
      if (!snapParent) snapParent = parent;
    } else if (s) {
      PW = s->Width();
      PH = s->Height();
      if (!snapParent) snapParent = s;
    }
    x = std::max(x, 0.f);
    y = std::max(y, 0.f);
    if (x + C->Width() > PW) x = PW - C->Width();
    if (y + C->Height() > PH) y = PH - C->Height();
    if (moved.empty()) {
      ul = x, ut = y, ur = x + C->Width(), ub = y + C->Height();
    } else {
      ul = std::min(ul, x), ut = std::min(ut, y);
      ur = std::max(ur, x + C->Width()), ub = std::max(ub, y + C->Height());
    }
    moved.push_back({C, x, y});
  }
  if (moved.empty()) return;
  TDesignSnapTargets tx, ty;
  CollectSnapTargets(snapParent, nullptr, tx, ty);
  const float uw = ur - ul, uh = ub - ut;
  const TDesignSnap sx = FindDesignSnap({ul, ul + uw / 2, ur}, tx.Values());
  const TDesignSnap sy = FindDesignSnap({ut, ut + uh / 2, ub}, ty.Values());
  for (const TMoved& m : moved) {
    // An alignment target takes precedence over SnapValue, decided for each axis on its own.
    const float fx = sx.Found ? m.X + sx.Delta : FDesigner->SnapValue(m.X);
    const float fy = sy.Found ? m.Y + sy.Delta : FDesigner->SnapValue(m.Y);
    m.Ctrl->SetBounds(fx, fy, m.Ctrl->Width(), m.Ctrl->Height());
  }
  if (sx.Found && snapParent) AddGuide(true, sx.Target, snapParent);
  if (sy.Found && snapParent) AddGuide(false, sy.Target, snapParent);
  FChangedDuringDrag = true;
  UpdateChrome();
  ShowGuides();
}

// Rebuilds the four edges from the bounds at the start of the drag, then applies the minimum size,
// the parent's limits and snapping, in that order. Handles run clockwise from the top left corner:
// 0, 2, 4 and 6 are corners, 1, 3, 5 and 7 are sides.
void TFrameDesigner::DoResize(float dx, float dy) {
  TControl* S = FDesigner->Selected();
  if (!S) return;
  const int h = FResizeHandle;
  float L = float(FOrigBounds.left()), T = float(FOrigBounds.top());
  float R = float(FOrigBounds.right()), B = float(FOrigBounds.bottom());
  switch (h) {
    case 0: L += dx, T += dy; break;
    case 1: T += dy; break;
    case 2: R += dx, T += dy; break;
    case 3: R += dx; break;
    case 4: R += dx, B += dy; break;
    case 5: B += dy; break;
    case 6: L += dx, B += dy; break;
    case 7: L += dx; break;
    default: return;
  }
  const bool leftSide = h == 0 || h == 6 || h == 7, topSide = h == 0 || h == 1 || h == 2;
  // The dragged side gives way and the opposite one stays put. Pulling the left handle of a
  // control spanning 20 to 100 beyond 100 stops L at 100 less the minimum, instead of turning the
  // control inside out.
  if (R - L < kDesignMinControlSide) {
    if (leftSide)
      L = R - kDesignMinControlSide;
    else
      R = L + kDesignMinControlSide;
  }
  if (B - T < kDesignMinControlSide) {
    if (topSide)
      T = B - kDesignMinControlSide;
    else
      B = T + kDesignMinControlSide;
  }
  TLayout* s = FDesigner->Surface();
  TControl* parent = S->ParentControl();
  float PW = 10000, PH = 10000;
  if (parent) {
    PW = parent->Width();
    PH = parent->Height();
  } else if (s) {
    PW = s->Width();
    PH = s->Height();
  }
  L = std::max(L, 0.f);
  T = std::max(T, 0.f);
  R = std::min(R, PW);
  B = std::min(B, PH);
  FAlignGuides.clear();
  TControl* snapParent = parent ? parent : static_cast<TControl*>(s);
  TDesignSnapTargets tx, ty;
  CollectSnapTargets(snapParent, S, tx, ty);
  // Changes the edge in place: to the nearest target, with a guide, or else to the SnapValue
  // result.
  auto snapEdge = [&](float& v, const TDesignSnapTargets& targets, bool vertical) {
    const TDesignSnap sn = FindDesignSnap({v}, targets.Values());
    if (sn.Found) {
      v += sn.Delta;
      AddGuide(vertical, sn.Target, snapParent);
    } else {
      v = FDesigner->SnapValue(v);
    }
  };
  if (leftSide)
    snapEdge(L, tx, true);
  else if (h == 2 || h == 3 || h == 4)
    snapEdge(R, tx, true);
  else {
    L = FDesigner->SnapValue(L);
    R = FDesigner->SnapValue(R);
  }
  if (topSide)
    snapEdge(T, ty, false);
  else if (h == 4 || h == 5 || h == 6)
    snapEdge(B, ty, false);
  else {
    T = FDesigner->SnapValue(T);
    B = FDesigner->SnapValue(B);
  }
  // Clamping and snapping may have brought the edges closer than the minimum again, so the size is
  // limited once more, this time from the left and top.
  S->SetBounds(L, T, std::max(R - L, kDesignMinControlSide), std::max(B - T, kDesignMinControlSide));
  FChangedDuringDrag = true;
  UpdateChrome();
  ShowGuides();
}

void TFrameDesigner::EndDrag() {
  if (!IsDragging()) return;
  // Kept in a local because FDragKind is reset before the final steps, which still depend on it.
  const TDesignDragKind kind = FDragKind;
  TLayout* s = FDesigner ? FDesigner->Surface() : nullptr;
  if (kind == TDesignDragKind::ddkMarquee && s && FMarquee && FMarquee->Visible()) {
    if (FChangedDuringDrag) {
      // The marquee is chrome on the canvas, so the surface position is subtracted to get the
      // rectangle in surface coordinates.
      const QRectF r(FMarquee->Position()->X() - s->Position()->X(), FMarquee->Position()->Y() - s->Position()->Y(),
                     FMarquee->Width(), FMarquee->Height());
      FDesigner->SelectControlsInRect(r, FMarqueeAdditive);
      FShowFormGrips = false;
      // Selecting by marquee reports a selection change; it does not count as an edit of the form.
      Fire(OnSelectionChanged);
    } else if (!FMarqueeAdditive) {
      // A click on an empty spot, without a real drag, shows the form grips.
      FDesigner->ClearSelection();
      FShowFormGrips = true;
      Fire(OnSelectionChanged);
    }
    FMarquee->SetVisible(false);
  }
  FDragKind = TDesignDragKind::ddkNone;
  FMoveOrigins.clear();
  FFormChildSnaps.clear();
  ClearGuides();
  // For a marquee the flag means it was dragged far enough, not that the form changed, so it must
  // not lead to EndEdit.
  const bool changed = FChangedDuringDrag && kind != TDesignDragKind::ddkMarquee;
  FChangedDuringDrag = false;
  if (changed) {
    EndEdit();
    SyncViewportFromSurface();
  } else {
    FBeforeEditForDrag = false;
  }
  UpdateChrome();
}

// ---- palette drops ----

QString TFrameDesigner::DragClassName(TObject* ASource) {
  // Items come first because they fall back to their text when the tag is blank, which the general
  // control branch below does not. A list box stands for its selected item; an empty result means
  // no class.
  if (auto* item = dynamic_cast<TListBoxItem*>(ASource)) {
    const QString tag = item->TagString().trimmed();
    return tag.isEmpty() ? item->Text().trimmed() : tag;
  }
  if (auto* list = dynamic_cast<TListBox*>(ASource)) {
    if (TListBoxItem* item = list->Selected()) return DragClassName(item);
    return QString();
  }
  if (auto* c = dynamic_cast<TControl*>(ASource)) return c->TagString().trimmed();
  return QString();
}

// Returns the control that would receive a drop, or null to refuse it. DesignDragOver and
// DesignDragDrop both rely on it, so the highlight and the drop agree.
TControl* TFrameDesigner::DropContainerAt(TObject* Sender, QPointF APoint) const {
  if (!FDesigner || !FDesigner->Surface()) return nullptr;
  TLayout* s = FDesigner->Surface();
  QPointF p = APoint;
  // The sender decides the coordinates: canvas points are shifted by the surface position, points
  // of other controls are converted, and the rest count as surface points.
  if (Sender == FLytCanvas)
    p -= QPointF(s->Position()->X(), s->Position()->Y());
  else if (dynamic_cast<TControl*>(Sender))
    p = ToSurfacePoint(Sender, APoint);
  if (p.x() < 0 || p.y() < 0 || p.x() > s->Width() || p.y() > s->Height()) return nullptr;
  TControl* c = FDesigner->FindControlAt(s, p);
  // An empty spot or chrome drops onto the form itself.
  if (!c || c == s || IsChromeControl(c)) return s;
  // A control that cannot hold children refuses the drop; its parent is not tried instead.
  return FDesigner->CanParent(c, FCatalog) ? c : nullptr;
}

bool TFrameDesigner::CanDropAt(TObject* Sender, QPointF APoint) { return DropContainerAt(Sender, APoint) != nullptr; }

void TFrameDesigner::DesignDragOver(TObject* Sender, TObject* AData, TPointF APoint, bool& AAccept) {
  AAccept = false;
  if (!FDesigner || !FDesigner->Surface() || IsDragging()) {
    HideDropHighlight();
    return;
  }
  QString cls = DragClassName(AData);
  // The dragged object's own class comes first; a class picked earlier in the palette fills in
  // when it has none.
  if (cls.isEmpty()) cls = FPendingClass;
  if (cls.isEmpty()) {
    HideDropHighlight();
    return;
  }
  TControl* container = DropContainerAt(Sender, QPointF(APoint.X, APoint.Y));
  AAccept = container != nullptr;
  ShowDropHighlight(container);
}

void TFrameDesigner::ShowDropHighlight(TControl* AContainer) {
  if (!AContainer) {
    HideDropHighlight();
    return;
  }
  if (!FDropHighlight) {
    FDropHighlight = NewChrome();
    FDropHighlight->Fill()->SetKind(TBrushKind::Solid);
    FDropHighlight->Fill()->SetColor(kDesignDropHighlightFill);
    FDropHighlight->Stroke()->SetKind(TBrushKind::Solid);
    FDropHighlight->Stroke()->SetColor(kDesignDropHighlightStroke);
    FDropHighlight->Stroke()->SetThickness(2);
  }
  // The highlight is a child of the canvas, so the container's box is needed in canvas
  // coordinates, at least 1 by 1.
  const QRectF box = CanvasBoxOf(AContainer);
  FDropHighlight->SetBounds(float(box.left()), float(box.top()), std::max(float(box.width()), 1.f),
                            std::max(float(box.height()), 1.f));
  FDropHighlight->SetVisible(true);
  FDropHighlight->BringToFront();
}

void TFrameDesigner::HideDropHighlight() {
  if (FDropHighlight) FDropHighlight->SetVisible(false);
}

void TFrameDesigner::DesignDragDrop(TObject* Sender, TObject* AData, TPointF APoint) {
  HideDropHighlight();
  if (!FDesigner || !FDesigner->Surface() || IsDragging()) return;
  QString cls = DragClassName(AData);
  if (cls.isEmpty()) cls = FPendingClass;
  if (cls.isEmpty()) return;
  const QPointF pt(APoint.X, APoint.Y);
  // Acceptance is tested again, since a drop need not follow a drag-over at the same point.
  if (!CanDropAt(Sender, pt)) return;
  // A drop is carried out as a click with a pending class: SurfaceClick sees the class set here,
  // places the control and fires the edit events.
  SetPendingClass(cls);
  TLayout* s = FDesigner->Surface();
  QPointF p = pt;
  if (Sender == FLytCanvas)
    p -= QPointF(s->Position()->X(), s->Position()->Y());
  else if (dynamic_cast<TControl*>(Sender))
    p = ToSurfacePoint(Sender, pt);
  SurfaceClick(p, TShiftState());
}
