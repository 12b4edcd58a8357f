/*
 * Paints the basic shapes, a text control and a paint box. A TShape owns its fill and stroke; a
 * change to either runs BrushChanged, which repaints. The Paint methods of the shapes share its
 * helpers: ShapeRect gives the outline's area, FillBrush and StrokePen give the tools with
 * resource brushes looked up, and a pen of style NoPen means no outline. TText works out the shown
 * string in DisplayText and uses it both to measure and to draw. TPaintBox draws through its
 * handlers and then puts a kept layer on top.
 */
#include "platform/ui/shapes.h"

#include "platform/ui/brushobject.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// ---- TShape ----

TShape::TShape(TComponent* AOwner)
    : TControl(AOwner),
      FFill(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFE0E0E0)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF000000)) {
  // The callbacks hold a bare pointer to this shape, which is why the destructor takes them off
  // again.
  FFill->OnChanged = [this] { BrushChanged(); };
  FStroke->OnChanged = [this] { BrushChanged(); };
  SetBounds(0, 0, 50, 50);
  Size()->SetPlatformDefault(true);
}

TShape::~TShape() {
  // Takes back what BrushChanged may have registered, so that no entry for a destroyed shape
  // remains.
  SetBrushResourceUser(this, false);
  FFill->OnChanged = nullptr;
  FStroke->OnChanged = nullptr;
}

void TShape::BrushChanged() {
  // One registration serves both brushes, so both are tested each time: a fill that stops using a
  // resource must not end it while the stroke still uses one.
  SetBrushResourceUser(this, FFill->Kind() == TBrushKind::Resource || FStroke->Kind() == TBrushKind::Resource);
  Repaint();
}

// A pen draws half its thickness to either side of the outline, so the outline moves in by that
// half. A 50 by 50 shape with thickness 4 gets a 46 by 46 rectangle at 2, 2 and the stroke ends at
// the edge. A stroke of kind None takes no room. If the stroke is thicker than the shape, the size
// stops at 0 instead of turning negative.
QRectF TShape::ShapeRect() const {
  const float t = FStroke->Kind() == TBrushKind::None ? 0 : FStroke->Thickness();
  QRectF r = LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2);
  if (r.width() < 0) r.setWidth(0);
  if (r.height() < 0) r.setHeight(0);
  return r;
}

QBrush TShape::FillBrush(const QRectF& r) const {
  if (FFill->Kind() != TBrushKind::Resource) return FFill->ToQBrush(r);
  const TBrush* resolved = FindBrushResource(this, FFill->Resource());
  // A resource name that leads to no brush leaves the shape unfilled.
  return resolved ? resolved->ToQBrush(r) : QBrush(Qt::NoBrush);
}

QPen TShape::StrokePen(const QRectF& r) const {
  if (FStroke->Kind() != TBrushKind::Resource) return FStroke->ToQPen(r);
  // The pen is still built by FStroke; the brush found is handed to it and may be null.
  return FStroke->ToQPen(r, 1, FindBrushResource(this, FStroke->Resource()));
}

// ---- TRectangle ----

void TRectangle::SetXRadius(float v) { FXRadius = std::max(0.0f, v), Repaint(); }
// A negative radius is stored as 0, which PointInObject treats as square corners.
void TRectangle::SetYRadius(float v) { FYRadius = std::max(0.0f, v), Repaint(); }
void TRectangle::SetCorners(TCorners v) { FCorners = v, Repaint(); }
void TRectangle::SetCornerType(TCornerType v) { FCornerType = v, Repaint(); }
void TRectangle::SetSides(TSides v) { FSides = v, Repaint(); }

void TRectangle::Paint(QPainter& painter) {
  const QRectF r = ShapeRect();
  const QPainterPath path = RoundRectPath(TRectF::FromQt(r), FXRadius, FYRadius, FCorners, FCornerType);
  painter.fillPath(path, FillBrush(r));
  const QPen pen = StrokePen(r);
  if (pen.style() == Qt::NoPen) return;
  // With the full set of sides one stroke follows the path, corners included. Otherwise the wanted
  // sides are drawn as separate lines.
  if (FSides == AllSides()) {
    painter.strokePath(path, pen);
    return;
  }
  // drawLine takes its pen from the painter, unlike strokePath, so the painter's state is saved
  // and put back.
  painter.save();
  painter.setPen(pen);
  if (FSides.Contains(TSide::Top)) painter.drawLine(r.topLeft(), r.topRight());
  if (FSides.Contains(TSide::Left)) painter.drawLine(r.topLeft(), r.bottomLeft());
  if (FSides.Contains(TSide::Bottom)) painter.drawLine(r.bottomLeft(), r.bottomRight());
  if (FSides.Contains(TSide::Right)) painter.drawLine(r.topRight(), r.bottomRight());
  painter.restore();
}

bool TRectangle::PointInObject(QPointF local) const {
  if (!TControl::PointInObject(local)) return false;
  // With either radius at 0 the corners are square and the base class's answer is enough.
  if (FXRadius <= 0 || FYRadius <= 0) return true;
  // Tested against LocalRect, not ShapeRect, so that the outer half of the stroke belongs to the
  // shape too.
  return RoundRectPath(TRectF::FromQt(LocalRect()), FXRadius, FYRadius, FCorners, FCornerType).contains(local);
}

// ---- ellipses ----

void TEllipse::Paint(QPainter& painter) {
  // Paint and PointInObject both take their area from EllipseRect, so TCircle changes that one
  // method to alter drawing and hit testing together.
  const QRectF r = EllipseRect();
  QPainterPath path;
  path.addEllipse(r);
  painter.fillPath(path, FillBrush(r));
  const QPen pen = StrokePen(r);
  if (pen.style() != Qt::NoPen) painter.strokePath(path, pen);
}

bool TEllipse::PointInObject(QPointF local) const {
  const QRectF r = EllipseRect();
  // An empty ellipse contains no point, and its half sizes are divisors below.
  if (r.width() <= 0 || r.height() <= 0) return false;
  // Scales the point so that the ellipse becomes a circle of radius 1. For a 100 by 50 ellipse at
  // 0, 0 the point 80, 25 gives 0.6 and 0, which is inside; 90, 45 gives 0.8 and 0.8, a sum of
  // 1.28, which is outside.
  const double dx = (local.x() - r.center().x()) / (r.width() / 2), dy = (local.y() - r.center().y()) / (r.height() / 2);
  return dx * dx + dy * dy <= 1;
}

QRectF TCircle::EllipseRect() const {
  const QRectF r = ShapeRect();
  // The largest circle that fits, centred: an area of 100 by 60 gives a diameter of 60 and 20
  // units free on the left and right.
  const double d = std::min(r.width(), r.height());
  return QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
}

void TArc::SetStartAngle(float v) { FStartAngle = v, Repaint(); }
void TArc::SetEndAngle(float v) { FEndAngle = v, Repaint(); }

void TArc::Paint(QPainter& painter) {
  const QRectF r = EllipseRect();
  // Our angles run clockwise on the screen; Qt's run counter-clockwise.
  QPainterPath pie;
  pie.moveTo(r.center());
  // Qt takes a start and a sweep, so FEndAngle acts as the angle covered from the start, not as an
  // end position. Start 0 and end -90 begin at three o'clock and cover a quarter turn
  // counter-clockwise, up to twelve o'clock.
  pie.arcTo(r, -FStartAngle, -FEndAngle);
  pie.closeSubpath();
  painter.fillPath(pie, FillBrush(r));
  const QPen pen = StrokePen(r);
  if (pen.style() == Qt::NoPen) return;
  // The outline needs a path of its own: stroking the pie would also draw the two radii. arcMoveTo
  // begins on the curve without a line from the centre.
  QPainterPath arc;
  arc.arcMoveTo(r, -FStartAngle);
  arc.arcTo(r, -FStartAngle, -FEndAngle);
  painter.strokePath(arc, pen);
}

// ---- TLine ----

void TLine::SetLineType(TLineType v) { FLineType = v, Repaint(); }

void TLine::Paint(QPainter& painter) {
  const QPen pen = StrokePen(LocalRect());
  if (pen.style() == Qt::NoPen) return;
  const double t = pen.widthF() / 2;
  const QRectF r = LocalRect();
  QLineF line;
  switch (FLineType) {
    case TLineType::Top: line = QLineF(r.left(), t, r.right(), t); break;
    case TLineType::Bottom: line = QLineF(r.left(), r.bottom() - t, r.right(), r.bottom() - t); break;
    case TLineType::Left: line = QLineF(t, r.top(), t, r.bottom()); break;
    case TLineType::Right: line = QLineF(r.right() - t, r.top(), r.right() - t, r.bottom()); break;
    // The remaining type runs from corner to corner without any inset.
    default: line = QLineF(r.topLeft(), r.bottomRight()); break;
  }
  painter.save();
  painter.setPen(pen);
  painter.drawLine(line);
  painter.restore();
}

// ---- TPath ----

TPath::TPath(TComponent* AOwner) : TShape(AOwner), FData(std::make_unique<TPathData>()) {
  // Edits made inside the path data repaint the control without going through a setter.
  FData->OnChanged = [this] { Repaint(); };
}

TPath::~TPath() = default;

void TPath::SetWrapMode(TPathWrapMode v) { FWrapMode = v, Repaint(); }

QPainterPath TPath::PaintedPath() const {
  QPainterPath path = FData->Path();
  const QRectF b = path.boundingRect();
  const QRectF r = ShapeRect();
  // Both sizes must be 0 to skip the scaling: a purely horizontal or vertical line is still fitted
  // along its one extent.
  if (b.width() <= 0 && b.height() <= 0) return path;
  QTransform t;
  switch (FWrapMode) {
    case TPathWrapMode::Original: break;
    case TPathWrapMode::Fit: {
      // The smaller factor keeps the proportions: a 20 by 10 path in 100 by 100 has factors 5 and
      // 10, takes 5 and becomes 100 by 50. An axis without extent gets a huge factor so that the
      // other one decides.
      const double k = std::min(b.width() > 0 ? r.width() / b.width() : 1e9, b.height() > 0 ? r.height() / b.height() : 1e9);
      // QTransform applies the step added last first, so points are scaled and then moved; the
      // offset therefore uses the scaled centre. The default case does the same with the top-left
      // corner.
      t.translate(r.center().x() - b.center().x() * k, r.center().y() - b.center().y() * k);
      t.scale(k, k);
      break;
    }
    default: {
      // Each axis gets its own factor, so the path fills the area and may be distorted: 20 by 10
      // in 100 by 100 is scaled by 5 and 10. An axis without extent keeps factor 1.
      const double kx = b.width() > 0 ? r.width() / b.width() : 1, ky = b.height() > 0 ? r.height() / b.height() : 1;
      t.translate(r.left() - b.left() * kx, r.top() - b.top() * ky);
      t.scale(kx, ky);
      break;
    }
  }
  return t.map(path);
}

void TPath::Paint(QPainter& painter) {
  const QPainterPath path = PaintedPath();
  const QRectF r = ShapeRect();
  if (FWrapMode == TPathWrapMode::Tile) {
    const QRectF b = FData->Path().boundingRect();
    // Both sizes are loop steps below, and a step of 0 would never end. Such a path is drawn once,
    // as PaintedPath returns it.
    if (b.width() > 0 && b.height() > 0) {
      painter.save();
      // Tiles in the last row and column may reach past the control. Intersecting keeps the clip
      // that was already set.
      painter.setClipRect(LocalRect(), Qt::IntersectClip);
      // A 20 by 10 path in a 50 by 50 control starts at x 0, 20 and 40 in five rows, so 15 tiles,
      // the last column cut at 50.
      for (double y = 0; y < Height(); y += b.height())
        for (double x = 0; x < Width(); x += b.width()) {
          // Subtracting the path's own left and top puts its bounds, not its origin, on the grid
          // point.
          const QPainterPath tile = FData->Path().translated(x - b.left(), y - b.top());
          painter.fillPath(tile, FillBrush(r));
          const QPen pen = StrokePen(r);
          if (pen.style() != Qt::NoPen) painter.strokePath(tile, pen);
        }
      painter.restore();
      return;
    }
  }
  painter.fillPath(path, FillBrush(r));
  const QPen pen = StrokePen(r);
  if (pen.style() != Qt::NoPen) painter.strokePath(path, pen);
}

// ---- TText ----

TText::TText(TComponent* AOwner) : TControl(AOwner), FTextSettings(std::make_unique<TTextSettings>()) {
  FTextSettings->SetHorzAlign(TTextAlign::Center);
  FTextSettings->SetWordWrap(true);
  // Attached after the two settings above, so that they do not run TextChanged during
  // construction.
  FTextSettings->OnChanged = [this] { TextChanged(); };
  SetBounds(0, 0, 120, 50);
  Size()->SetPlatformDefault(true);
}

TText::~TText() = default;

void TText::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  TextChanged();
}

void TText::SetAutoSize(bool v) {
  FAutoSize = v;
  TextChanged();
}

void TText::SetPrefixStyle(qint32 v) {
  FPrefixStyle = v;
  TextChanged();
}

// Unless the style is NoPrefix, a single & is dropped and a double one shows as one: "Save &&
// E&xit" becomes "Save & Exit". A lone & at the end disappears as well.
QString TText::DisplayText() const {
  if (FPrefixStyle == NoPrefix) return FText;
  QString out;
  for (qsizetype i = 0; i < FText.size(); ++i) {
    if (FText[i] == QLatin1Char('&')) {
      if (i + 1 < FText.size() && FText[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
      continue;
    }
    out += FText[i];
  }
  return out;
}

void TText::TextChanged() {
  if (FAutoSize) {
    const QFont font = FTextSettings->Font()->ToQFont();
    // 1e6 stands for unlimited. Wrapped text is measured at the present width, unless that is
    // still 0.
    const float maxW = FTextSettings->WordWrap() && Width() > 0 ? Width() : 1e6f;
    const TTextLayoutResult lay = LayoutText(font, TRectF(0, 0, maxW, 1e6f), DisplayText(), FTextSettings->WordWrap(),
                                             TTextAlign::Leading, TTextAlign::Leading, TTextTrimming::None);
    // Wrapped text keeps its width and adapts its height; other text adapts both. Rounding up
    // leaves room for the last fraction: 83.2 by 15.6 becomes 84 by 16.
    const float w = FTextSettings->WordWrap() ? Width() : std::ceil(lay.Bounds.Width());
    SetBounds(Position()->X(), Position()->Y(), w, std::ceil(lay.Bounds.Height()));
  }
  Repaint();
}

void TText::Paint(QPainter& painter) {
  TCanvas canvas(&painter, Width(), Height());
  canvas.Font()->Assign(FTextSettings->Font());
  canvas.Fill()->SetKind(TBrushKind::Solid);
  canvas.Fill()->SetColor(FTextSettings->FontColor());
  // Uses the same string, font and wrapping as the measurement in TextChanged, which an automatic
  // size depends on.
  canvas.FillText(TRectF::FromQt(LocalRect()), DisplayText(), FTextSettings->WordWrap(), 1, TFillTextFlags{},
                  FTextSettings->HorzAlign(), FTextSettings->VertAlign(), FTextSettings->Trimming());
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  Size()->SetPlatformDefault(true);
}
TPaintBox::~TPaintBox() = default;

TCanvas* TPaintBox::Canvas() {
  // The layer follows the control's rounded size, with at least one pixel each way for an empty
  // control.
  FLayer.Resize(std::max(1, qRound(Width())), std::max(1, qRound(Height())));
  TCanvas* c = FLayer.Canvas();
  // The base class's Repaint is named on purpose: the paint box's own would clear the layer the
  // caller is about to draw on.
  TControl::Repaint();
  return c;
}

void TPaintBox::Paint(QPainter& painter) {
  TCanvas canvas(&painter, Width(), Height());
  const TRectF r = TRectF::FromQt(LocalRect());
  // The order sets what covers what: OnPaintCanvas first, OnPaint over it, and the layer drawn
  // through Canvas on top.
  if (OnPaintCanvas) OnPaintCanvas(canvas, r);
  OnPaint.Invoke(this, &canvas, r);
  if (!FLayer.IsEmpty()) FLayer.PaintOnto(painter);
}

void TPaintBox::Repaint() {
  // Asking for a repaint discards what was drawn through Canvas, so the handlers alone make the
  // new picture.
  FLayer.Clear();
  TControl::Repaint();
}

void TPaintBox::Resize() {
  // An existing layer is brought to the new size; an empty one stays empty until Canvas is called.
  if (!FLayer.IsEmpty()) FLayer.Resize(std::max(1, qRound(Width())), std::max(1, qRound(Height())));
  TControl::Resize();
}

// ---- registration ----

QV_CLASS(TShape, TControl)
  .Property("Fill", &TShape::Fill, &TShape::SetFill).Published()
  .Property("Stroke", &TShape::Stroke, &TShape::SetStroke).Published()
QV_END_CLASS

QV_CLASS(TRectangle, TShape)
  .Factory(ComponentFactory<TRectangle>())
  .Constructor("Create", [](TComponent* AOwner) { return new TRectangle(AOwner); }).Params({"AOwner"})
  .Property("XRadius", &TRectangle::XRadius, &TRectangle::SetXRadius).Published().Default(0.0)
  .Property("YRadius", &TRectangle::YRadius, &TRectangle::SetYRadius).Published().Default(0.0)
  .Property("Corners", &TRectangle::Corners, &TRectangle::SetCorners).Published().Default(qint64(AllCorners().Mask()))
  .Property("CornerType", &TRectangle::CornerType, &TRectangle::SetCornerType).Published().Default(int(TCornerType::Round))
  .Property("Sides", &TRectangle::Sides, &TRectangle::SetSides).Published().Default(qint64(AllSides().Mask()))
QV_END_CLASS

QV_CLASS(TEllipse, TShape)
  .Factory(ComponentFactory<TEllipse>())
  .Constructor("Create", [](TComponent* AOwner) { return new TEllipse(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TCircle, TEllipse)
  .Factory(ComponentFactory<TCircle>())
  .Constructor("Create", [](TComponent* AOwner) { return new TCircle(AOwner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TArc, TEllipse)
  .Factory(ComponentFactory<TArc>())
  .Constructor("Create", [](TComponent* AOwner) { return new TArc(AOwner); }).Params({"AOwner"})
  .Property("StartAngle", &TArc::StartAngle, &TArc::SetStartAngle).Published().Default(0.0)
  .Property("EndAngle", &TArc::EndAngle, &TArc::SetEndAngle).Published().Default(-90.0)
QV_END_CLASS

QV_CLASS(TLine, TShape)
  .Factory(ComponentFactory<TLine>())
  .Constructor("Create", [](TComponent* AOwner) { return new TLine(AOwner); }).Params({"AOwner"})
  .Property("LineType", &TLine::LineType, &TLine::SetLineType).Published().Default(int(TLineType::Diagonal))
QV_END_CLASS

QV_CLASS(TPath, TShape)
  .Factory(ComponentFactory<TPath>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPath(AOwner); }).Params({"AOwner"})
  .Property("Data", &TPath::Data, &TPath::SetData).Published()
  .Property("WrapMode", &TPath::WrapMode, &TPath::SetWrapMode).Published().Default(int(TPathWrapMode::Stretch))
QV_END_CLASS

QV_CLASS(TText, TControl)
  .Factory(ComponentFactory<TText>())
  .Constructor("Create", [](TComponent* AOwner) { return new TText(AOwner); }).Params({"AOwner"})
  .Property("Text", &TText::Text, &TText::SetText).Published().Default("")
  .Property("TextSettings", &TText::TextSettings, &TText::SetTextSettings).Published()
  .Property("AutoSize", &TText::AutoSize, &TText::SetAutoSize).Published().Default(false)
  .Property("WordWrap", &TText::WordWrap, &TText::SetWordWrap).Stored(false)
  .Property("Trimming", &TText::Trimming, &TText::SetTrimming).Stored(false)
  .Property("PrefixStyle", &TText::PrefixStyle, &TText::SetPrefixStyle).Published().Default(int(NoPrefix))
QV_END_CLASS

QV_CLASS(TPaintBox, TControl)
  .Factory(ComponentFactory<TPaintBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPaintBox(AOwner); }).Params({"AOwner"})
QV_END_CLASS
