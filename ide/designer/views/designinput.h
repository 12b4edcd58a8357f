// Input of the design canvas. The designed form's controls are in design state and never see
// the mouse, keys or the wheel: this router stands in front of every widget inside the canvas
// and hands presses, moves and releases to the design frame with the topmost design control,
// chrome or the surface under the point as the sender, also over disabled, HitTest-false and
// native controls. Drags of our own drag source (the palette) are delivered the same way;
// drags from other applications are refused.
#pragma once

#include "platform/ui/uitypes.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <functional>

class TControl;
class TFrameDesigner;
class TObject;

class TDesignInputRouter : public QObject {
public:
  explicit TDesignInputRouter(TFrameDesigner* AFrame);
  ~TDesignInputRouter() override;

  // The object under a canvas point as the frame's handlers see it: a visible handle, the
  // selection frame, a design control, the surface, or the canvas.
  TObject* TargetAt(QPointF ACanvasPoint) const;
  // Delivers a press, move or release at a canvas point (what a real mouse event becomes).
  void Press(QPointF ACanvasPoint, TMouseButton AButton, TShiftState AShift);
  void Move(QPointF ACanvasPoint, TShiftState AShift);
  void Release(QPointF ACanvasPoint, TMouseButton AButton, TShiftState AShift);
  // Drag over / drop of the running internal drag at a canvas point; false when refused.
  bool DragOverAt(QPointF ACanvasPoint);
  bool DropAt(QPointF ACanvasPoint);

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  bool InCanvas(QObject* AObj) const;
  bool InDesignControls(QObject* AObj) const;
  QPointF ToLocal(TObject* ATarget, QPointF ACanvasPoint) const;
  TFrameDesigner* FFrame;
};

// The running internal drag of the designer's frames: its source object (the palette frame,
// carrying the class name in its tag string), or null when none runs.
TObject* DesignDragSource();

// Runs an internal drag of `ASource` with `AImage` and returns when it has ended. The default
// runs a QDrag; tests install a runner that delivers drag-over and drop synchronously. The
// source is set for the runner's duration (cleared also when it raises).
using TDesignDragRunner = std::function<void(TObject* ASource, const QImage& AImage)>;
void RunDesignDrag(TObject* ASource, const QImage& AImage);
// Replaces the runner (null restores the default); returns the previous one.
TDesignDragRunner SetDesignDragRunner(TDesignDragRunner ARunner);

// The drag format of the frames' internal drags.
inline constexpr const char* kDesignDragMime = "application/x-quorvel-design-class";
