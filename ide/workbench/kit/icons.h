#pragma once
// The icon routines: single-colour SVG icons compiled into the program as resources named
// "ICON_" + the upper-cased icon name ("floppy-disk" is ICON_FLOPPY_DISK), drawn on any
// control as a TIDESvgIcon child. Icons come only from the compiled-in set; no file is read.

#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/uitypes.h"

#include <QString>

class TControl;
class TCustomButton;
class TKitButton;
class TIDESvgIcon;

// The tag that marks the icon child SetControlIcon places.
inline constexpr qint64 kIconChildTag = 0x535647;

// "ICON_" + the trimmed name upper-cased, every "-" as "_".
QString IconResourceName(const QString& AName);
// The SVG text of the icon, or empty (a missing icon is logged once per resource name).
QString LoadIconSvg(const QString& AName);
// The icon child SetControlIcon placed on the control, or null.
TIDESvgIcon* GetControlIcon(TControl* AControl);
// Shows, replaces or hides the control's icon child.
void SetControlIcon(TControl* AControl, const QString& AName, float ASize, TAlphaColor AColor, TAlignLayout AAlign);
// Puts an icon on a push button: icon-only centres it at 18 and hides the caption; otherwise
// it sits left at 16 and a button aligned None, Left or Right that had no icon grows by 22.
void SetButtonIcon(TCustomButton* ABtn, const QString& AName, TAlphaColor AColor, bool AIconOnly);
// The same for the pack's button: the icon child becomes the button's icon slot, and an
// icon-only button hides its text.
void SetKitButtonIcon(TKitButton* ABtn, const QString& AName, TAlphaColor AColor, bool AIconOnly);
