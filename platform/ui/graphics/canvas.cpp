/*
 * Draws shapes, text and bitmaps through a QPainter, either one the caller supplies or one opened
 * on an image while a scene is running. Shapes become a QPainterPath and nearly all end in
 * FillPath or DrawPath, which ask the fill or stroke brush for its Qt form over the path's bounds.
 * Text is placed by LayoutText, which painting and measuring share. The layer at the end keeps an
 * image with a canvas on it, opens the scene on demand and ends it before the image is read,
 * cleared or replaced.
 */
#include "platform/ui/graphics/canvas.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// ---- shapes ----

QPainterPath RoundRectPath(const TRectF& rect, float xRadius, float yRadius, TCorners corners, TCornerType cornerType) {
  const TRectF r = rect.Normalized();
  QPainterPath path;
  // Each radius is held to half its side, so opposite roundings can meet but not overlap: a 100 x
  // 40 rectangle with both radii 30 gets rx 30 and ry 20. Normalizing first keeps the upper bounds
  // from being negative, which std::clamp requires.
  const float rx = std::clamp(xRadius, 0.0f, r.Width() / 2), ry = std::clamp(yRadius, 0.0f, r.Height() / 2);
  if (rx <= 0 || ry <= 0 || corners.IsEmpty()) {
    path.addRect(r.ToQt());
    return path;
  }
  // Corner by corner, clockwise from the top left: the corner point and the two points where
  // its rounding starts and ends.
  struct Corner {
    TCorner Which;
    QPointF At, From, To;
  };
  // From and To follow the clockwise walk, so the straight line from one corner's To to the next
  // corner's From is the edge between them. Reordering the rows or swapping the two points would
  // make the outline cross itself.
  const Corner cs[] = {
      {TCorner::TopLeft, {r.Left, r.Top}, {r.Left, r.Top + ry}, {r.Left + rx, r.Top}},
      {TCorner::TopRight, {r.Right, r.Top}, {r.Right - rx, r.Top}, {r.Right, r.Top + ry}},
      {TCorner::BottomRight, {r.Right, r.Bottom}, {r.Right, r.Bottom - ry}, {r.Right - rx, r.Bottom}},
      {TCorner::BottomLeft, {r.Left, r.Bottom}, {r.Left + rx, r.Bottom}, {r.Left, r.Bottom - ry}},
  };
  // How far along the way from an end of the rounding to the corner its control point lies; with
  // this fraction a cubic comes very close to a quarter ellipse. For a radius of 10 the control
  // points sit about 5.52 from the ends.
  const double k = 0.5522847498;
  for (int i = 0; i < 4; ++i) {
    const Corner& c = cs[i];
    // A corner not in the set stays sharp: the path goes through the corner point itself.
    if (!corners.Contains(c.Which)) {
      if (i == 0) path.moveTo(c.At);
      else path.lineTo(c.At);
      continue;
    }
    if (i == 0) path.moveTo(c.From);
    else path.lineTo(c.From);
    switch (cornerType) {
      case TCornerType::Round:
        path.cubicTo(c.From + (c.At - c.From) * k, c.To + (c.At - c.To) * k, c.To);
        break;
      case TCornerType::Bevel: path.lineTo(c.To); break;
      case TCornerType::InnerRound: {
        // The rounding bends inwards: control points towards the opposite corner of the
        // little square.
        const QPointF inner = c.From + c.To - c.At;
        path.cubicTo(c.From + (inner - c.From) * k, c.To + (inner - c.To) * k, c.To);
        break;
      }
      case TCornerType::InnerLine: {
        // Top left corner at (0, 0) with both radii 10: From is (0, 10), To is (10, 0) and inner
        // is (10, 10). The path then runs (0, 10), (5, 10), (10, 5), (10, 0), a notch with its
        // inmost point cut off.
        const QPointF inner = c.From + c.To - c.At;
        path.lineTo((c.From + inner) / 2);
        path.lineTo((c.To + inner) / 2);
        path.lineTo(c.To);
        break;
      }
    }
  }
  // Draws the last edge, up the left side back to where the first corner began.
  path.closeSubpath();
  return path;
}

// ---- text layout ----

namespace {

// Shortens one line to `width`; a line that fits comes back unchanged. In word mode "one two
// three" is tried as "one two…", "one…" and at last "…" alone, so a single long word may shrink to
// just the ellipsis. Only when even that is too wide does Qt's character eliding decide.
QString Elide(const QFontMetricsF& fm, const QString& line, float width, TTextTrimming trimming) {
  if (trimming == TTextTrimming::None || fm.horizontalAdvance(line) <= width) return line;
  if (trimming == TTextTrimming::Character) return fm.elidedText(line, Qt::ElideRight, width);
  // Word: whole words followed by the ellipsis.
  const QString ellipsis = QString(QChar(0x2026));
  QStringList words = line.split(QLatin1Char(' '));
  while (!words.isEmpty()) {
    words.removeLast();
    const QString candidate = words.join(QLatin1Char(' ')) + ellipsis;
    if (fm.horizontalAdvance(candidate) <= width) return candidate;
  }
  return fm.elidedText(line, Qt::ElideRight, width);
}

}  // namespace

// Works in stages: split at line feeds, wrap each paragraph, trim to the box, then place the
// lines. Nothing is painted, so MeasureText can use it outside a scene. Lines and LineRects run in
// parallel, one rectangle for each line.
TTextLayoutResult LayoutText(const QFont& font, const TRectF& rect, const QString& text, bool wordWrap, TTextAlign horz,
                             TTextAlign vert, TTextTrimming trimming) {
  TTextLayoutResult out;
  const QFontMetricsF fm(font);
  const float width = std::max(0.0f, rect.Width());
  const float lineHeight = float(fm.height());
  QStringList paragraphs = text.split(QLatin1Char('\n'));
  for (QString& p : paragraphs)
    if (p.endsWith(QLatin1Char('\r'))) p.chop(1);
  for (const QString& para : paragraphs) {
    // An empty paragraph is kept as an empty line so that blank lines take up height; empty text
    // therefore still gives one line.
    if (!wordWrap || para.isEmpty()) {
      out.Lines.append(para);
      continue;
    }
    QTextLayout layout(para, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // Setting the width is what breaks the line, so it must come before the line's start and
      // length are read and before the next createLine.
      line.setLineWidth(width);
      // Trimming drops the space left at the break, which would otherwise count in the line's
      // width and shift centred or trailing text.
      out.Lines.append(para.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
  }
  if (trimming != TTextTrimming::None) {
    // Lines that do not fit the height go; the last one kept shows it is cut.
    const int fit = std::max(1, int(std::floor(rect.Height() / std::max(1.0f, lineHeight))));
    bool cut = false;
    // Only wrapped text loses lines; unwrapped text keeps all its paragraphs whatever the height.
    // With a height of 50 and lines of 16, `fit` is 3 and the fourth line onwards goes. At least
    // one line stays, even in a box of no height.
    if (wordWrap && out.Lines.size() > fit) {
      out.Lines = out.Lines.mid(0, fit);
      cut = true;
    }
    for (int i = 0; i < out.Lines.size(); ++i) {
      QString l = out.Lines[i];
      // The ellipsis is added before eliding so that its own width is counted; if the line is then
      // too long, Elide shortens it again.
      if (cut && i + 1 == out.Lines.size()) l += QString(QChar(0x2026));
      out.Lines[i] = Elide(fm, l, width, trimming);
    }
  }
  float maxWidth = 0;
  for (const QString& l : out.Lines) maxWidth = std::max(maxWidth, float(fm.horizontalAdvance(l)));
  const float total = lineHeight * float(out.Lines.size());
  // Text taller than the box is not moved back inside: centred in a box from 0 to 20, two lines of
  // 16 start at -6.
  float top = rect.Top;
  if (vert == TTextAlign::Center) top = rect.Top + (rect.Height() - total) / 2;
  else if (vert == TTextAlign::Trailing) top = rect.Bottom - total;
  // Every line is aligned by its own width, whereas the bounds below are aligned by the widest
  // line.
  for (int i = 0; i < out.Lines.size(); ++i) {
    const float w = float(fm.horizontalAdvance(out.Lines[i]));
    float left = rect.Left;
    if (horz == TTextAlign::Center) left = rect.Left + (rect.Width() - w) / 2;
    else if (horz == TTextAlign::Trailing) left = rect.Right - w;
    out.LineRects.append(TRectF::FromSize(left, top + lineHeight * float(i), w, lineHeight));
  }
  float bl = rect.Left;
  if (horz == TTextAlign::Center) bl = rect.Left + (rect.Width() - maxWidth) / 2;
  else if (horz == TTextAlign::Trailing) bl = rect.Right - maxWidth;
  out.Bounds = TRectF::FromSize(bl, top, maxWidth, total);
  return out;
}

// ---- canvas ----

TCanvas::TCanvas(QPainter* painter, float width, float height)
    : FPainter(painter),
      FExternal(painter != nullptr),
      FWidth(width),
      FHeight(height),
      FFill(std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF000000)),
      FFont(std::make_unique<TFont>()) {
  // If either size is missing, both are taken from the device, even when the other was given.
  if (painter && painter->device() && (width <= 0 || height <= 0)) {
    FWidth = float(painter->device()->width());
    FHeight = float(painter->device()->height());
  }
}

// Only the pointer is kept, so the image must outlive the canvas. The painter is opened and the
// size read in BeginScene, not here.
TCanvas::TCanvas(QImage* image)
    : FImage(image),
      FFill(std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF000000)),
      FFont(std::make_unique<TFont>()) {}

// Ends only a painter the canvas opened itself; one passed in belongs to the caller.
TCanvas::~TCanvas() {
  if (FOwnPainter && FOwnPainter->isActive()) FOwnPainter->end();
}

// Scenes nest. For an image only the outermost call opens the painter and reads the size, and a
// failed call leaves the count at 0, so it needs no EndScene. With a supplied painter the calls
// are merely counted.
bool TCanvas::BeginScene() {
  if (FExternal) {
    ++FSceneCount;
    return FPainter && FPainter->isActive();
  }
  if (!FImage || FImage->isNull()) return false;
  if (FSceneCount++ == 0) {
    FOwnPainter = std::make_unique<QPainter>();
    // Fails, for example, when another painter is already active on the image.
    if (!FOwnPainter->begin(FImage)) {
      FOwnPainter.reset();
      FSceneCount = 0;
      return false;
    }
    FOwnPainter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    FPainter = FOwnPainter.get();
    FWidth = float(FImage->width());
    FHeight = float(FImage->height());
  }
  return true;
}

// The painter closes only when the outermost scene ends; surplus calls do nothing.
void TCanvas::EndScene() {
  if (FSceneCount <= 0) return;
  if (--FSceneCount > 0 || FExternal) return;
  if (FOwnPainter) FOwnPainter->end();
  FOwnPainter.reset();
  FPainter = nullptr;
  // Saved states die with the painter, so tokens must start from 1 again in the next scene.
  FSaveCount = 0;
}

QPainter* TCanvas::Painter() const { return Ready() ? FPainter : nullptr; }

// The gate for painting: on an image canvas, drawing outside a scene is silently dropped. A
// supplied painter counts as ready whenever it is active, with or without BeginScene.
bool TCanvas::Ready() const { return FPainter && FPainter->isActive(); }

QRectF TCanvas::StrokeRect(const TRectF& r) const { return r.Normalized().ToQt(); }

// Covers the whole device whatever transform and clip are set, and puts them back afterwards.
void TCanvas::Clear(TAlphaColor color) {
  if (!Ready()) return;
  FPainter->save();
  FPainter->resetTransform();
  FPainter->setClipping(false);
  // Source mode replaces the pixels; with normal blending a transparent colour would leave the old
  // ones in place.
  FPainter->setCompositionMode(QPainter::CompositionMode_Source);
  FPainter->fillRect(QRectF(0, 0, FPainter->device()->width(), FPainter->device()->height()), ToQColor(color));
  FPainter->restore();
}

// Unlike Clear, this keeps the current transform and clip, so the rectangle is in the caller's
// coordinates.
void TCanvas::ClearRect(const TRectF& r, TAlphaColor color) {
  if (!Ready()) return;
  FPainter->save();
  FPainter->setCompositionMode(QPainter::CompositionMode_Source);
  FPainter->fillRect(r.Normalized().ToQt(), ToQColor(color));
  FPainter->restore();
}

// The brush is fitted to the path's bounds, so a gradient spans each shape rather than the canvas.
void TCanvas::FillPath(const QPainterPath& path, float opacity) {
  if (!Ready() || !FFill->IsVisible()) return;
  FPainter->fillPath(path, FFill->ToQBrush(path.boundingRect(), opacity));
}

void TCanvas::DrawPath(const QPainterPath& path, float opacity) {
  if (!Ready()) return;
  const QPen pen = FStroke->ToQPen(path.boundingRect(), opacity);
  if (pen.style() == Qt::NoPen) return;
  FPainter->strokePath(path, pen);
}

void TCanvas::FillRect(const TRectF& r, float xRadius, float yRadius, TCorners corners, float opacity, TCornerType cornerType) {
  FillPath(RoundRectPath(r, xRadius, yRadius, corners, cornerType), opacity);
}

void TCanvas::DrawRect(const TRectF& r, float xRadius, float yRadius, TCorners corners, float opacity, TCornerType cornerType) {
  DrawPath(RoundRectPath(r, xRadius, yRadius, corners, cornerType), opacity);
}

// The radii, corners and corner type matter only when all sides are drawn; a partial set gives
// straight edges. Each side is its own subpath, so neighbouring sides end in caps and are not
// joined.
void TCanvas::DrawRectSides(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity, TSides sides,
                            TCornerType cornerType) {
  if (sides == AllSides()) {
    DrawRect(rect, xRadius, yRadius, corners, opacity, cornerType);
    return;
  }
  const TRectF r = rect.Normalized();
  QPainterPath path;
  auto side = [&](TSide s, QPointF a, QPointF b) {
    if (!sides.Contains(s)) return;
    path.moveTo(a);
    path.lineTo(b);
  };
  side(TSide::Top, {r.Left, r.Top}, {r.Right, r.Top});
  side(TSide::Right, {r.Right, r.Top}, {r.Right, r.Bottom});
  side(TSide::Bottom, {r.Right, r.Bottom}, {r.Left, r.Bottom});
  side(TSide::Left, {r.Left, r.Bottom}, {r.Left, r.Top});
  DrawPath(path, opacity);
}

void TCanvas::FillEllipse(const TRectF& r, float opacity) {
  QPainterPath p;
  p.addEllipse(r.Normalized().ToQt());
  FillPath(p, opacity);
}

void TCanvas::DrawEllipse(const TRectF& r, float opacity) {
  QPainterPath p;
  p.addEllipse(StrokeRect(r));
  DrawPath(p, opacity);
}

void TCanvas::DrawLine(const TPointF& p1, const TPointF& p2, float opacity) {
  if (!Ready()) return;
  // Normalized because the second point may lie left of or above the first: (10, 5) to (0, 0)
  // gives a 10 x 5 box at the origin.
  const QRectF bounds = QRectF(p1.ToQt(), p2.ToQt()).normalized();
  const QPen pen = FStroke->ToQPen(bounds, opacity);
  if (pen.style() == Qt::NoPen) return;
  FPainter->setPen(pen);
  FPainter->drawLine(p1.ToQt(), p2.ToQt());
  FPainter->setPen(Qt::NoPen);
}

namespace {
// Angle 0 points right, so start 0 and sweep 90 runs from the right to the bottom. The radii are
// half the box's sides.
QPainterPath ArcPath(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle, bool pie) {
  const QRectF box(center.X - radius.X, center.Y - radius.Y, 2 * radius.X, 2 * radius.Y);
  QPainterPath p;
  // Qt counts angles counter-clockwise; screen angles here go clockwise.
  if (pie) p.moveTo(center.ToQt());
  else p.arcMoveTo(box, -startAngle);
  // arcTo first draws a line from the current point to the arc's start. For a pie that is one
  // straight edge and closing gives the other; for an open arc, arcMoveTo has already moved there,
  // so no line appears.
  p.arcTo(box, -startAngle, -sweepAngle);
  if (pie) p.closeSubpath();
  return p;
}
}  // namespace

void TCanvas::DrawArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle, float opacity) {
  DrawPath(ArcPath(center, radius, startAngle, sweepAngle, false), opacity);
}

void TCanvas::FillArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle, float opacity) {
  FillPath(ArcPath(center, radius, startAngle, sweepAngle, true), opacity);
}

void TCanvas::FillPath(const TPathData& path, float opacity) { FillPath(path.Path(), opacity); }
void TCanvas::DrawPath(const TPathData& path, float opacity) { DrawPath(path.Path(), opacity); }

namespace {
QPainterPath PolygonPath(const QList<TPointF>& points) {
  QPolygonF poly;
  for (const TPointF& p : points) poly.append(p.ToQt());
  QPainterPath path;
  path.addPolygon(poly);
  // addPolygon leaves the outline open; closing adds the edge from the last point to the first,
  // which DrawPolygon needs to stroke it.
  if (!poly.isEmpty()) path.closeSubpath();
  return path;
}
}  // namespace

void TCanvas::FillPolygon(const QList<TPointF>& points, float opacity) { FillPath(PolygonPath(points), opacity); }
void TCanvas::DrawPolygon(const QList<TPointF>& points, float opacity) { DrawPath(PolygonPath(points), opacity); }

void TCanvas::FillText(const TRectF& r, const QString& text, bool wordWrap, float opacity, TFillTextFlags flags,
                       TTextAlign horz, TTextAlign vert, TTextTrimming trimming) {
  if (!Ready() || text.isEmpty() || !FFill->IsVisible()) return;
  const QFont font = FFont->ToQFont();
  // Leading and trailing swap before the layout, which itself knows only left and right; centred
  // text is unaffected.
  if (flags.Contains(TFillTextFlag::RightToLeft)) {
    if (horz == TTextAlign::Leading) horz = TTextAlign::Trailing;
    else if (horz == TTextAlign::Trailing) horz = TTextAlign::Leading;
  }
  const TTextLayoutResult layout = LayoutText(font, r, text, wordWrap, horz, vert, trimming);
  const QFontMetricsF fm(font);
  FPainter->save();
  FPainter->setFont(font);
  // Text takes its colour from the pen, so the fill brush is wrapped in one. A gradient spans the
  // whole of `r`, not each line.
  FPainter->setPen(QPen(FFill->ToQBrush(r.ToQt(), opacity), 1));
  for (int i = 0; i < layout.Lines.size(); ++i) {
    const TRectF& lr = layout.LineRects[i];
    // drawText expects the baseline, not the top: a line at 10 with an ascent of 12 is drawn at
    // 22.
    FPainter->drawText(QPointF(lr.Left, lr.Top + fm.ascent()), layout.Lines[i]);
  }
  FPainter->restore();
}

float TCanvas::TextWidth(const QString& text) const {
  const QFontMetricsF fm(FFont->ToQFont());
  float w = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, float(fm.horizontalAdvance(line)));
  return w;
}

// Counts line feeds plus one, so "a\nb" is two lines high and empty text one.
float TCanvas::TextHeight(const QString& text) const {
  const QFontMetricsF fm(FFont->ToQFont());
  return float(fm.height()) * float(std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1));
}

// `r` goes in as the box to lay out in and comes back as the bounds of the text.
void TCanvas::MeasureText(TRectF& r, const QString& text, bool wordWrap, TFillTextFlags, TTextAlign horz, TTextAlign vert) const {
  r = LayoutText(FFont->ToQFont(), r, text, wordWrap, horz, vert).Bounds;
}

void TCanvas::DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed) {
  // Written as a negated test so that a NaN opacity is rejected as well.
  if (!Ready() || bitmap.IsEmpty() || !(opacity > 0)) return;
  FPainter->save();
  // Multiplies with the opacity already set: 0.5 on a painter at 0.5 draws at 0.25. Values above 1
  // count as 1.
  FPainter->setOpacity(FPainter->opacity() * std::min(1.0f, opacity));
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
  FPainter->drawImage(dst.ToQt(), bitmap.Image(), src.ToQt());
  FPainter->restore();
}

// The token is the depth after saving, from 1 up; 0 means nothing was saved, and RestoreState
// ignores it.
int TCanvas::SaveState() {
  if (!Ready()) return 0;
  FPainter->save();
  return ++FSaveCount;
}

// Unwinds to the state before the matching SaveState, including later saves left open: with three
// saved, token 2 restores twice and leaves one. Using the same token again then does nothing.
void TCanvas::RestoreState(int token) {
  if (!Ready() || token <= 0) return;
  while (FSaveCount >= token) {
    FPainter->restore();
    --FSaveCount;
  }
}

// Can only narrow the clip; to widen it again, bracket the call with SaveState and RestoreState.
void TCanvas::IntersectClipRect(const TRectF& r) {
  if (Ready()) FPainter->setClipRect(r.ToQt(), Qt::IntersectClip);
}

// Transforms build on the current one, so order counts: Translate(10, 0) then ScaleBy(2, 2) puts x
// = 5 at 20, the reverse order at 30.
void TCanvas::Translate(float dx, float dy) {
  if (Ready()) FPainter->translate(dx, dy);
}

void TCanvas::ScaleBy(float sx, float sy) {
  if (Ready()) FPainter->scale(sx, sy);
}

void TCanvas::Rotate(float degrees) {
  if (Ready()) FPainter->rotate(degrees);
}

QV_CLASS(TCanvas, TObject)
  .Property("Fill", &TCanvas::Fill)
  .Property("Stroke", &TCanvas::Stroke)
  .Property("Font", &TCanvas::Font)
  .Property("Width", &TCanvas::Width)
  .Property("Height", &TCanvas::Height)
  .Method("BeginScene", &TCanvas::BeginScene)
  .Method("EndScene", &TCanvas::EndScene)
  .Method("Clear", &TCanvas::Clear).Params({"AColor"}).ParamType(0, QStringLiteral("TAlphaColor"))
  .Method("FillRect", [](TCanvas& c, const TRectF& r, float xr, float yr, TCorners corners, float opacity) {
    // The published form has no corner type, which is left to the method's default.
    c.FillRect(r, xr, yr, corners, opacity);
  }).Params({"ARect", "XRadius", "YRadius", "ACorners", "AOpacity"})
  .Method("DrawRect", [](TCanvas& c, const TRectF& r, float xr, float yr, TCorners corners, float opacity) {
    c.DrawRect(r, xr, yr, corners, opacity);
  }).Params({"ARect", "XRadius", "YRadius", "ACorners", "AOpacity"})
  .Method("FillEllipse", &TCanvas::FillEllipse).Params({"ARect", "AOpacity"})
  .Method("DrawEllipse", &TCanvas::DrawEllipse).Params({"ARect", "AOpacity"})
  .Method("DrawLine", &TCanvas::DrawLine).Params({"APt1", "APt2", "AOpacity"})
  .Method("DrawArc", &TCanvas::DrawArc).Params({"ACenter", "ARadius", "AStartAngle", "ASweepAngle", "AOpacity"})
  .Method("FillArc", &TCanvas::FillArc).Params({"ACenter", "ARadius", "AStartAngle", "ASweepAngle", "AOpacity"})
  .Method("FillText", [](TCanvas& c, const TRectF& r, const QString& text, bool wordWrap, float opacity,
                         TFillTextFlags flags, TTextAlign horz, TTextAlign vert) {
    // Trimming is not published and keeps its default.
    c.FillText(r, text, wordWrap, opacity, flags, horz, vert);
  }).Params({"ARect", "AText", "WordWrap", "AOpacity", "Flags", "ATextAlign", "AVTextAlign"})
  .Method("TextWidth", &TCanvas::TextWidth).Params({"AText"})
  .Method("TextHeight", &TCanvas::TextHeight).Params({"AText"})
  .Method("DrawBitmap", [](TCanvas& c, TBitmap* b, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed) {
    // The published method takes a pointer, so null is turned away before it is dereferenced.
    if (b) c.DrawBitmap(*b, src, dst, opacity, highSpeed);
  }).Params({"ABitmap", "SrcRect", "DstRect", "AOpacity", "HighSpeed"})
QV_END_CLASS

// ---- layer ----

TCanvasLayer::TCanvasLayer() = default;

// The painter must finish while the image it draws on still exists.
TCanvasLayer::~TCanvasLayer() {
  if (FCanvas)
    while (FCanvas->InScene()) FCanvas->EndScene();
}

void TCanvasLayer::Resize(int width, int height) {
  // A control larger than a bitmap may be keeps a layer of the largest allowed size: drawing
  // beyond it is dropped rather than failing the control's resize.
  width = std::clamp(width, 0, kMaxBitmapSide);
  height = std::clamp(height, 0, kMaxBitmapSide);
  // Over the pixel limit only the height gives way: were the limit 1,000,000, a 2000 x 800 layer
  // would become 2000 x 500. The product is taken in 64 bits so that it cannot overflow an int.
  if (qint64(width) * height > kMaxBitmapPixels) height = int(kMaxBitmapPixels / std::max(1, width));
  if (width == FImage.width() && height == FImage.height()) return;
  const bool drawing = FCanvas && FCanvas->InScene();
  // The open painter works on the image about to be replaced, so it must end first; `drawing`
  // remembers to reopen the scene at the new size.
  if (drawing)
    while (FCanvas->InScene()) FCanvas->EndScene();
  QImage next;
  if (width > 0 && height > 0) {
    next = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    // What was drawn is carried over unscaled from the top left; anything outside the new size is
    // lost.
    if (FDirty && !FImage.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, FImage);
    }
  }
  FImage = next;
  // The canvas goes too, along with its brushes, font and saved states. Pointers obtained from
  // Canvas() before a change of size are no longer valid and must be fetched again.
  FCanvas.reset();
  if (drawing) Canvas();
}

// Opens a scene if none is running and leaves it open for further drawing. The layer counts as
// dirty as soon as the canvas is handed out, since what is drawn through it is not tracked.
TCanvas* TCanvasLayer::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
  if (!FCanvas->InScene()) FCanvas->BeginScene();
  FDirty = true;
  return FCanvas.get();
}

// An undrawn layer is already transparent, so the fill is skipped. The canvas object stays, with
// its brushes and font.
void TCanvasLayer::Clear() {
  if (FCanvas)
    while (FCanvas->InScene()) FCanvas->EndScene();
  if (FDirty && !FImage.isNull()) FImage.fill(Qt::transparent);
  FDirty = false;
}

// Paints nothing unless Canvas() was called since the last Clear. The layer stays dirty, so it can
// be painted repeatedly, but the scene has ended: call Canvas() again before drawing more.
void TCanvasLayer::PaintOnto(QPainter& painter) {
  if (!FDirty || FImage.isNull()) return;
  // The layer's own painter must be done before its image is read.
  if (FCanvas)
    while (FCanvas->InScene()) FCanvas->EndScene();
  painter.drawImage(0, 0, FImage);
}
