#pragma once
// The theme's painters for the UI pack's controls: list box, tree view, grid, edit, page
// control, tab set and the pack's button. Each takes the theme first and does nothing when
// the theme or the control is null. The pack's controls carry their colours as members, so
// painting sets those members; painting again changes nothing but the colours.

#include "ide/model/theme.h"

class TControl;
class TKitButton;
class TKitEdit;
class TKitGrid;
class TKitListBox;
class TKitPageControl;
class TKitTabSet;
class TKitTreeView;

// Control fill PanelAlt and stroke Border on any pack control (the strip of a page control or
// tab set; the appearance of a grid); other controls are left as they are.
void PaintKitControl(TIDETheme* ATheme, TControl* ACtrl);
void PaintKitListBox(TIDETheme* ATheme, TKitListBox* AList);
void PaintKitTreeView(TIDETheme* ATheme, TKitTreeView* ATree);
void PaintKitGrid(TIDETheme* ATheme, TKitGrid* AGrid);
// Text colour Text on the PanelAlt backdrop of PaintEdit.
void PaintKitEdit(TIDETheme* ATheme, TKitEdit* AEdit);
void PaintKitPageControl(TIDETheme* ATheme, TKitPageControl* ATabs);
void PaintKitTabSet(TIDETheme* ATheme, TKitTabSet* ATabs);

// The pack's button: primary and state 0 in TagFloat, the interaction handlers (hover,
// left press, release inside = hover), the state colours and the font colour (white when
// primary, else Text).
void PaintButton(TIDETheme* ATheme, TKitButton* ABtn, bool APrimary);
// State 2 when ADown, else 1 when AHot, else 0 (primary kept); the colours again.
void ApplyKitButtonState(TIDETheme* ATheme, TKitButton* ABtn, bool AHot, bool ADown);
