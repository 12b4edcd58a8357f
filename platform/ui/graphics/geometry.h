// Float geometry of the UI: points, sizes and rectangles (Left, Top, Right, Bottom), with
// the conversions to Qt's float types. Registered as records, so scripts and events see them
// by name.
#pragma once

#include "platform/typeinfo/builder.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

// A plain value whose coordinates start at zero. Equality compares the floats exactly, so results
// of different calculations may differ in the last bits and compare unequal.
struct TPointF {
  float X = 0, Y = 0;
  TPointF() = default;
  TPointF(float x, float y) : X(x), Y(y) {}
  QPointF ToQt() const { return QPointF(X, Y); }
  static TPointF FromQt(const QPointF& p) { return TPointF(float(p.x()), float(p.y())); }
  TPointF operator+(const TPointF& o) const { return TPointF(X + o.X, Y + o.Y); }
  TPointF operator-(const TPointF& o) const { return TPointF(X - o.X, Y - o.Y); }
  friend bool operator==(const TPointF& a, const TPointF& b) { return a.X == b.X && a.Y == b.Y; }
};
QV_DECLARE_RECORD(TPointF)

struct TSizeF {
  float Width = 0, Height = 0;
  TSizeF() = default;
  TSizeF(float w, float h) : Width(w), Height(h) {}
  QSizeF ToQt() const { return QSizeF(Width, Height); }
  friend bool operator==(const TSizeF& a, const TSizeF& b) { return a.Width == b.Width && a.Height == b.Height; }
};
QV_DECLARE_RECORD(TSizeF)

struct TRectF {
  // The edges are stored and the size is derived from them, so changing Left alone changes the
  // width and leaves Right where it is.
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRectF() = default;
  TRectF(float l, float t, float r, float b) : Left(l), Top(t), Right(r), Bottom(b) {}
  // Takes a size after the corner, unlike the constructor with four floats, whose last two
  // arguments are the right and bottom edges.
  TRectF(const TPointF& topLeft, float w, float h) : Left(topLeft.X), Top(topLeft.Y), Right(topLeft.X + w), Bottom(topLeft.Y + h) {}
  static TRectF FromSize(float x, float y, float w, float h) { return TRectF(x, y, x + w, y + h); }
  // Negative when the edges are swapped; Normalized puts them in order first.
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  TPointF TopLeft() const { return TPointF(Left, Top); }
  TPointF BottomRight() const { return TPointF(Right, Bottom); }
  TPointF CenterPoint() const { return TPointF((Left + Right) / 2, (Top + Bottom) / 2); }
  TSizeF Size() const { return TSizeF(Width(), Height()); }
  // Swapped edges count as empty, just like a zero width or height.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Half-open: the right and bottom edges are outside.
  bool Contains(const TPointF& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  // The comparisons are strict, so rectangles that only share an edge do not intersect: 0..10 and
  // 10..20 fail at 10 < 10.
  bool IntersectsWith(const TRectF& o) const { return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom; }
  void Offset(float dx, float dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
  // Each side moves by the full amount, so the width grows by 2 * dx: 10..20 inflated by 3 becomes
  // 7..23. Negative values shrink the rectangle and can swap its edges.
  void Inflate(float dx, float dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
  // The same rectangle with Left <= Right and Top <= Bottom.
  TRectF Normalized() const {
    return TRectF(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom));
  }
  // The smallest rectangle around both. An empty operand is ignored wherever it lies, so a union
  // can be accumulated from a default TRectF without pulling in the origin.
  TRectF United(const TRectF& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return TRectF(std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom));
  }
  QRectF ToQt() const { return QRectF(Left, Top, Width(), Height()); }
  // QRectF::right() is left plus width, without the off-by-one of the integer QRect, so the edges
  // carry over directly; only the precision drops from double to float.
  static TRectF FromQt(const QRectF& r) { return TRectF(float(r.left()), float(r.top()), float(r.right()), float(r.bottom())); }
  friend bool operator==(const TRectF& a, const TRectF& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
  }
};
QV_DECLARE_RECORD(TRectF)

// Fits `r` into `bounds` keeping its aspect ratio, centred; never enlarges when `noGrow`.
TRectF FitRect(const TRectF& r, const TRectF& bounds, bool noGrow = false);
