// TControl: a visual component that owns one QWidget peer. The control keeps the truth
// (float position and size, visibility, enabled state, alignment, opacity, scale) and pushes
// it to the peer; the peer forwards paint, mouse, key, focus and resize events to the
// control's virtual methods, which fire the published events.
//
// Layout: children are placed by Align (three passes, see TAlignLayout), Margins, Padding
// and Anchors in child order; child order is also z-order. Layout runs at once, except
// inside BeginUpdate/EndUpdate brackets, where the last EndUpdate lays out once.
//
// Geometry of the peer: with ClipChildren false (the default) the peer grows over the
// extents of the children and of the effects, so they show and take clicks outside the
// control's own rectangle; the peer then sits at ExtentRect's top-left and painting and
// mouse positions are offset back into the control's coordinates. Scale maps the control
// and its children around RotationCenter; rotation turns only the control's own painting.
//
// Mouse: a control with HitTest false never takes the mouse (its children do); a press on
// its free area, and on the grown area outside any control's own bounds, goes on to the
// next control under the point (earlier siblings, then parents) by a float hit test.
#pragma once

#include "platform/ui/bounds.h"
#include "platform/ui/fmxobject.h"
#include "platform/ui/uitypes.h"

#include <QRectF>
#include <QTransform>

class QEvent;
class QObject;
class QPainter;
class QWidget;
class TControlPeer;
class TForm;

class TControl : public TFmxObject {
  QV_OBJECT(TControl)
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;

  // The Qt widget showing this control (owned by the control).
  QWidget* Peer() const;

  // ---- geometry ----
  TPosition* Position() const { return FPosition; }
  void SetPosition(TPosition* value) { FPosition->Assign(value); }
  TControlSize* Size() const { return FSize; }
  void SetSize(TControlSize* value) { FSize->Assign(value); }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float v) { SetBounds(FPosition->X(), FPosition->Y(), v, FHeight); }
  void SetHeight(float v) { SetBounds(FPosition->X(), FPosition->Y(), FWidth, v); }
  // Sets position and size at once; negative sizes become 0.
  virtual void SetBounds(float x, float y, float w, float h);
  QRectF BoundsRect() const { return QRectF(FPosition->X(), FPosition->Y(), FWidth, FHeight); }
  QRectF LocalRect() const { return QRectF(0, 0, FWidth, FHeight); }
  // The size a class gives its controls when none is set (PlatformDefault).
  virtual QSizeF DefaultSize() const { return QSizeF(0, 0); }

  // Own coordinates <-> the parent's, the form's (absolute) and the screen's.
  QPointF LocalToParent(QPointF p) const;
  QPointF ParentToLocal(QPointF p) const;
  QPointF LocalToAbsolute(QPointF p) const;
  QPointF AbsoluteToLocal(QPointF p) const;
  QPointF LocalToScreen(QPointF p) const;
  QPointF ScreenToLocal(QPointF p) const;
  // The control's rectangle in the form's coordinates.
  QRectF AbsoluteRect() const;
  // The product of the scales from the form down to this control.
  QPointF AbsoluteScale() const;
  // The area the control and (unless clipped) its children and effects cover, in own
  // coordinates: the peer's rectangle.
  QRectF ExtentRect() const { return FExtent; }
  // True when the point (own coordinates) is inside the control (its own hit test).
  virtual bool PointInObject(QPointF local) const;
  // The top-most control under the point (own coordinates) that takes the mouse: this one,
  // one of its children, or null. `skip` and its children are left out.
  TControl* ObjectAtPoint(QPointF local, const TControl* skip = nullptr);

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  // States trigger animations name ("IsMouseOver=true").
  bool IsVisible() const { return FVisible; }
  bool IsMouseOver() const { return FIsMouseOver; }
  // True when this control and all its parent controls are visible.
  bool IsVisibleInTree() const;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // Enabled, and so are all parent controls.
  bool AbsoluteEnabled() const;
  // False: the control never takes the mouse; its children still do.
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool v) { FHitTest = v; }
  // A locked control stays where it is at design time (design-time marks are left off).
  bool Locked() const { return FLocked; }
  void SetLocked(bool v);
  bool ClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool v);

  // ---- painting ----
  float Opacity() const { return FOpacity; }
  void SetOpacity(float v);
  // Opacity multiplied down from the form.
  float AbsoluteOpacity() const;
  // Scale, RotationCenter, Margins and Padding are made when first asked for (most controls
  // keep the defaults).
  TPosition* Scale() const;
  void SetScale(TPosition* v) { Scale()->Assign(v); }
  float RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(float v);
  // The point scaling and rotation keep in place, as fractions of the size (0.5, 0.5).
  TPosition* RotationCenter() const;
  void SetRotationCenter(TPosition* v) { RotationCenter()->Assign(v); }
  // The room the control and its effects paint (shadows), in own coordinates.
  virtual QRectF EffectsRect() const;
  // An effect child changed: the extents and the painting follow.
  void EffectsChanged();
  // Paints the control through its enabled effects (the peer's paint event calls it).
  void PaintWithEffects(QPainter& painter);
  // Renders the control and its children into an image of its size.
  QImage MakeScreenshot();
  // True while controls paint into another canvas than their own (a screenshot being taken).
  static bool PaintingElsewhere();

  // ---- layout ----
  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout v);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors v);
  TBounds* Margins() const;
  void SetMargins(TBounds* v) { Margins()->Assign(v); }
  TBounds* Padding() const;
  void SetPadding(TBounds* v) { Padding()->Assign(v); }

  // Update brackets, recursive into the children; a child added meanwhile joins. No layout
  // or painting happens inside; the last EndUpdate lays out once. Never goes below 0.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  bool IsUpdating() const { return FUpdating > 0; }
  // Places the aligned children again (on resize, child and order changes).
  void Realign();
  // How many layout passes ran (for tests and benchmarks).
  int RealignCount() const { return FRealignCount; }

  // ---- tree ----
  // Inserts a child at a place of the child order.
  void InsertObject(int index, TFmxObject* child);
  // The control that is the parent, or null when the parent is none or not a control.
  TControl* ParentControl() const { return AsControl(Parent()); }
  // The object as a control, or null when it is none.
  static TControl* AsControl(TFmxObject* o) { return o && o->IsControl() ? static_cast<TControl*>(o) : nullptr; }
  // The form this control is on (itself for a form), or null.
  TForm* ParentForm() const;
  int ControlsCount() const;
  TControl* Controls(int index) const;
  // The children that are controls, in child order (kept, not searched each time).
  const QList<TControl*>& ChildControls() const;

  // ---- focus, keys, cursor, hints ----
  virtual void Repaint();
  void SetFocus();
  bool IsFocused() const;
  bool CanFocus() const { return FCanFocus; }
  void SetCanFocus(bool v);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }
  // Order among the siblings when Tab moves the focus; -1 (the default) is the child order.
  qint32 TabOrder() const { return FTabOrder; }
  void SetTabOrder(qint32 v) { FTabOrder = v; }
  // True when the control can take the focus now (focusable, visible and enabled in the tree).
  bool CanFocusNow() const;
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor v);
  QString Hint() const { return FHint; }
  void SetHint(const QString& v);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v);
  TComponent* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TComponent* v);
  // dmAutomatic: a left press that moves further than the platform's drag distance starts the
  // internal drag of this control, its screenshot under the pointer (no OnClick follows).
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode v);
  // Runs the internal drag of this control now, as dmAutomatic starts it; returns when it has
  // ended. A press that is down ends with it (no OnClick, no MouseUp).
  void BeginAutoDrag();
  // True while the pointer of a drag is over this control (between OnDragEnter and
  // OnDragLeave).
  bool IsDragOver() const { return FIsDragOver; }

  // ---- tags and style ----
  QString TagString() const { return FTagString; }
  void SetTagString(const QString& v) { FTagString = v; }
  double TagFloat() const { return FTagFloat; }
  void SetTagFloat(double v) { FTagFloat = v; }
  TObject* TagObject() const { return FTagObject; }
  void SetTagObject(TObject* v) { FTagObject = v; }
  QString StyleName() const { return FStyleName; }
  void SetStyleName(const QString& v) { FStyleName = v; }

  // Simulates a click: fires OnClick when enabled.
  virtual void Click();
  // Lays out the children once loading has finished.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation operation) override;

  TNotifyEvent OnClick, OnDblClick, OnResize, OnResized, OnEnter, OnExit, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TKeyEvent OnKeyDown, OnKeyUp;
  TTapEvent OnTap;
  TGestureEvent OnGesture;
  TPaintEvent OnPaint;
  TDragEnterEvent OnDragEnter;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TNotifyEvent OnDragLeave, OnDragEnd;

  // Called by the peer (and by tests that drive a control directly). Paint gets a painter
  // in the control's own coordinates with the absolute opacity set.
  virtual void Paint(QPainter& painter);
  virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseMove(TShiftState shift, float x, float y);
  // A wheel turn (120 units a notch; Shift turns it horizontal); true when handled.
  virtual bool MouseWheel(TShiftState shift, qint32 delta);
  virtual void DblClick();
  virtual void KeyDown(quint16& key, QChar& keyChar, TShiftState shift);
  virtual void KeyUp(quint16& key, QChar& keyChar, TShiftState shift);
  // A key the focused control left: default buttons, cancel buttons, shortcuts. Zeroing the
  // key stops its way over the form.
  virtual void DialogKey(quint16& key, TShiftState shift);
  virtual void Tap(TPointF point);
  virtual void Gesture(const TGestureEventInfo& info, bool& handled);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  // The pointer of a drag came over the control, or left it (or the drag ended over it).
  virtual void DragEnter(TObject* data, TPointF point);
  virtual void DragLeave();
  // The press that is down became a drag, whose end took its release: no MouseUp follows.
  // Controls that keep their own press state (a button's down look, a thumb being dragged)
  // drop it here; the base forgets the press, so no OnClick follows either.
  virtual void PressTakenByDrag();
  virtual void Resize();

protected:
  // For descendants that need another kind of peer (a top-level window, a native edit...):
  // the widget is taken over by the control.
  TControl(TComponent* AOwner, TControlPeer* peer);
  // The area children are aligned in (the client area minus Padding), in own coordinates.
  virtual QRectF AlignArea() const;
  // Runs after each layout pass (the layout's own hooks: auto size, content bounds).
  virtual void DoRealigned() {}
  // The peer's geometry changed from outside (a window the user resized or moved).
  void PeerGeometryChanged(const QRect& geometry);
  // A parent that asks for it hears of each change of a plain (not aligned) child's bounds or
  // visibility that its own layout did not make (aligned children realign the parent anyway).
  void SetNotifyChildBounds(bool v) { FNotifyChildBounds = v; }
  virtual void ChildBoundsChanged(TControl* /*child*/) {}
  // True for peers that draw themselves (native editors): opacity goes to an effect there.
  virtual bool IsNativePeer() const { return false; }
  // Scale or opacity from above changed: native peers adjust fonts or effects.
  virtual void AbsoluteChanged();

  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void ChildrenOrderChanged() override;
  void ParentChanged() override;
  // Shows or hides the peer as Visible and the place in the tree say.
  virtual void UpdatePeerVisibility();
  TControlPeer* ControlPeer() const { return FPeer; }
  // The transform from own coordinates to the peer's pixels, and back.
  QTransform ToPeer() const;
  // Recomputes the extents and places the peer (and the children when they moved in it).
  void UpdatePeerGeometry();

  friend class TControlPeer;
  friend class TAutoDragFilter;

private:
  void Init();
  // True when an owner up the owner chain is being destroyed: it frees this control anyway.
  bool FreedWithOwner() const;
  // Before this control is freed: frees the descendants their owners free anyway (not its own
  // parts), deepest and last first, each while its parent is still whole.
  void FreeOwnedDescendants();
  // Takes the peer out of view and focus as Qt's reparenting would, leaving it where it is.
  void LeavePeerInPlace();
  void PlacePeer();
  // Places the children's peers in ours again (deep: the whole subtree, after a scale change).
  void PlaceChildPeers(bool deep = false);
  void ChildExtentChanged(TControl* child);
  // The extents in the parent's coordinates.
  QRectF ExtentInParent() const;
  // Takes new extents: places the peer, the children's peers when the origin moved, and tells
  // the parent.
  void SetExtent(const QRectF& e);
  void RestackChildren();
  void ParentRealign();
  // The layout pass after this control's own size changed (no one asked for a new one).
  void RealignSized();
  // A child changed in a way the last layout pass did not see: the next one runs in full.
  void ParentLayoutChanged();
  // Tells a parent that asked (SetNotifyChildBounds) that this control's bounds changed.
  void NotifyParentBounds();
  void DoRealign();
  // The three align passes over the visible children in `area`.
  void LayoutChildren(const QRectF& area);
  void RecordAnchorRules();
  void ApplyAnchors(TControl* c, float w, float h);
  void PlaceChild(TControl* c, float x, float y, float w, float h);
  void OpacityChanged();
  // The automatic drag's watch over the peer's mouse events: true when the event started a
  // drag (it is taken).
  bool AutoDragEvent(QEvent* e);

  TControlPeer* FPeer = nullptr;
  mutable QList<TControl*> FChildControls;
  mutable bool FChildControlsDirty = false;
  int FEffectCount = 0;
  TPosition* FPosition = nullptr;
  TControlSize* FSize = nullptr;
  mutable TBounds* FMargins = nullptr;
  mutable TBounds* FPadding = nullptr;
  mutable TPosition* FScale = nullptr;
  mutable TPosition* FRotationCenter = nullptr;
  // The values of the parts above, their defaults while they are not made.
  float ScaleX() const { return FScale ? FScale->X() : 1.0f; }
  float ScaleY() const { return FScale ? FScale->Y() : 1.0f; }
  float CenterX() const { return FRotationCenter ? FRotationCenter->X() : 0.5f; }
  float CenterY() const { return FRotationCenter ? FRotationCenter->Y() : 0.5f; }
  const TBounds& MarginsOrNone() const;
  QRectF FExtent;
  QRectF FCovered;  // what this control's extents added to its parent's when last measured
  float FWidth = 0, FHeight = 0;
  float FOpacity = 1;
  float FRotationAngle = 0;
  bool FVisible = true, FEnabled = true, FHitTest = true, FClipChildren = false, FLocked = false;
  bool FCanFocus = false, FTabStop = true, FShowHint = false;
  bool FPressed = false, FIsMouseOver = false, FIsDragOver = false;
  bool FAligning = false;
  bool FPlacing = false;     // set while the parent's layout places this control
  bool FSettingPeer = false;
  bool FNeedRealign = false;
  bool FFreeing = false;     // on the way to being freed: the peer is deleted in place
  bool FNeedExtent = false;  // a child's extent changed inside an update bracket
  bool FNotifyChildBounds = false;
  // What the last full layout pass saw: a pass after a resize that changes nothing the
  // children's places depend on leaves them where they are.
  bool FLayoutDirty = true;
  bool FLayoutUsesWidth = false, FLayoutUsesHeight = false;
  QRectF FLayoutArea;
  float FLayoutWidth = 0, FLayoutHeight = 0;
  int FUpdating = 0;
  int FRealignCount = 0;
  qint32 FTabOrder = -1;
  TCursor FCursor = crDefault;
  TDragMode FDragMode = dmManual;
  // With dmAutomatic: watches the peer's presses and moves; where the left press went down
  // (screen), and whether it may still become a drag.
  QObject* FAutoDrag = nullptr;
  QPointF FPressGlobal;
  bool FAutoDragArmed = false;
  TAlignLayout FAlign = TAlignLayout::None;
  TAnchors FAnchors{akLeft, akTop};
  // The distances anchors keep: to the parent's right and bottom, and the centre's share
  // of the parent for a side anchored on neither end; the rectangle Scale grows from.
  float FAnchorRight = 0, FAnchorBottom = 0, FAnchorCenterX = 0, FAnchorCenterY = 0;
  QRectF FScaleOrigin;
  QSizeF FScaleParent;
  QString FHint, FTagString, FStyleName;
  double FTagFloat = 0;
  TObject* FTagObject = nullptr;
  TComponent* FPopupMenu = nullptr;
};
