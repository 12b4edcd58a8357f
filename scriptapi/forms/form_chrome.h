#pragma once
// The shell every script form shares: the top bar with its back and menu buttons, the
// safe-area spacer, pinning the chrome to the top, and leaving the update state on show.

#include "platform/ui/graphics/geometry.h"

class TButton;
class TFmxObject;
class TForm;
class TObject;
class TRectangle;
class TText;

// The data pointer of events bound to class methods (an event needs one to count as assigned).
inline void* QvClassMethodData() {
  static char token;
  return &token;
}

// A form that can do without its top bar (the script base form): pinning applies its
// volume chrome instead when the top bar is off.
class IQvTopBarVolumeForm {
public:
  virtual ~IQvTopBarVolumeForm() = default;
  virtual bool TopBarVolume() const = 0;
  virtual void ApplyVolumeChrome() = 0;
};

class TQvFormChrome {
public:
  static constexpr float kTopBarHeight = 52;
  static constexpr float kChromeButtonWidth = 52;
  static constexpr float kChromeButtonMargin = 7;
  static constexpr float kMenuRightMargin = 5;
  static constexpr float kPlateSize = 40;
  static constexpr float kIconBoxSize = 24;
  static constexpr quint32 kIconColor = 0xFF0F172A;
  static constexpr quint32 kSpacerColor = 0xFF0F172A;

  // Styles the top bar, the back and menu buttons and the title; nil arguments are skipped.
  static void ApplyFormTopBarChrome(TRectangle* topBar, TButton* back, TButton* menu, TText* title);
  // The apply-style handler of chrome buttons: the look's own parts disappear, plate and icon stay.
  static void ChromeButtonApplyStyleLookup(TObject* sender);
  // Spacer and top bar go to the top, the back button into the top bar.
  static void PinFormChromeToTop(TForm* form);
  static void ApplyScriptFormSafeAreaInsets(TForm* form, const TRectF& insets);
  // The safe-area spacer of a form: its "QvSafeAreaTopSpacer" rectangle, else a new one.
  static TRectangle* EnsureSafeAreaSpacer(TForm* form);
  // For the object and all its children, depth first in child order: each control in its
  // update state leaves it once.
  static void EndUpdateRecursive(TFmxObject* object);
};
