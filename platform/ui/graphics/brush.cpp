/*
 * Describes how areas and lines are painted (solid colour, gradient, picture or named resource)
 * and turns that into Qt brushes and pens for a given rectangle and opacity. Changes travel
 * upwards through callbacks: a gradient point or position tells its gradient, a bitmap its brush
 * bitmap, and these tell the brush, which calls OnChanged. Owners clear the callbacks of their
 * parts on destruction. A brush makes its gradient and picture only when first asked for. A stroke
 * adds thickness, caps, joins and dashes and reuses the brush conversion for its paint.
 */
#include "platform/ui/graphics/brush.h"

#include "platform/ui/graphics/streaming.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>

// ---- gradient points and positions ----

void TGradientPoint::SetColor(TAlphaColor c) {
  // Setting an equal value returns early here and in the other setters, so listeners do not
  // repaint for nothing.
  if (c == FColor) return;
  FColor = c;
  // Reports the change to the owning collection, whose OnUpdate the gradient uses to raise its own
  // Changed().
  Changed(false);
}

void TGradientPoint::SetOffset(float o) {
  if (o == FOffset) return;
  FOffset = o;
  Changed(false);
}

void TGradientPoint::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TGradientPoint*>(source)) {
    // The fields are copied directly rather than through the setters, so the copy sends a single
    // notification.
    FColor = p->FColor;
    FOffset = p->FOffset;
    Changed(false);
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TGradientPoint, TObjCollectionItem)
  .Factory([](TObject*) -> TObject* { return new TGradientPoint(); })
  .Property("Color", &TGradientPoint::Color, &TGradientPoint::SetColor).Published().As("TAlphaColor")
  .Property("Offset", &TGradientPoint::Offset, &TGradientPoint::SetOffset).Published()
QV_END_CLASS

void TGradientPosition::SetX(float v) {
  if (v == FX) return;
  FX = v;
  if (OnChange) OnChange();
}
void TGradientPosition::SetY(float v) {
  if (v == FY) return;
  FY = v;
  if (OnChange) OnChange();
}

// A gradient's positions start at values of their own (0.5, 0 and 0.5, 1), so both
// coordinates are always written once the gradient itself is.
QV_CLASS(TGradientPosition, TPersistent)
  .Property("X", &TGradientPosition::X, &TGradientPosition::SetX).Published().Default(std::numeric_limits<double>::quiet_NaN())
  .Property("Y", &TGradientPosition::Y, &TGradientPosition::SetY).Published().Default(std::numeric_limits<double>::quiet_NaN())
QV_END_CLASS

// ---- gradient ----

TGradient::TGradient()
    : FPoints(std::make_unique<TObjCollection>(TGradientPoint::StaticClass())),
      FStart(std::make_unique<TGradientPosition>(0.5f, 0)),
      FStop(std::make_unique<TGradientPosition>(0.5f, 1)) {
  // The starting state is black at 0 to white at 1, running from the middle of the top edge to the
  // middle of the bottom edge. IsDefault() tests for exactly these values, so the two have to be
  // changed together.
  EnsureGraphicsStreaming();
  AddPoint(0xFF000000, 0);
  AddPoint(0xFFFFFFFF, 1);
  // Hooked up after the two points are in, so building the default state raises no change.
  FPoints->OnUpdate = [this](TCollection&, TCollectionItem*) { Changed(); };
  FStart->OnChange = [this] { Changed(); };
  FStop->OnChange = [this] { Changed(); };
}

// The points are destroyed after this body; without the reset their removal could call Changed()
// on a gradient that is already being torn down.
TGradient::~TGradient() { FPoints->OnUpdate = nullptr; }

void TGradient::SetStyle(TGradientStyle s) {
  if (s == FStyle) return;
  FStyle = s;
  Changed();
}

TGradientPoint* TGradient::AddPoint(TAlphaColor color, float offset) {
  // Adding the point and setting its colour and offset would each report a change; the update
  // bracket joins them into one.
  FPoints->BeginUpdate();
  auto* p = dynamic_cast<TGradientPoint*>(FPoints->Add());
  p->SetColor(color);
  p->SetOffset(offset);
  FPoints->EndUpdate();
  return p;
}

// Decides whether a brush writes its gradient at all. The count is tested first because Point(0)
// and Point(1) are read right after it.
bool TGradient::IsDefault() const {
  return FStyle == TGradientStyle::Linear && FPoints->Count() == 2 && Point(0)->Color() == 0xFF000000 &&
         Point(0)->Offset() == 0 && Point(1)->Color() == 0xFFFFFFFF && Point(1)->Offset() == 1 && FStart->X() == 0.5f &&
         FStart->Y() == 0 && FStop->X() == 0.5f && FStop->Y() == 1;
}

TAlphaColor TGradient::InterpolateColor(float offset) const {
  QList<const TGradientPoint*> pts;
  for (int i = 0; i < FPoints->Count(); ++i) pts.append(Point(i));
  if (pts.isEmpty()) return 0;
  // Sorts a list of pointers, so the stored order of the points is left alone. The sort is stable:
  // points with equal offsets keep their list order, which decides the colour at a hard edge.
  std::stable_sort(pts.begin(), pts.end(), [](auto* a, auto* b) { return a->Offset() < b->Offset(); });
  // Offsets before the first point take its colour, as those past the last point take the last
  // colour.
  if (offset <= pts.first()->Offset()) return pts.first()->Color();
  for (int i = 1; i < pts.size(); ++i) {
    if (offset <= pts[i]->Offset()) {
      const float span = pts[i]->Offset() - pts[i - 1]->Offset();
      // With black at 0 and white at 1, offset 0.25 gives t = 0.25 and the colour 0xFF404040. The
      // test on the span keeps the division away from zero.
      const double t = span > 0 ? (offset - pts[i - 1]->Offset()) / span : 1;
      // The leading :: is needed because this method hides the free function of the same name.
      return ::InterpolateColor(pts[i - 1]->Color(), pts[i]->Color(), t);
    }
  }
  return pts.last()->Color();
}

void TGradient::Assign(const TPersistent* source) {
  if (auto* g = dynamic_cast<const TGradient*>(source)) {
    if (g == this) return;
    // Clearing and refilling the points counts as one update, so listeners do not see the gradient
    // half filled.
    FPoints->BeginUpdate();
    FPoints->Clear();
    for (int i = 0; i < g->FPoints->Count(); ++i) {
      auto* p = dynamic_cast<TGradientPoint*>(FPoints->Add());
      p->Assign(g->Point(i));
    }
    FPoints->EndUpdate();
    FStyle = g->FStyle;
    // Each of these setters can notify, so one copy may raise OnChanged several times.
    // TBrush::Assign silences its own callback for that reason.
    FStart->SetX(g->FStart->X());
    FStart->SetY(g->FStart->Y());
    FStop->SetX(g->FStop->X());
    FStop->SetY(g->FStop->Y());
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

QBrush TGradient::ToQBrush(const QRectF& rect, double opacity) const {
  QGradientStops stops;
  for (int i = 0; i < FPoints->Count(); ++i) {
    const TGradientPoint* p = Point(i);
    // Qt takes stops from 0 to 1 only, so outlying offsets are pulled to the ends. Opacity is
    // applied to the alpha of each stop.
    stops.append({std::clamp<double>(p->Offset(), 0, 1), ToQColor(MakeColor(p->Color(), opacity))});
  }
  // Qt expects stops in ascending order, while the points may be stored in any order; stability
  // again preserves hard edges.
  std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
  auto at = [&](const TGradientPosition* pos) {
    // Positions are fractions of the rectangle: (0.5, 1) in a 100 x 50 area at (10, 20) is the
    // point (60, 70).
    return QPointF(rect.left() + rect.width() * pos->X(), rect.top() + rect.height() * pos->Y());
  };
  if (FStyle == TGradientStyle::Radial) {
    // A radial gradient ignores the start and stop positions. It is centred, with half the longer
    // side as radius: 50 for a 100 x 40 area.
    QRadialGradient g(rect.center(), std::max(rect.width(), rect.height()) / 2);
    g.setStops(stops);
    return QBrush(g);
  }
  QLinearGradient g(at(FStart.get()), at(FStop.get()));
  g.setStops(stops);
  return QBrush(g);
}

void TGradient::Changed() {
  if (OnChanged) OnChanged();
}

QV_CLASS(TGradient, TPersistent)
  .Property("Style", &TGradient::Style, &TGradient::SetStyle).Published().Default(int(TGradientStyle::Linear))
  .Property("Points", &TGradient::Points).Published()
  .Property("StartPosition", &TGradient::StartPosition).Published()
  .Property("StopPosition", &TGradient::StopPosition).Published()
QV_END_CLASS

// ---- brush bitmap ----

TBrushBitmap::TBrushBitmap() : FBitmap(std::make_unique<TBitmap>()) {
  // Passes changes of the pixels on to whoever owns this object, normally a brush.
  FBitmap->OnChange = [this] {
    if (OnChanged) OnChanged();
  };
}

TBrushBitmap::~TBrushBitmap() { FBitmap->OnChange = nullptr; }

void TBrushBitmap::SetWrapMode(TWrapMode m) {
  if (m == FWrapMode) return;
  FWrapMode = m;
  if (OnChanged) OnChanged();
}

void TBrushBitmap::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBrushBitmap*>(source)) {
    if (b == this) return;
    // Set before the bitmap is copied, because that copy sends the notification and listeners
    // should then see both new values.
    FWrapMode = b->FWrapMode;
    FBitmap->Assign(b->FBitmap.get());  // notifies
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TBrushBitmap, TPersistent)
  .Property("Bitmap", &TBrushBitmap::Bitmap, &TBrushBitmap::SetBitmap).Published()
  .Property("WrapMode", &TBrushBitmap::WrapMode, &TBrushBitmap::SetWrapMode).Published().Default(int(TWrapMode::Tile))
QV_END_CLASS

// ---- brush ----

TBrush::TBrush(TBrushKind defaultKind, TAlphaColor defaultColor)
    : FKind(defaultKind),
      FDefaultKind(defaultKind),
      FColor(defaultColor),
      FDefaultColor(defaultColor) {
  EnsureGraphicsStreaming();
}

TBrush::~TBrush() {
  // The parts outlive this body by a moment; without their callbacks they cannot reach a brush
  // that is going away.
  if (FGradient) FGradient->OnChanged = nullptr;
  if (FBitmap) FBitmap->OnChanged = nullptr;
}

TGradient* TBrush::Gradient() const {
  // Made on first use, even from const code such as the conversion and the test for writing, hence
  // the const_cast in the callback. Creating it does not count as a change.
  if (!FGradient) {
    FGradient = std::make_unique<TGradient>();
    FGradient->OnChanged = [this] { const_cast<TBrush*>(this)->Changed(); };
  }
  return FGradient.get();
}

TBrushBitmap* TBrush::Bitmap() const {
  if (!FBitmap) {
    FBitmap = std::make_unique<TBrushBitmap>();
    FBitmap->OnChanged = [this] { const_cast<TBrush*>(this)->Changed(); };
  }
  return FBitmap.get();
}

void TBrush::SetKind(TBrushKind k) {
  if (k == FKind) return;
  FKind = k;
  Changed();
}

void TBrush::SetColor(TAlphaColor c) {
  if (c == FColor) return;
  FColor = c;
  Changed();
}

void TBrush::SetResource(const QString& r) {
  if (r == FResource) return;
  FResource = r;
  Changed();
}

void TBrush::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBrush*>(source)) {
    if (b == this) return;
    auto saved = std::move(OnChanged);
    // A moved-from std::function is in an unspecified state, so it has to be emptied explicitly to
    // be silent.
    OnChanged = nullptr;  // one notification for the whole copy
    // The default kind and colour are not copied: this brush keeps its own, and whether its
    // properties are written is judged against those.
    FKind = b->FKind;
    FColor = b->FColor;
    FResource = b->FResource;
    // A part neither brush has made yet is the default on both sides.
    if (b->FGradient || FGradient) Gradient()->Assign(b->Gradient());
    // If only this brush has a picture, b->Bitmap() makes an empty one in the source, and copying
    // that clears the picture here.
    if (b->FBitmap || FBitmap) Bitmap()->Assign(b->Bitmap());
    OnChanged = std::move(saved);
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// The rectangle places gradients and tiles; a solid colour ignores it. Resource paints nothing
// here, so a caller has to look the resource up and convert the brush it finds.
QBrush TBrush::ToQBrush(const QRectF& rect, double opacity) const {
  switch (FKind) {
    case TBrushKind::Solid: return QBrush(ToQColor(MakeColor(FColor, opacity)));
    case TBrushKind::Gradient: return Gradient()->ToQBrush(rect, opacity);
    case TBrushKind::Bitmap: {
      const TBrushBitmap* picture = Bitmap();
      const TBitmap* bmp = picture->Bitmap();
      if (bmp->IsEmpty()) return Qt::NoBrush;
      QImage img = bmp->Image();
      bool stretched = false;
      // Only TileStretch resizes the picture; with other wrap modes it repeats at its own size.
      // Areas under one pixel are left to the transform below.
      if (picture->WrapMode() == TWrapMode::TileStretch && rect.width() >= 1 && rect.height() >= 1) {
        // A picture of the area's size, unless the area is beyond the bitmap limits (then the
        // brush's transform scales the tile, which blends its edges with the next tile).
        const qint64 w = qint64(std::ceil(rect.width())), h = qint64(std::ceil(rect.height()));
        // An area 20000 wide exceeds the side limit, so it is not given a picture of its own.
        if (w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels) {
          // The size was rounded up: an area 100.4 wide gets a picture of 101 pixels, so no second
          // tile begins inside it.
          img = img.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
          stretched = true;
        }
      }
      // The brush made from the picture is given no opacity, so the fading is painted into a copy
      // first. A negative opacity counts as 0.
      if (opacity < 1) {
        QImage faded(img.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(std::max(0.0, opacity));
        p.drawImage(0, 0, img);
        p.end();
        img = faded;
      }
      QBrush br(img);
      // Tiles start at the area's corner.
      QTransform t = QTransform::fromTranslate(rect.left(), rect.top());
      // The scale applies before the translation, so the tile grows from the area's corner. A 50
      // pixel picture over an area 20000 wide is scaled by 400.
      if (!stretched && picture->WrapMode() == TWrapMode::TileStretch && rect.width() > 0 && rect.height() > 0)
        t.scale(rect.width() / img.width(), rect.height() / img.height());
      br.setTransform(t);
      return br;
    }
    case TBrushKind::None:
    case TBrushKind::Resource: break;
  }
  return Qt::NoBrush;
}

void TBrush::Changed() {
  if (OnChanged) OnChanged();
}

// Kind and Color are compared with the defaults given to the constructor, since brushes can start
// with different ones. The test for Gradient creates the gradient if there was none.
QV_CLASS(TBrush, TPersistent)
  .Property("Kind", &TBrush::Kind, &TBrush::SetKind).Published().StoredWhen([](const TBrush& b) { return b.Kind() != b.DefaultKind(); })
  .Property("Color", &TBrush::Color, &TBrush::SetColor).Published().As("TAlphaColor")
      .StoredWhen([](const TBrush& b) { return b.Color() != b.DefaultColor(); })
  .Property("Gradient", &TBrush::Gradient, &TBrush::SetGradient).Published()
      .StoredWhen([](const TBrush& b) { return !b.Gradient()->IsDefault(); })
  .Property("Bitmap", &TBrush::Bitmap, &TBrush::SetBitmap).Published()
  .Property("Resource", &TBrush::Resource, &TBrush::SetResource).Published()
QV_END_CLASS

// ---- stroke ----

TStrokeBrush::TStrokeBrush(TBrushKind defaultKind, TAlphaColor defaultColor) : TBrush(defaultKind, defaultColor) {}

void TStrokeBrush::SetThickness(float t) {
  // The negated test also turns NaN into 0, and a thickness of 0 draws no line.
  if (!(t > 0)) t = 0;
  if (t == FThickness) return;
  FThickness = t;
  Changed();
}

void TStrokeBrush::SetCap(TStrokeCap c) {
  if (c == FCap) return;
  FCap = c;
  Changed();
}

void TStrokeBrush::SetDash(TStrokeDash d) {
  if (d == FDash) return;
  FDash = d;
  Changed();
}

void TStrokeBrush::SetJoin(TStrokeJoin j) {
  if (j == FJoin) return;
  FJoin = j;
  Changed();
}

// Accepts finite lengths of 0 or more with at least one above 0: {0, 3} passes, {0, 0} and an
// empty list raise. The setters call this before storing anything.
void CheckCustomDash(const QList<float>& pattern) {
  if (pattern.isEmpty()) throw EConvertError(QStringLiteral("A dash pattern needs at least one value"));
  if (pattern.size() > kMaxCustomDashLength)
    throw EConvertError(QStringLiteral("A dash pattern has at most %1 values, not %2").arg(kMaxCustomDashLength).arg(pattern.size()));
  bool any = false;
  for (float v : pattern) {
    if (!std::isfinite(v) || v < 0)
      throw EConvertError(QStringLiteral("'%1' is no dash length (0 or more)").arg(QString::number(double(v))));
    any = any || v > 0;
  }
  if (!any) throw EConvertError(QStringLiteral("A dash pattern needs a length above 0"));
}

namespace {
void CheckDashOffset(float v) {
  if (!std::isfinite(v)) throw EConvertError(QStringLiteral("'%1' is no dash offset").arg(QString::number(double(v))));
}
}  // namespace

void TStrokeBrush::SetCustomDash(const QList<float>& pattern, float offset) {
  // Both arguments are checked before any field is set, so a refused call leaves the stroke as it
  // was.
  CheckCustomDash(pattern);
  CheckDashOffset(offset);
  FCustomDash = pattern;
  FDashOffset = offset;
  // Also switches the style to Custom. SetCustomDashPattern stores a pattern without doing so, and
  // it then shows only once the dash style is Custom.
  FDash = TStrokeDash::Custom;
  Changed();
}

void TStrokeBrush::SetCustomDashPattern(const QList<float>& pattern) {
  CheckCustomDash(pattern);
  if (pattern == FCustomDash) return;
  FCustomDash = pattern;
  Changed();
}

void TStrokeBrush::SetDashOffset(float v) {
  CheckDashOffset(v);
  if (v == FDashOffset) return;
  FDashOffset = v;
  Changed();
}

void TStrokeBrush::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TStrokeBrush*>(source)) {
    if (s == this) return;
    auto saved = std::move(OnChanged);
    OnChanged = nullptr;
    // The callback is already empty, so the notification inside the base copy reaches nobody and
    // listeners hear once, at the end, when the stroke fields are in too.
    TBrush::Assign(source);
    FThickness = s->FThickness;
    FCap = s->FCap;
    FDash = s->FDash;
    FJoin = s->FJoin;
    FCustomDash = s->FCustomDash;
    FDashOffset = s->FDashOffset;
    OnChanged = std::move(saved);
    Changed();
    return;
  }
  // A plain brush can be assigned as well: it replaces the paint and leaves thickness, cap, join
  // and dashes alone.
  TBrush::Assign(source);
}

QPen TStrokeBrush::ToQPen(const QRectF& rect, double opacity, const TBrush* resolved) const {
  // `resolved` matters only for a Resource stroke, where it supplies the paint while thickness and
  // dashes still come from this object. Null then means no line.
  const TBrush* paint = Kind() == TBrushKind::Resource ? resolved : this;
  // Zero thickness has to be caught here, because Qt draws a pen of width 0 as a one pixel line.
  if (!paint || !paint->IsVisible() || FThickness <= 0) return QPen(Qt::NoPen);
  QPen pen(paint->ToQBrush(rect, opacity), FThickness);
  pen.setCapStyle(FCap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(FJoin == TStrokeJoin::Round ? Qt::RoundJoin : FJoin == TStrokeJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
  switch (FDash) {
    case TStrokeDash::Solid: pen.setStyle(Qt::SolidLine); break;
    case TStrokeDash::Dash: pen.setStyle(Qt::DashLine); break;
    case TStrokeDash::Dot: pen.setStyle(Qt::DotLine); break;
    case TStrokeDash::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case TStrokeDash::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case TStrokeDash::Custom: {
      QList<qreal> pattern;
      // Qt measures dashes in pen widths: {3, 1} at thickness 2 draws 6 and skips 2. Zero lengths
      // are raised to 0.01.
      for (float v : FCustomDash) pattern.append(std::max(0.01f, v));
      // Qt needs pairs of dash and gap, so an odd pattern repeats its last value: {4, 2, 1}
      // becomes {4, 2, 1, 1}.
      if (pattern.size() % 2) pattern.append(pattern.isEmpty() ? 1 : pattern.last());
      // Custom without a stored pattern leaves the pen solid, as it was constructed.
      if (pattern.isEmpty()) break;
      pen.setDashPattern(pattern);
      pen.setDashOffset(FDashOffset);
      break;
    }
  }
  return pen;
}

QV_CLASS(TStrokeBrush, TBrush)
  .Property("Thickness", &TStrokeBrush::Thickness, &TStrokeBrush::SetThickness).Published().Default(1.0)
  .Property("Cap", &TStrokeBrush::Cap, &TStrokeBrush::SetCap).Published().Default(int(TStrokeCap::Flat))
  .Property("Dash", &TStrokeBrush::Dash, &TStrokeBrush::SetDash).Published().Default(int(TStrokeDash::Solid))
  .Property("Join", &TStrokeBrush::Join, &TStrokeBrush::SetJoin).Published().Default(int(TStrokeJoin::Miter))
  .Property("DashOffset", &TStrokeBrush::DashOffset, &TStrokeBrush::SetDashOffset).Published().Default(0.0)
QV_END_CLASS
