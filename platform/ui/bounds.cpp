#include "platform/ui/bounds.h"

void TPosition::SetX(float v) { SetPoint(v, FY); }
void TPosition::SetY(float v) { SetPoint(FX, v); }

void TPosition::SetPoint(float x, float y) {
  if (x == FX && y == FY) return;
  FX = x;
  FY = y;
  if (OnChange) OnChange();
}

void TPosition::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPosition*>(source)) {
    SetPoint(p->FX, p->FY);
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TPosition, TPersistent)
  .Property("X", &TPosition::X, &TPosition::SetX).Published().Default(0)
  .Property("Y", &TPosition::Y, &TPosition::SetY).Published().Default(0)
QV_END_CLASS

void TBounds::Set(float& field, float v) {
  if (field == v) return;
  field = v;
  if (OnChange) OnChange();
}

void TBounds::SetAll(float l, float t, float r, float b) {
  if (l == FLeft && t == FTop && r == FRight && b == FBottom) return;
  FLeft = l;
  FTop = t;
  FRight = r;
  FBottom = b;
  if (OnChange) OnChange();
}

void TBounds::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBounds*>(source)) {
    SetAll(b->FLeft, b->FTop, b->FRight, b->FBottom);
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TBounds, TPersistent)
  .Property("Left", &TBounds::Left, &TBounds::SetLeft).Published().Default(0)
  .Property("Top", &TBounds::Top, &TBounds::SetTop).Published().Default(0)
  .Property("Right", &TBounds::Right, &TBounds::SetRight).Published().Default(0)
  .Property("Bottom", &TBounds::Bottom, &TBounds::SetBottom).Published().Default(0)
QV_END_CLASS
