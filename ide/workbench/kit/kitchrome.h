#pragma once
// Chrome presets shared by the workbench and the shell: the presets' own light theme, control
// replacement, tool separators and the button style of dialogs that hold no theme of their
// own. The presets of the UI-pack controls (grid, list, tree, page control, tab set, edit)
// follow once those controls exist.

#include "platform/kit/kittabs.h"
#include "ide/model/theme.h"
#include "platform/ui/uitypes.h"

class TObject;

class TComponent;
class TControl;
class TCustomButton;
class TFmxObject;
class TRectangle;

// The UI pack's shared wheel blocker: page controls point their OnMouseWheel at it so that the
// wheel never flips their pages.
TKitPageWheelBlocker* KitPageWheelBlocker();

// The presets' own theme: light, never switched, created on first use.
TIDETheme* IDETheme();
// The run-time control takes the designed control's parent, Align and margins; the designed
// one is hidden, stops hit-testing and shrinks to 0 x 0 with Align None.
void KitReplaceControl(TControl* ARuntime, TControl* ADesigned);
// A 1-wide separator rectangle for tool bars (its colour is painted by the host).
TRectangle* KitCreateToolSeparator(TComponent* AOwner, TFmxObject* AParent, TAlignLayout AAlign);
// A dialog button in the presets' (light) theme: hand cursor, the button state colours and
// white text on primary buttons.
void KitStyleButton(TCustomButton* ABtn, bool APrimary);
