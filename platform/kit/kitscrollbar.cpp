/*
 * Turns content length, view length and offset into a thumb rectangle, and mouse positions back
 * into offsets. Press and Drag only compute an offset; the owner applies it, and must have set
 * Track and the lengths first.
 */
#include "platform/kit/kitscrollbar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QRectF TKitScrollBar::Thumb() const {
  if (!Shown()) return {};
  const float length = float(Vertical ? Track.height() : Track.width());
  // The lower bound is cut to the track length so that clamp's limits stay in order on a track
  // shorter than 16.
  const float thumb = std::clamp(length * View / Content, std::min(kMinThumb, length), length);
  const float at = MaxOffset() > 0 ? (length - thumb) * Offset / MaxOffset() : 0;
  return Vertical ? QRectF(Track.left(), Track.top() + at, Track.width(), thumb)
                  : QRectF(Track.left() + at, Track.top(), thumb, Track.height());
}

void TKitScrollBar::Paint(QPainter& painter, unsigned thumbColor, unsigned trackColor) const {
  if (!Shown()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (trackColor) painter.fillRect(Track, QColor::fromRgba(trackColor));
  QPainterPath p;
  const QRectF t = Thumb().adjusted(1, 1, -1, -1);
  const qreal r = std::min(t.width(), t.height()) / 2;
  p.addRoundedRect(t, r, r);
  painter.fillPath(p, QColor::fromRgba(thumbColor));
  painter.restore();
}

bool TKitScrollBar::Press(float x, float y, float& offset) {
  if (!Shown() || !Track.contains(QPointF(x, y))) return false;
  const QRectF t = Thumb();
  const float pos = Vertical ? y : x;
  if (t.contains(QPointF(x, y))) {
    FDragging = true;
    FDragStartPos = pos;
    FDragStartOffset = Offset;
    offset = Offset;
    return true;
  }
  const float start = float(Vertical ? t.top() : t.left());
  offset = std::clamp(Offset + (pos < start ? -View : View), 0.0f, MaxOffset());
  return true;
}

float TKitScrollBar::Drag(float x, float y) const {
  const float length = float(Vertical ? Track.height() : Track.width());
  const float thumb = float(Vertical ? Thumb().height() : Thumb().width());
  const float room = length - thumb;
  if (room <= 0) return Offset;
  // The inverse of Thumb: with length 100, View 50 and Content 200 the thumb is 25 and the room
  // 75, so 10 pixels move the offset by 10 * 150 / 75 = 20. Measuring from the press keeps
  // rounding from adding up.
  const float moved = (Vertical ? y : x) - FDragStartPos;
  return std::clamp(FDragStartOffset + moved * MaxOffset() / room, 0.0f, MaxOffset());
}
