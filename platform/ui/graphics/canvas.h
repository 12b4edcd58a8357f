// The canvas: the drawing calls of controls and scripts over a QPainter, with the current
// Fill, Stroke and Font. A canvas draws onto
//  - a painter that someone else began (a control's paint event): TCanvas(QPainter*);
//  - a bitmap: TBitmap::Canvas(), between BeginScene and EndScene;
//  - a layer (TCanvasLayer): what scripts draw on a control outside its painting, kept and
//    shown over the control until its next repaint.
// Text is measured with the Font without any painter, so measuring works anywhere.
#pragma once

#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/pathdata.h"
#include "platform/ui/graphics/textsettings.h"

#include <QPainter>

enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
QV_ENUM(TCorner, "TopLeft", "TopRight", "BottomLeft", "BottomRight")
using TCorners = TSet<TCorner>;
QV_SET(TCorners, TCorner)
inline TCorners AllCorners() { return TCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight}; }

enum class TCornerType { Round, Bevel, InnerRound, InnerLine };
QV_ENUM(TCornerType, "Round", "Bevel", "InnerRound", "InnerLine")

enum class TSide { Top, Left, Bottom, Right };
QV_ENUM(TSide, "Top", "Left", "Bottom", "Right")
using TSides = TSet<TSide>;
QV_SET(TSides, TSide)
inline TSides AllSides() { return TSides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right}; }

enum class TFillTextFlag { RightToLeft };
QV_ENUM(TFillTextFlag, "RightToLeft")
using TFillTextFlags = TSet<TFillTextFlag>;
QV_SET(TFillTextFlags, TFillTextFlag)

// The path of a rectangle with rounded (or bevelled ...) corners; radii are clamped to half
// the sides.
QPainterPath RoundRectPath(const TRectF& r, float xRadius, float yRadius, TCorners corners,
                           TCornerType cornerType = TCornerType::Round);

// Lays text out in a rectangle: where each line goes and the box it takes.
struct TTextLayoutResult {
  TRectF Bounds;        // the box the text takes (aligned in the rectangle)
  QStringList Lines;    // the lines drawn (after wrapping and trimming)
  QList<TRectF> LineRects;
};
TTextLayoutResult LayoutText(const QFont& font, const TRectF& rect, const QString& text, bool wordWrap,
                             TTextAlign horz, TTextAlign vert, TTextTrimming trimming = TTextTrimming::None);

// Scripts reach a canvas as a TCanvas object (its drawing methods are registered).
class TCanvas : public TObject {
  QV_OBJECT(TCanvas)
  // Draws with `painter`, which its owner began and ends. `width`/`height`: the area.
  explicit TCanvas(QPainter* painter, float width = 0, float height = 0);
  // Draws into `image` (premultiplied ARGB32) between BeginScene and EndScene.
  explicit TCanvas(QImage* image);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Begins drawing (nests; true when drawing is possible); EndScene ends the outermost.
  bool BeginScene();
  void EndScene();
  bool InScene() const { return FSceneCount > 0 || FExternal; }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }

  TBrush* Fill() const { return FFill.get(); }
  TStrokeBrush* Stroke() const { return FStroke.get(); }
  TFont* Font() const { return FFont.get(); }

  // The whole area cleared (replaced, not blended) to `color`.
  void Clear(TAlphaColor color);
  void ClearRect(const TRectF& r, TAlphaColor color);

  void FillRect(const TRectF& r, float xRadius, float yRadius, TCorners corners, float opacity,
                TCornerType cornerType = TCornerType::Round);
  void FillRect(const TRectF& r, float opacity) { FillRect(r, 0, 0, AllCorners(), opacity); }
  void DrawRect(const TRectF& r, float xRadius, float yRadius, TCorners corners, float opacity,
                TCornerType cornerType = TCornerType::Round);
  void DrawRect(const TRectF& r, float opacity) { DrawRect(r, 0, 0, AllCorners(), opacity); }
  // Only the given sides of the rectangle.
  void DrawRectSides(const TRectF& r, float xRadius, float yRadius, TCorners corners, float opacity, TSides sides,
                     TCornerType cornerType = TCornerType::Round);
  void FillEllipse(const TRectF& r, float opacity);
  void DrawEllipse(const TRectF& r, float opacity);
  void DrawLine(const TPointF& p1, const TPointF& p2, float opacity);
  // Angles in degrees, clockwise from the positive x axis (screen coordinates).
  void DrawArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle, float opacity);
  void FillArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle, float opacity);
  void FillPath(const TPathData& path, float opacity);
  void DrawPath(const TPathData& path, float opacity);
  void FillPath(const QPainterPath& path, float opacity);
  void DrawPath(const QPainterPath& path, float opacity);
  void FillPolygon(const QList<TPointF>& points, float opacity);
  void DrawPolygon(const QList<TPointF>& points, float opacity);

  // Text with the Font in the Fill's colour.
  void FillText(const TRectF& r, const QString& text, bool wordWrap, float opacity, TFillTextFlags flags,
                TTextAlign horz, TTextAlign vert = TTextAlign::Center, TTextTrimming trimming = TTextTrimming::None);
  float TextWidth(const QString& text) const;
  float TextHeight(const QString& text) const;
  // The box `text` takes in `r` (r becomes it).
  void MeasureText(TRectF& r, const QString& text, bool wordWrap, TFillTextFlags flags, TTextAlign horz,
                   TTextAlign vert) const;

  // `src` of the bitmap into `dst`; smooth unless `highSpeed`.
  void DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, float opacity, bool highSpeed = false);

  // Saves painter state (clip, transform); returns a token for RestoreState.
  int SaveState();
  void RestoreState(int token);
  void IntersectClipRect(const TRectF& r);
  // Moves, scales or rotates what follows (relative to the current transform).
  void Translate(float dx, float dy);
  void ScaleBy(float sx, float sy);
  void Rotate(float degrees);

  // The painter while drawing is possible, else null.
  QPainter* Painter() const;

private:
  bool Ready() const;
  QRectF StrokeRect(const TRectF& r) const;
  QPainter* FPainter = nullptr;
  bool FExternal = false;
  QImage* FImage = nullptr;
  std::unique_ptr<QPainter> FOwnPainter;
  int FSceneCount = 0;
  int FSaveCount = 0;
  float FWidth = 0, FHeight = 0;
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
  std::unique_ptr<TFont> FFont;
};

// What is drawn on a control outside its painting: a transparent image of the control's size
// with a canvas on it. The control shows it over its own painting (PaintOnto at the end of
// its paint event) and clears it when it is repainted (Repaint). Resize keeps what fits; a
// size beyond the bitmap limits is cut down to them.
class TCanvasLayer {
public:
  TCanvasLayer();
  ~TCanvasLayer();
  void Resize(int width, int height);
  // The layer's canvas, inside a scene: draw calls land in the layer at once.
  TCanvas* Canvas();
  // Ends the scene (if any) and forgets everything drawn.
  void Clear();
  bool IsEmpty() const { return !FDirty; }
  // Draws the layer with `painter` at (0, 0).
  void PaintOnto(QPainter& painter);
  const QImage& Image() const { return FImage; }

private:
  QImage FImage;
  std::unique_ptr<TCanvas> FCanvas;
  bool FDirty = false;
};
