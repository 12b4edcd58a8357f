#pragma once
// Chrome presets shared by the workbench and the shell: the presets' own light theme, control
// replacement, tool separators and the button style of dialogs that hold no theme of their
// own; the settings the UI pack's controls (grid, list, tree, page control, tab set, edit,
// button) get in the workbench. Each preset does nothing for a null control.

#include "platform/kit/kittabs.h"
#include "ide/model/theme.h"
#include "platform/ui/uitypes.h"

class TObject;
class TKitButton;
class TKitEdit;
class TKitGrid;
class TKitListBox;
class TKitPageControl;
class TKitTabSet;
class TKitTreeView;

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
// The pack's button in the presets' (light) theme: KitPrepareButton, the state colours,
// white text on primary buttons, else the theme's Text.
void KitStyleButton(TKitButton* ABtn, bool APrimary);

// List box: no header, no reordering, no drag and drop, items 28 high, focus shown.
void KitStyleListBox(TKitListBox* AList);
// The handlers go to the list box and to its inner item view, so they fire wherever the
// pointer or the keys are.
void KitSetListMouseEvents(TKitListBox* AList, TMouseEvent AMouseDown, TMouseMoveEvent AMouseMove, TMouseEvent AMouseUp);
void KitSetListKeyDown(TKitListBox* AList, TKeyEvent AKeyDown);
// Tree view: at least one column, all stretched, no header rows, node lines, move drags.
void KitStyleTreeView(TKitTreeView* ATree);
// Grid as a two-column property list: no fixed cells, no rows yet, rows 22 high, columns 120
// and 140 with column 1 taking the rest, column sizing by mouse (8-px margin), no editing,
// sorting, filter drop-down, horizontal scroll bar or links.
void KitStylePropertyGrid(TKitGrid* AGrid);
// The property grid's fixed light colours.
void KitPaintPropertyGrid(TKitGrid* AGrid);
// Edit: 28 high.
void KitSizeEdit(TKitEdit* AEdit);
// Edit: dark text ($FF141A24).
void KitStyleEdit(TKitEdit* AEdit);
// Page control: tabs 4 from the top, no closing, inserting, tab list, keyboard editing,
// reordering or selection by the wheel; wheel turns over it are swallowed.
void KitStylePageControl(TKitPageControl* ATabs);
// Tab set: close buttons whose click leaves the closing to the owner; no inserting, tab list,
// keyboard editing or reordering; round tabs (rounding 6), 4 apart.
void KitStyleTabSet(TKitTabSet* ATabs);
// Button: text and hints shown, never focused, hand cursor, scaling from its middle.
void KitPrepareButton(TKitButton* ABtn);
// A tool bar button (margins 4, 10, 4, 10) made ready with KitPrepareButton.
TKitButton* KitCreateToolButton(TComponent* AOwner, TFmxObject* AParent, TAlignLayout AAlign, float AWidth,
                                const QString& ACaption);
