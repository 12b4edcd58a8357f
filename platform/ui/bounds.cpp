/*
 * Implements the small value objects nested in a control that report their own changes. Coordinate
 * and size edits go through one writer per kind of edit, which compares, stores and then calls
 * OnChange, so setting equal values stays silent. Assign uses the same writers, so copying several
 * values is reported at most once. The property tables state the defaults that form text may leave
 * out, so they have to agree with the values a new object starts with.
 */
#include "platform/ui/bounds.h"

#include <algorithm>

void TPosition::SetX(float v) { SetPoint(v, FY); }
void TPosition::SetY(float v) { SetPoint(FX, v); }

void TPosition::SetPoint(float x, float y) {
  if (x == FX && y == FY) return;
  FX = x;
  FY = y;
  // Both coordinates are stored before the call, so a handler sees the finished point: going from
  // (0, 0) to (5, 7) is one call, not two.
  if (OnChange) OnChange();
}

void TPosition::Assign(const TPersistent* source) {
  // The derived scale and centre points match here as well; another class, or null, goes to the
  // inherited Assign.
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

QV_CLASS(TScalePoint, TPosition)
  .Property("X", &TScalePoint::X, &TScalePoint::SetX).Published().Default(1.0)
  .Property("Y", &TScalePoint::Y, &TScalePoint::SetY).Published().Default(1.0)
QV_END_CLASS

QV_CLASS(TCenterPoint, TPosition)
  .Property("X", &TCenterPoint::X, &TCenterPoint::SetX).Published().Default(0.5)
  .Property("Y", &TCenterPoint::Y, &TCenterPoint::SetY).Published().Default(0.5)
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

void TControlSize::SetWidth(float v) { SetSize(v, FHeight); }
void TControlSize::SetHeight(float v) { SetSize(FWidth, v); }

void TControlSize::SetSize(float w, float h) {
  // Clamping comes before the comparison: (-5, 20) on a size of 0 by 20 is no change and leaves
  // PlatformDefault alone.
  w = std::max(0.0f, w);
  h = std::max(0.0f, h);
  if (w == FWidth && h == FHeight) return;
  FWidth = w;
  FHeight = h;
  FPlatformDefault = false;
  if (OnChange) OnChange();
}

void TControlSize::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TControlSize*>(source)) {
    SetSize(s->FWidth, s->FHeight);
    // Copied after SetSize, which clears the flag when the size differs; in the other order a true
    // flag from the source would be lost.
    FPlatformDefault = s->FPlatformDefault;
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TControlSize, TPersistent)
  // Sizes are never negative: a default of -1 writes every size, 0 included, so that reading
  // never falls back to the class's own size.
  .Property("Width", &TControlSize::Width, &TControlSize::SetWidth).Published().Default(-1.0)
  .Property("Height", &TControlSize::Height, &TControlSize::SetHeight).Published().Default(-1.0)
  .Property("PlatformDefault", &TControlSize::PlatformDefault, &TControlSize::SetPlatformDefault).Published().Default(true)
QV_END_CLASS
