// Scroll boxes: children go into an internal Content control that moves under the viewport.
// The content's size is the bounds of its children (OnCalcContentBounds may change them),
// never less than the viewport; the wheel scrolls (Shift: horizontally) 40 units a notch.
// Two internal scroll bars stand at the right and bottom edges: with AutoHide they show only
// while needed and lie over the viewport; without, they stand beside it (the viewport is the
// box less their thickness).
#pragma once

#include "platform/ui/stdctrls.h"

// procedure(Sender; var ContentBounds: TRectF)
struct TOnCalcContentBoundsEvent : TEventOf<TObject*, TRectF&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TOnCalcContentBoundsEvent")); }
};

// A scroll bar: Value runs Min .. Max (the scroll range); the thumb's share of the track is
// ViewportSize / (Max - Min + ViewportSize). Dragging the thumb moves the value with it; a
// press on the track beside the thumb pages by ViewportSize towards the point.
class TScrollBar : public TRangeControl {
  QV_OBJECT(TScrollBar)
  explicit TScrollBar(TComponent* AOwner = nullptr);
  float ViewportSize() const { return FViewportSize; }
  void SetViewportSize(float v);
  float SmallChange() const { return FSmallChange; }
  void SetSmallChange(float v) { FSmallChange = v; }
  // The thumb in own coordinates.
  QRectF ThumbRect() const;
  // A bar beside its view (not over it) fills its strip, so nothing of the view shows there.
  bool OpaqueTrack() const { return FOpaqueTrack; }
  void SetOpaqueTrack(bool v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("scrollbarstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag lets the thumb go: later moves leave the value.
  void PressTakenByDrag() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;

  static constexpr float kMinThumb = 16;  // the thumb never gets shorter

private:
  float TrackLength() const;
  float ThumbLength() const;
  float FViewportSize = 0, FSmallChange = 0;
  bool FDragging = false, FOpaqueTrack = false;
  float FDragOffset = 0;  // from the thumb's start to the press, along the track
};

class TScrollContent : public TControl {
  QV_OBJECT(TScrollContent)
  explicit TScrollContent(TComponent* AOwner = nullptr) : TControl(AOwner) { SetNotifyChildBounds(true); }

protected:
  void DoRealigned() override;
  // A plain child that moves, resizes, shows or hides resizes the content too.
  void ChildBoundsChanged(TControl*) override { ChildrenChanged(); }
  // A child that comes or goes resizes the content (aligned or not).
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;

private:
  void ChildrenChanged();
};

class TCustomScrollBox : public TStyledControl {
  QV_OBJECT(TCustomScrollBox)
  explicit TCustomScrollBox(TComponent* AOwner = nullptr);
  TScrollContent* Content() const { return FContent; }
  // The point of the content shown at the viewport's top-left (clamped to the content).
  TPointF ViewportPosition() const { return FViewport; }
  void SetViewportPosition(const TPointF& p);
  TSizeF ContentSize() const { return TSizeF(FContent->Width(), FContent->Height()); }
  bool ShowScrollBars() const { return FShowScrollBars; }
  void SetShowScrollBars(bool v);
  // True: a bar shows only while the content reaches past the viewport on its axis; False:
  // the bars of the box's axes always show (with ShowScrollBars).
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool v);
  TScrollBar* VScrollBar() const { return FVBar; }
  TScrollBar* HScrollBar() const { return FHBar; }
  static constexpr float kScrollBarSize = 10;
  // The part of the box the content shows in: the box, less the bars that stand beside it
  // (AutoHide False); ViewportPosition runs 0 .. content size - viewport size.
  TSizeF ViewportSize() const { return TSizeF(ViewportWidth(), ViewportHeight()); }
  // Sizes the content to its children again.
  void RealignContent();
  void ScrollBy(float dx, float dy);
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void Paint(QPainter& painter) override;
  TOnCalcContentBoundsEvent OnCalcContentBounds;
  TNotifyEvent OnViewportPositionChange;

protected:
  void DoAddObject(TFmxObject* child) override;
  void Resize() override;
  void DoRealigned() override;
  virtual bool CanScrollHorizontally() const { return true; }
  virtual bool CanScrollVertically() const { return true; }
  virtual bool Framed() const { return false; }
  friend class TScrollContent;

private:
  void UpdateScrollBars();
  // True when the bar of that axis stands beside the viewport: AutoHide False, the box
  // scrolls on that axis and shows its bars (such a bar always shows).
  bool BarBesideRight() const { return !FAutoHide && FShowScrollBars && CanScrollVertically(); }
  bool BarBesideBottom() const { return !FAutoHide && FShowScrollBars && CanScrollHorizontally(); }
  float ViewportWidth() const;
  float ViewportHeight() const;
  static void BarChanged(void* self, TObject* sender);
  TScrollContent* FContent;
  TScrollBar* FVBar;
  TScrollBar* FHBar;
  TPointF FViewport;
  bool FShowScrollBars = true, FAutoHide = true, FSizing = false, FSyncingBars = false;
};

class TScrollBox : public TCustomScrollBox {
  QV_OBJECT(TScrollBox)
  explicit TScrollBox(TComponent* AOwner = nullptr) : TCustomScrollBox(AOwner) {}
};

class TVertScrollBox : public TCustomScrollBox {
  QV_OBJECT(TVertScrollBox)
  explicit TVertScrollBox(TComponent* AOwner = nullptr) : TCustomScrollBox(AOwner) {}

protected:
  bool CanScrollHorizontally() const override { return false; }
};

class THorzScrollBox : public TCustomScrollBox {
  QV_OBJECT(THorzScrollBox)
  explicit THorzScrollBox(TComponent* AOwner = nullptr) : TCustomScrollBox(AOwner) {}

protected:
  bool CanScrollVertically() const override { return false; }
};

class TFramedScrollBox : public TCustomScrollBox {
  QV_OBJECT(TFramedScrollBox)
  explicit TFramedScrollBox(TComponent* AOwner = nullptr) : TCustomScrollBox(AOwner) {}

protected:
  bool Framed() const override { return true; }
};

class TFramedVertScrollBox : public TVertScrollBox {
  QV_OBJECT(TFramedVertScrollBox)
  explicit TFramedVertScrollBox(TComponent* AOwner = nullptr) : TVertScrollBox(AOwner) {}

protected:
  bool Framed() const override { return true; }
};
