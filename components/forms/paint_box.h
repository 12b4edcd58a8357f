#pragma once
// TqvPaintBox: a paint box that keeps a drawing. The user draws with the mouse using the
// current tool (pen, line, rectangle, ellipse, background fill, bitmap stamp); scripts stamp
// bitmaps and text onto it, fill it, and load and save it. Drawing is anti-aliased with round
// caps. A saved copy of the drawing follows every change, so a resize stretches the picture
// over the background instead of losing it.

#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/shapes.h"

#include <QImage>
#include <memory>

class TBitmap;
class TFont;
class TStream;

enum TFunctionDraw { fdNone, fdPen, fdLine, fdRectangle, fdEllipse, fdFillBgr, fdBitmapStamp, fdPolyLine };
QV_ENUM(TFunctionDraw, "fdNone", "fdPen", "fdLine", "fdRectangle", "fdEllipse", "fdFillBgr", "fdBitmapStamp",
        "fdPolyLine")

class TqvPaintBox : public TPaintBox {
  QV_OBJECT(TqvPaintBox)
  explicit TqvPaintBox(TComponent* AOwner = nullptr);
  ~TqvPaintBox() override;

  static constexpr int kJpegQuality = 93;

  void StampBitmap(float X, float Y, TBitmap* B);
  void StampText(float X, float Y, TFont* F, const QString& Text);
  void FillColor(TAlphaColor color);
  void MouseLeaveDrawing();
  void SaveToJPEGStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void SaveToFile(const QString& AFileName);
  void LoadFromFile(const QString& AFileName);
  void LoadFromStream(TStream* Stream);
  void SaveToBitmap(TBitmap* B);
  void SaveToBitmap(TBitmap* B, int Width, int Height);
  void LoadFromBitmap(TBitmap* B);

  TBitmap* BitmapStamp() const { return FStamp.get(); }
  void SetBitmapStamp(TBitmap* v);
  TFunctionDraw FuncDraw() const { return FFuncDraw; }
  void SetFuncDraw(TFunctionDraw v) { FFuncDraw = v; }
  float Thickness() const { return FThickness; }
  void SetThickness(float v) { FThickness = v; }
  TAlphaColor ForegroundColor() const { return FForeground; }
  void SetForegroundColor(TAlphaColor v) { FForeground = v; }
  TAlphaColor BackgroundColor() const { return FBackground; }
  void SetBackgroundColor(TAlphaColor v) { FBackground = v; }
  bool NoFill() const { return FNoFill; }
  void SetNoFill(bool v) { FNoFill = v; }
  bool Drawing() const { return FDrawing; }

  // The drawing in straight ARGB (for tests and scripts that save it).
  TAlphaColor DrawingPixel(int x, int y) const;
  const QImage& DrawingImage() const { return FDraw; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint(QPainter& painter) override;
  void Resize() override;

private:
  void DrawShape(QPainter& p);
  void Commit();
  void SaveCopy() { FOrig = FDraw; }
  void StartDrawing(float x, float y);
  void EndDrawing(float x, float y);
  void SetDrawing(const QImage& image);

  bool FDrawing = false;
  std::unique_ptr<TBitmap> FStamp;
  TFunctionDraw FFuncDraw = fdPen;
  QImage FDraw, FOrig;
  TRectF FDrawRect;
  TPointF FFrom{-1, -1}, FTo{-1, -1};
  float FThickness = 1;
  TAlphaColor FForeground = 0xFF000000, FBackground = 0xFFFFFFFF;
  bool FNoFill = false;
  bool FMouseMoved = false, FMouseDowned = false;
};
