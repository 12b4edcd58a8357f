#pragma once
// The theme's painting operations for the platform controls: forms, rectangles, labels,
// edits, memos, list boxes, tree views and push buttons. Each takes the theme first and does
// nothing when the theme or the control is null. Painting again is idempotent: the same
// handlers, one backdrop rectangle, one scale animation per axis.
//
// Backdrops. A control drawn from a look gets its background from a rectangle named
// "qvide_fill" inside the look's "background" part (else its "content" part). Where the look
// has neither, the kit gives the control a backdrop of its own: push buttons get a
// "qvide_fill" rectangle over their face that also draws the caption, native editors take the
// colours on their editor widget; a tree view keeps its own background.

#include "ide/model/theme.h"
#include "platform/ui/graphics/alphacolor.h"

#include <QString>

class TControl;
class TCustomButton;
class TEdit;
class TFmxObject;
class TLabel;
class TListBox;
class TMemo;
class TRectangle;
class TTextControl;
class TTreeView;

// The style name of the backdrop rectangle.
inline const QString kIDEFillStyleName = QStringLiteral("qvide_fill");

// Button state: 0 normal, 1 hover, 2 pressed, kept in TagFloat as primary + state * 0.1.
enum TIDEButtonState { bsNormal = 0, bsHover = 1, bsPressed = 2 };
double ButtonStateTag(bool APrimary, int AState);
bool ButtonTagIsPrimary(double ATag);
int ButtonTagState(double ATag);

// Radii of a themed button; its scale on hover and press and the least size that scales.
inline constexpr float kButtonRadius = 6;
inline constexpr float kButtonHoverScale = 1.04f;
inline constexpr float kButtonPressScale = 0.96f;
inline constexpr float kButtonScaleDuration = 0.1f;
inline constexpr float kButtonMinScaleWidth = 56;
inline constexpr float kButtonMinScaleHeight = 30;
// Runs the control's scale on both axes to the target; a control below the least size stays.
void AnimateButtonScale(TControl* AControl, float ATarget);

// The control's backdrop rectangle (the part's own rectangle, or a "qvide_fill" child of the
// look's part or of the control), or null; `ACreate` makes it when it is missing.
TRectangle* FindFillRect(TControl* AControl, bool ACreate);
// Colours the control's backdrop solid in AColor with no stroke; false when it has none.
bool StyledBackgroundFill(TControl* AControl, TAlphaColor AColor);
// Takes the font colour away from the look, then sets it.
void SetControlTextColor(TTextControl* AControl, TAlphaColor AColor);

void PaintForm(TIDETheme* ATheme, TControl* AForm);
void PaintRect(TIDETheme* ATheme, TRectangle* ARect, TAlphaColor AColor, bool ABorder);
void PaintLabel(TIDETheme* ATheme, TLabel* ALabel, bool AMuted);
void PaintMemo(TIDETheme* ATheme, TMemo* AMemo);
void PaintEdit(TIDETheme* ATheme, TEdit* AEdit);
void PaintListBox(TIDETheme* ATheme, TListBox* AList);
void PaintTreeView(TIDETheme* ATheme, TTreeView* ATree);
void PaintButton(TIDETheme* ATheme, TCustomButton* ABtn, bool APrimary);
void PaintToolButton(TIDETheme* ATheme, TCustomButton* ABtn, bool APrimary);
void ApplyToolButtonState(TIDETheme* ATheme, TCustomButton* ABtn, bool AHot, bool ADown);
// The state colours of a themed button, from its TagFloat.
void ApplyButtonStateColors(TIDETheme* ATheme, TCustomButton* ABtn);
// The fill, stroke and text colours a button shows in a state.
struct TIDEButtonColors {
  TAlphaColor Fill, Stroke, Text;
};
TIDEButtonColors ButtonColors(const TIDETheme& ATheme, bool APrimary, int AState);
