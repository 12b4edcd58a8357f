/*
 * Registers the geometry records by field name and implements the aspect-preserving fit. TSizeF
 * exposes its two members under two names each, so cx and Width read and write the same value.
 */
#include "platform/ui/graphics/geometry.h"

QV_RECORD(TPointF)
  .Field("X", &TPointF::X)
  .Field("Y", &TPointF::Y)
QV_END_RECORD

QV_RECORD(TSizeF)
  .Field("Width", &TSizeF::Width)
  .Field("Height", &TSizeF::Height)
  .Field("cx", &TSizeF::Width)
  .Field("cy", &TSizeF::Height)
QV_END_RECORD

QV_RECORD(TRectF)
  .Field("Left", &TRectF::Left)
  .Field("Top", &TRectF::Top)
  .Field("Right", &TRectF::Right)
  .Field("Bottom", &TRectF::Bottom)
  .Method("Width", &TRectF::Width)
  .Method("Height", &TRectF::Height)
QV_END_RECORD

TRectF FitRect(const TRectF& r, const TRectF& bounds, bool noGrow) {
  const float w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0 || bounds.IsEmpty()) return TRectF(bounds.Left, bounds.Top, bounds.Left, bounds.Top);
  // The tighter side decides: 200 x 100 into 50 x 50 gives min(0.25, 0.5) = 0.25, hence 50 x 25,
  // placed 12.5 below the top.
  float scale = std::min(bounds.Width() / w, bounds.Height() / h);
  if (noGrow && scale > 1) scale = 1;
  const float nw = w * scale, nh = h * scale;
  const float x = bounds.Left + (bounds.Width() - nw) / 2, y = bounds.Top + (bounds.Height() - nh) / 2;
  return TRectF(x, y, x + nw, y + nh);
}
