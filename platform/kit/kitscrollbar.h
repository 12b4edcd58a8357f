// A thin painted scroll bar the kit's scrolling controls draw over their right or bottom
// edge: shown only when the content is larger than the view, its thumb sized by the visible
// share and dragged by the mouse; a press on the track pages towards the press.
#pragma once

#include <QRectF>

class QPainter;

struct TKitScrollBar {
  static constexpr float kThickness = 8;
  static constexpr float kMinThumb = 16;

  bool Vertical = true;
  QRectF Track;          // set by the owner before each use
  float Content = 0;     // the content's length
  float View = 0;        // the visible length
  float Offset = 0;      // the scroll offset (0 .. Content - View)

  bool Shown() const { return Content > View + 0.5f && View > 0 && !Track.isEmpty(); }
  float MaxOffset() const { return Content > View ? Content - View : 0; }
  QRectF Thumb() const;
  void Paint(QPainter& painter, unsigned thumbColor, unsigned trackColor) const;

  // Mouse: Press returns true when the bar takes the press (on the thumb: a drag starts; on
  // the track: `offset` becomes one page towards it). Drag gives the offset for a move.
  bool Press(float x, float y, float& offset);
  bool Dragging() const { return FDragging; }
  float Drag(float x, float y) const;
  void Release() { FDragging = false; }

private:
  bool FDragging = false;
  float FDragStartPos = 0, FDragStartOffset = 0;
};
