// Nested persistents of a control: its position (X, Y) and its margins or padding
// (Left, Top, Right, Bottom). Each tells its control when it changes.
#pragma once

#include "platform/component/component.h"

#include <functional>

class TPosition : public TPersistent {
  QV_OBJECT(TPosition)
  TPosition() = default;
  float X() const { return FX; }
  float Y() const { return FY; }
  void SetX(float v);
  void SetY(float v);
  void SetPoint(float x, float y);
  void Assign(const TPersistent* source) override;

  std::function<void()> OnChange;

private:
  float FX = 0, FY = 0;
};

// A position whose defaults are other than (0, 0): a control's scale (1, 1) and its rotation
// centre (0.5, 0.5); form text leaves out the values equal to them.
class TScalePoint : public TPosition {
  QV_OBJECT(TScalePoint)
  TScalePoint() { SetPoint(1, 1); }
};

class TCenterPoint : public TPosition {
  QV_OBJECT(TCenterPoint)
  TCenterPoint() { SetPoint(0.5f, 0.5f); }
};

class TBounds : public TPersistent {
  QV_OBJECT(TBounds)
  TBounds() = default;
  float Left() const { return FLeft; }
  float Top() const { return FTop; }
  float Right() const { return FRight; }
  float Bottom() const { return FBottom; }
  void SetLeft(float v) { Set(FLeft, v); }
  void SetTop(float v) { Set(FTop, v); }
  void SetRight(float v) { Set(FRight, v); }
  void SetBottom(float v) { Set(FBottom, v); }
  void SetAll(float l, float t, float r, float b);
  bool IsEmpty() const { return FLeft == 0 && FTop == 0 && FRight == 0 && FBottom == 0; }
  void Assign(const TPersistent* source) override;

  std::function<void()> OnChange;

private:
  void Set(float& field, float v);
  float FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

// The size of a control as stored in form text: Width, Height and PlatformDefault (the size the
// class gives when none is set; a stored size clears it).
class TControlSize : public TPersistent {
  QV_OBJECT(TControlSize)
  TControlSize() = default;
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  void SetWidth(float v);
  void SetHeight(float v);
  void SetSize(float w, float h);
  bool PlatformDefault() const { return FPlatformDefault; }
  void SetPlatformDefault(bool v) { FPlatformDefault = v; }
  void Assign(const TPersistent* source) override;

  std::function<void()> OnChange;

private:
  float FWidth = 0, FHeight = 0;
  bool FPlatformDefault = true;
};
