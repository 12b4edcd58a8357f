#pragma once
// Keyboard panning: while a form's on-screen keyboard is up, the focused control stays
// visible by scrolling its scroll box, padding the form's bottom, or moving its top-level
// container up; all of it is undone when the keyboard hides or panning is switched off.
// The desktop has no on-screen keyboard: only hosts and tests raise the events.

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/uitypes.h"

class TControl;
class TCustomScrollBox;
class TForm;

class TQvKeyboardPanState : public TComponent {
  QV_OBJECT(TQvKeyboardPanState)
  explicit TQvKeyboardPanState(TComponent* AOwner = nullptr);
  ~TQvKeyboardPanState() override;

  static constexpr float kMinVisibleBottom = 80;
  static constexpr float kKeyboardGap = 16;
  static constexpr float kTopGap = 12;
  static constexpr float kExtraBelow = 24;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool KeyboardVisible() const { return FKeyboardVisible; }
  void SetShownHandler(const TVirtualKeyboardEvent& h) { FShown = h; }
  void SetHiddenHandler(const TVirtualKeyboardEvent& h) { FHidden = h; }
  void Attach();
  void KeyboardShown(const TRectF& bounds);
  void KeyboardHidden(const TRectF& bounds);
  void ApplyPan();
  void Undo();
  void CalcContentBounds(TObject* sender, TRectF& bounds);

  // The form's state, created when `create` is set.
  static TQvKeyboardPanState* Of(TForm* form, bool create);

private:
  TForm* Form() const;
  bool FEnabled = false;
  TVirtualKeyboardEvent FShown, FHidden;
  bool FKeyboardVisible = false;
  TRectF FBounds;
  TWeakRef<TCustomScrollBox> FScrollBox;
  float FSavedViewportY = 0;
  TOnCalcContentBoundsEvent FSavedCalc;
  float FExtra = 0;
  float FSavedPadding = 0;
  bool FPaddingApplied = false;
  TWeakRef<TControl> FShiftControl;
  float FSavedShiftY = 0;
  bool FShiftApplied = false;
};

class TQvKeyboardPan {
public:
  static bool GetEnabled(TForm* form);
  static void SetEnabled(TForm* form, bool value);
  static void SetShownHandler(TForm* form, const TVirtualKeyboardEvent& handler);
  static void SetHiddenHandler(TForm* form, const TVirtualKeyboardEvent& handler);
};
