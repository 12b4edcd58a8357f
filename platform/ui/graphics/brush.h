// Brushes: how shapes are filled (none, a colour, a gradient, a bitmap) and stroked (the same
// plus thickness, caps, dashes and joins). Each is a persistent with published properties, so
// "Fill.Color = claWhite" and "Stroke.Thickness = 2" stream as form text; a brush tells its
// owner about every change through OnChanged.
//
// The owner's defaults (a shape fills 0xFFE0E0E0, strokes black) are given at construction:
// the kind and colour are written only when they differ from them.
#pragma once

#include "platform/objtext/objcollection.h"
#include "platform/ui/graphics/bitmap.h"

#include <QBrush>
#include <QPen>

enum class TBrushKind { None, Solid, Gradient, Bitmap, Resource };
QV_ENUM(TBrushKind, "None", "Solid", "Gradient", "Bitmap", "Resource")

// How a brush bitmap covers the area.
enum class TWrapMode { Tile, TileOriginal, TileStretch };
QV_ENUM(TWrapMode, "Tile", "TileOriginal", "TileStretch")

enum class TGradientStyle { Linear, Radial };
QV_ENUM(TGradientStyle, "Linear", "Radial")

enum class TStrokeCap { Flat, Round };
QV_ENUM(TStrokeCap, "Flat", "Round")
enum class TStrokeJoin { Miter, Round, Bevel };
QV_ENUM(TStrokeJoin, "Miter", "Round", "Bevel")
enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
QV_ENUM(TStrokeDash, "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom")

// The most values a custom dash pattern may have.
inline constexpr int kMaxCustomDashLength = 64;

// EConvertError unless `pattern` is a dash pattern: 1 .. kMaxCustomDashLength finite values,
// none negative, not all 0.
void CheckCustomDash(const QList<float>& pattern);

// A point of a gradient: a colour at an offset 0 .. 1 along it.
class TGradientPoint : public TObjCollectionItem {
  QV_OBJECT(TGradientPoint)
  explicit TGradientPoint(TCollection* collection = nullptr) : TObjCollectionItem(collection) {}
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor c);
  float Offset() const { return FOffset; }
  void SetOffset(float o);
  void Assign(const TPersistent* source) override;

private:
  TAlphaColor FColor = 0;
  float FOffset = 0;
};

// A position in the unit square (0 .. 1 on both axes) of a gradient.
class TGradientPosition : public TPersistent {
  QV_OBJECT(TGradientPosition)
  TGradientPosition(float x = 0, float y = 0) : FX(x), FY(y) {}
  float X() const { return FX; }
  float Y() const { return FY; }
  void SetX(float v);
  void SetY(float v);
  std::function<void()> OnChange;

private:
  float FX, FY;
};

class TGradient : public TPersistent {
  QV_OBJECT(TGradient)
  // Black at 0 to white at 1, linear from the top (0.5, 0) to the bottom (0.5, 1).
  TGradient();
  ~TGradient() override;
  TGradientStyle Style() const { return FStyle; }
  void SetStyle(TGradientStyle s);
  TObjCollection* Points() const { return FPoints.get(); }
  TGradientPoint* Point(int i) const { return dynamic_cast<TGradientPoint*>(FPoints->Items(i)); }
  TGradientPoint* AddPoint(TAlphaColor color, float offset);
  TGradientPosition* StartPosition() const { return FStart.get(); }
  TGradientPosition* StopPosition() const { return FStop.get(); }
  // The colour at `offset` 0 .. 1 (points in offset order, blended between neighbours).
  TAlphaColor InterpolateColor(float offset) const;
  bool IsDefault() const;
  void Assign(const TPersistent* source) override;
  // The Qt gradient over `rect` with the points' alpha multiplied by `opacity`.
  QBrush ToQBrush(const QRectF& rect, double opacity) const;

  std::function<void()> OnChanged;
  void Changed();

private:
  TGradientStyle FStyle = TGradientStyle::Linear;
  std::unique_ptr<TObjCollection> FPoints;
  std::unique_ptr<TGradientPosition> FStart, FStop;
};

// The bitmap of a bitmap brush and how it wraps.
class TBrushBitmap : public TPersistent {
  QV_OBJECT(TBrushBitmap)
  TBrushBitmap();
  ~TBrushBitmap() override;
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* b) { FBitmap->Assign(b); }
  TWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode m);
  void Assign(const TPersistent* source) override;
  std::function<void()> OnChanged;

private:
  std::unique_ptr<TBitmap> FBitmap;
  TWrapMode FWrapMode = TWrapMode::Tile;
};

class TBrush : public TPersistent {
  QV_OBJECT(TBrush)
  explicit TBrush(TBrushKind defaultKind = TBrushKind::Solid, TAlphaColor defaultColor = 0xFFFFFFFF);
  ~TBrush() override;

  TBrushKind Kind() const { return FKind; }
  void SetKind(TBrushKind k);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor c);
  // The gradient and the bitmap are made when first asked for (most brushes are plain colours).
  TGradient* Gradient() const;
  void SetGradient(TGradient* g) { Gradient()->Assign(g); }
  TBrushBitmap* Bitmap() const;
  void SetBitmap(TBrushBitmap* b) { Bitmap()->Assign(b); }
  // The name of a style resource for the Resource kind (drawn as None when not found).
  const QString& Resource() const { return FResource; }
  void SetResource(const QString& r);

  TBrushKind DefaultKind() const { return FDefaultKind; }
  TAlphaColor DefaultColor() const { return FDefaultColor; }
  void SetDefaults(TBrushKind kind, TAlphaColor color) { FDefaultKind = kind; FDefaultColor = color; }

  void Assign(const TPersistent* source) override;
  // The Qt brush painting `rect` at `opacity` (Qt::NoBrush for None and Resource: the owner
  // resolves a resource and paints with the brush it names).
  QBrush ToQBrush(const QRectF& rect, double opacity = 1) const;
  bool IsVisible() const { return FKind != TBrushKind::None && FKind != TBrushKind::Resource; }

  std::function<void()> OnChanged;
  void Changed();

private:
  TBrushKind FKind, FDefaultKind;
  TAlphaColor FColor, FDefaultColor;
  QString FResource;
  mutable std::unique_ptr<TGradient> FGradient;
  mutable std::unique_ptr<TBrushBitmap> FBitmap;
};

class TStrokeBrush : public TBrush {
  QV_OBJECT(TStrokeBrush)
  explicit TStrokeBrush(TBrushKind defaultKind = TBrushKind::Solid, TAlphaColor defaultColor = 0xFF000000);
  float Thickness() const { return FThickness; }
  void SetThickness(float t);  // negative becomes 0
  TStrokeCap Cap() const { return FCap; }
  void SetCap(TStrokeCap c);
  TStrokeDash Dash() const { return FDash; }
  void SetDash(TStrokeDash d);
  TStrokeJoin Join() const { return FJoin; }
  void SetJoin(TStrokeJoin j);
  // Custom dash pattern in units of the thickness (dash, gap, ...); sets Dash to Custom.
  // A bad pattern (CheckCustomDash) or a non-finite offset raises EConvertError and changes
  // nothing.
  void SetCustomDash(const QList<float>& pattern, float offset = 0);
  const QList<float>& CustomDash() const { return FCustomDash; }
  // Only the pattern (Dash stays as it is): what form text reads; checked as above.
  void SetCustomDashPattern(const QList<float>& pattern);
  // Where in the pattern the stroke starts, in units of the thickness.
  float DashOffset() const { return FDashOffset; }
  void SetDashOffset(float v);

  void Assign(const TPersistent* source) override;
  // The Qt pen stroking within `rect` (for gradient and bitmap strokes) at `opacity`;
  // Qt::NoPen for None or a zero thickness. A Resource stroke paints with `resolved` (the
  // brush its resource names, null when none: Qt::NoPen) and its own thickness and dashes.
  QPen ToQPen(const QRectF& rect, double opacity = 1, const TBrush* resolved = nullptr) const;

private:
  float FThickness = 1;
  TStrokeCap FCap = TStrokeCap::Flat;
  TStrokeDash FDash = TStrokeDash::Solid;
  TStrokeJoin FJoin = TStrokeJoin::Miter;
  QList<float> FCustomDash;
  float FDashOffset = 0;
};
