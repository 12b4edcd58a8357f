// TControl: a visual component that owns one QWidget peer. The control keeps the truth
// (float position and size, visibility, enabled state, alignment) and pushes it to the peer;
// the peer forwards paint, mouse, key, focus and resize events to the control's virtual
// methods, which fire the published events. Children are laid out by Align, Margins and
// Padding in child order; child order is also z-order.
#pragma once

#include "platform/ui/bounds.h"
#include "platform/ui/fmxobject.h"
#include "platform/ui/uitypes.h"

#include <QRectF>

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

  TPosition* Position() const { return FPosition; }
  void SetPosition(TPosition* value) { FPosition->Assign(value); }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float v) { SetBounds(FPosition->X(), FPosition->Y(), v, FHeight); }
  void SetHeight(float v) { SetBounds(FPosition->X(), FPosition->Y(), FWidth, v); }
  // Sets position and size at once; negative sizes become 0.
  virtual void SetBounds(float x, float y, float w, float h);
  QRectF BoundsRect() const { return QRectF(FPosition->X(), FPosition->Y(), FWidth, FHeight); }

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // False lets mouse input go through the control to what lies under it.
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool v);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float v);

  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout v);
  TBounds* Margins() const { return FMargins; }
  void SetMargins(TBounds* v) { FMargins->Assign(v); }
  TBounds* Padding() const { return FPadding; }
  void SetPadding(TBounds* v) { FPadding->Assign(v); }

  // The control that is the parent, or null when the parent is none or not a control.
  TControl* ParentControl() const;
  // The form this control is on (itself for a form), or null.
  TForm* ParentForm() const;

  // Places the aligned children again (called on resize, child and order changes).
  void Realign();
  void Repaint();
  void SetFocus();
  bool IsFocused() const;

  // Simulates a click: fires OnClick when enabled.
  virtual void Click();
  // Lays out the children once loading has finished.
  void Loaded() override;

  TNotifyEvent OnClick, OnDblClick, OnResize, OnEnter, OnExit, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown, OnKeyUp;

  // Called by the peer (and by tests that drive a control directly).
  virtual void Paint(QPainter& painter);
  virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
  virtual void MouseMove(TShiftState shift, float x, float y);
  virtual void DblClick();
  virtual void KeyDown(quint16& key, QChar& keyChar, TShiftState shift);
  virtual void KeyUp(quint16& key, QChar& keyChar, TShiftState shift);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void Resize();

protected:
  // For descendants that need another kind of peer (a top-level window, a native edit...):
  // the widget is taken over by the control.
  TControl(TComponent* AOwner, TControlPeer* peer);
  // The area children are aligned in (the client area minus Padding), in own coordinates.
  virtual QRectF AlignArea() const;
  // The peer's geometry changed from outside (a window the user resized or moved).
  void PeerGeometryChanged(const QRect& geometry);

  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void ChildrenOrderChanged() override;
  void ParentChanged() override;
  // Shows or hides the peer as Visible and the place in the tree say.
  virtual void UpdatePeerVisibility();
  TControlPeer* ControlPeer() const { return FPeer; }

  friend class TControlPeer;

private:
  void Init();
  void UpdatePeerGeometry();
  void RestackChildren();
  void ParentRealign();

  TControlPeer* FPeer = nullptr;
  TPosition* FPosition = nullptr;
  TBounds* FMargins = nullptr;
  TBounds* FPadding = nullptr;
  float FWidth = 0, FHeight = 0;
  float FOpacity = 1;
  bool FVisible = true, FEnabled = true, FHitTest = true;
  bool FPressed = false;
  bool FAligning = false;
  bool FSettingPeer = false;
  TAlignLayout FAlign = TAlignLayout::None;
};
