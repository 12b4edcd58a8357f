// Shapes: controls that paint a figure with a Fill brush and a Stroke brush (the stroke lies
// inside the bounds), a text, or whatever a paint box's handler draws.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/canvas.h"

#include <memory>

class TShape : public TControl {
  QV_OBJECT(TShape)
  explicit TShape(TComponent* AOwner = nullptr);
  ~TShape() override;

  TBrush* Fill() const { return FFill.get(); }
  void SetFill(TBrush* v) { FFill->Assign(v); }
  TStrokeBrush* Stroke() const { return FStroke.get(); }
  void SetStroke(TStrokeBrush* v) { FStroke->Assign(v); }
  QSizeF DefaultSize() const override { return QSizeF(50, 50); }

protected:
  // The rectangle the figure takes: the bounds less half the stroke on each side.
  QRectF ShapeRect() const;
  // The painter's fill and pen for the figure in `r`; a Resource brush paints with the brush
  // resource of its name (nothing when there is none).
  QBrush FillBrush(const QRectF& r) const;
  QPen StrokePen(const QRectF& r) const;

private:
  void BrushChanged();
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
};

class TRectangle : public TShape {
  QV_OBJECT(TRectangle)
  explicit TRectangle(TComponent* AOwner = nullptr) : TShape(AOwner) {}

  float XRadius() const { return FXRadius; }
  void SetXRadius(float v);
  float YRadius() const { return FYRadius; }
  void SetYRadius(float v);
  TCorners Corners() const { return FCorners; }
  void SetCorners(TCorners v);
  TCornerType CornerType() const { return FCornerType; }
  void SetCornerType(TCornerType v);
  TSides Sides() const { return FSides; }
  void SetSides(TSides v);
  void Paint(QPainter& painter) override;
  bool PointInObject(QPointF local) const override;

private:
  float FXRadius = 0, FYRadius = 0;
  TCorners FCorners = AllCorners();
  TCornerType FCornerType = TCornerType::Round;
  TSides FSides = AllSides();
};

// An ellipse filling the bounds.
class TEllipse : public TShape {
  QV_OBJECT(TEllipse)
  explicit TEllipse(TComponent* AOwner = nullptr) : TShape(AOwner) {}
  void Paint(QPainter& painter) override;
  bool PointInObject(QPointF local) const override;

protected:
  virtual QRectF EllipseRect() const { return ShapeRect(); }
};

// A circle: the largest one centred in the bounds.
class TCircle : public TEllipse {
  QV_OBJECT(TCircle)
  explicit TCircle(TComponent* AOwner = nullptr) : TEllipse(AOwner) {}

protected:
  QRectF EllipseRect() const override;
};

// A part of the ellipse from StartAngle through EndAngle (degrees, clockwise from 3 o'clock);
// the Fill paints the pie, the Stroke the arc.
class TArc : public TEllipse {
  QV_OBJECT(TArc)
  explicit TArc(TComponent* AOwner = nullptr) : TEllipse(AOwner) {}
  float StartAngle() const { return FStartAngle; }
  void SetStartAngle(float v);
  float EndAngle() const { return FEndAngle; }
  void SetEndAngle(float v);
  void Paint(QPainter& painter) override;

private:
  float FStartAngle = 0, FEndAngle = -90;
};

enum class TLineType { Diagonal, Top, Left, Bottom, Right };
QV_ENUM(TLineType, "Diagonal", "Top", "Left", "Bottom", "Right")

class TLine : public TShape {
  QV_OBJECT(TLine)
  explicit TLine(TComponent* AOwner = nullptr) : TShape(AOwner) {}
  TLineType LineType() const { return FLineType; }
  void SetLineType(TLineType v);
  void Paint(QPainter& painter) override;

private:
  TLineType FLineType = TLineType::Diagonal;
};

enum class TPathWrapMode { Original, Fit, Stretch, Tile };
QV_ENUM(TPathWrapMode, "Original", "Fit", "Stretch", "Tile")

// A figure from SVG path text, fitted into the bounds as WrapMode says.
class TPath : public TShape {
  QV_OBJECT(TPath)
  explicit TPath(TComponent* AOwner = nullptr);
  ~TPath() override;
  TPathData* Data() const { return FData.get(); }
  void SetData(TPathData* v) { FData->Assign(v); }
  TPathWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TPathWrapMode v);
  void Paint(QPainter& painter) override;
  // The figure as painted, in own coordinates.
  QPainterPath PaintedPath() const;

private:
  std::unique_ptr<TPathData> FData;
  TPathWrapMode FWrapMode = TPathWrapMode::Stretch;
};

enum TPrefixStyle { HidePrefix, NoPrefix, PrefixStyleDefault };

// Text drawn with TextSettings in the bounds (centred both ways by default). AutoSize makes
// the bounds follow the text.
class TText : public TControl {
  QV_OBJECT(TText)
  explicit TText(TComponent* AOwner = nullptr);
  ~TText() override;
  QString Text() const { return FText; }
  void SetText(const QString& v);
  TTextSettings* TextSettings() const { return FTextSettings.get(); }
  void SetTextSettings(TTextSettings* v) { FTextSettings->Assign(v); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return FTextSettings->WordWrap(); }
  void SetWordWrap(bool v) { FTextSettings->SetWordWrap(v); }
  TTextTrimming Trimming() const { return FTextSettings->Trimming(); }
  void SetTrimming(TTextTrimming v) { FTextSettings->SetTrimming(v); }
  // "&&" stays one "&" and a single "&" is dropped unless PrefixStyle is NoPrefix (1).
  qint32 PrefixStyle() const { return FPrefixStyle; }
  void SetPrefixStyle(qint32 v);
  QSizeF DefaultSize() const override { return QSizeF(120, 50); }
  void Paint(QPainter& painter) override;
  // The text as drawn (prefixes resolved).
  QString DisplayText() const;

private:
  void TextChanged();
  QString FText;
  std::unique_ptr<TTextSettings> FTextSettings;
  bool FAutoSize = false;
  qint32 FPrefixStyle = NoPrefix;
};

// A control painted by its OnPaint handler, with a canvas; drawing on Canvas outside the
// handler lands on a layer shown over it until the next Repaint.
class TPaintBox : public TControl {
  QV_OBJECT(TPaintBox)
  explicit TPaintBox(TComponent* AOwner = nullptr);
  ~TPaintBox() override;
  // The canvas scripts draw on outside painting (the layer's).
  TCanvas* Canvas();
  void Paint(QPainter& painter) override;
  void Repaint() override;
  void Resize() override;
  // For C++ users: called with the canvas while painting (before OnPaint).
  std::function<void(TCanvas&, const TRectF&)> OnPaintCanvas;

private:
  TCanvasLayer FLayer;
};
