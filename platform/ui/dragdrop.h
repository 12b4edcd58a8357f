// The program's internal drag: an object dragged over the controls of the program's own
// windows while the left button is held (started from a press, as a palette starts it).
//
// While it runs, every pointer move asks the control under the pointer (the float hit test of
// the top-most form there, the source control itself left out) by its OnDragOver, whose Accept
// starts False at each move. As the pointer comes to another control, the one it leaves gets
// OnDragLeave before the new one gets OnDragEnter (IsDragOver is true in between); when the
// drag ends, the control last under the pointer gets OnDragLeave (after a drop on it). Letting the button go over a control whose last answer was True
// drops the source on it (its OnDragDrop, at the point in its own coordinates); letting it go
// elsewhere, or Escape, ends the drag without a drop. A source control then gets OnDragEnd.
// Presses and moves go to the drag alone meanwhile. Run returns when the drag has ended,
// processing the program's events in the meantime as ShowModal does.
#pragma once

#include "platform/ui/control.h"

#include <QImage>

namespace InternalDrag {

// Runs the drag of `source` (with `image` under the pointer when not null); true when a
// control took the drop. TControl::BeginAutoDrag (and DragMode dmAutomatic) run it for a
// control with its screenshot. EInvalidOperation when a drag is running already or there is no
// source. A source freed meanwhile ends the drag without a drop.
bool Run(TObject* source, const QImage& image = QImage());
// The source of the running drag, or null.
TObject* Source();
// The control the pointer is over and whether it accepted at its last answer (null, false
// when none or no drag runs).
TControl* Target();
bool Accepted();

}  // namespace InternalDrag
