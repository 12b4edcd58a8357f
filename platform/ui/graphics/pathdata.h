// Path data: a figure of lines and curves, read from and written as SVG path text
// ("M 10 10 L 90 10 C ... Z": every command of SVG paths, absolute and relative, arcs
// included). Bad text raises EPathDataError naming the position and leaves the path as it was.
#pragma once

#include "platform/component/component.h"
#include "platform/ui/graphics/geometry.h"

#include <QPainterPath>
#include <functional>

QV_DECLARE_EXCEPTION(EPathDataError, Exception);

class TPathData : public TPersistent {
  QV_OBJECT(TPathData)
  TPathData() = default;

  // The SVG path text. Written back from the figure ("M x y L ... C ... Z"), so arcs and
  // relative commands come back as absolute curves.
  QString Data() const;
  void SetData(const QString& text);

  void MoveTo(const TPointF& p);
  void LineTo(const TPointF& p);
  void QuadCurveTo(const TPointF& control, const TPointF& end);
  void CurveTo(const TPointF& c1, const TPointF& c2, const TPointF& end);
  void ClosePath();
  void AddRectangle(const TRectF& r);
  void AddEllipse(const TRectF& r);
  void Clear();
  bool IsEmpty() const { return FElements.isEmpty(); }
  TPointF LastPoint() const;
  TRectF GetBounds() const;
  // Scales and moves the figure so its bounds fill `r`.
  void FitToRect(const TRectF& r);

  const QPainterPath& Path() const { return FPath; }
  void SetPath(const QPainterPath& p);
  void Assign(const TPersistent* source) override;

  std::function<void()> OnChanged;

private:
  struct Element {
    enum Kind { Move, Line, Curve, Close } K;
    QPointF P[3];  // Move/Line: P[0]; Curve: control 1, control 2, end
  };
  void Rebuild();
  void Changed() { if (OnChanged) OnChanged(); }
  QList<Element> FElements;
  QPainterPath FPath;
};


