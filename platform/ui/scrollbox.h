// Scroll boxes: children go into an internal Content control that moves under the viewport.
// The content's size is the bounds of its children (OnCalcContentBounds may change them),
// never less than the viewport; the wheel scrolls (Shift: horizontally) 40 units a notch.
#pragma once

#include "platform/ui/stdctrls.h"

// procedure(Sender; var ContentBounds: TRectF)
struct TOnCalcContentBoundsEvent : TEventOf<TObject*, TRectF&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TOnCalcContentBoundsEvent")); }
};

class TScrollContent : public TControl {
  QV_OBJECT(TScrollContent)
  explicit TScrollContent(TComponent* AOwner = nullptr) : TControl(AOwner) {}

protected:
  void DoRealigned() override;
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
  TScrollContent* FContent;
  TPointF FViewport;
  bool FShowScrollBars = true, FSizing = false;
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
