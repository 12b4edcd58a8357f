#pragma once
// The small switch between the Code and Design views of a form unit.

#include "ide/model/types.h"
#include "platform/ui/stdctrls.h"

#include <functional>

class TIDETheme;
class TLayout;
class TRectangle;
class TSpeedButton;

using TIDEModeChangeEvent = std::function<void(TObject* Sender, TIDEViewMode AMode)>;

class TFrameModeStrip : public TFrame {
public:
  explicit TFrameModeStrip(TComponent* AOwner = nullptr);

  TIDEViewMode Mode() const { return FMode; }
  // Presses the mode's button; raises nothing.
  void SetMode(TIDEViewMode AMode);
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);

  TRectangle* RectBg = nullptr;
  TLayout* RootLayout = nullptr;
  TSpeedButton* BtnCode = nullptr;
  TSpeedButton* BtnDesign = nullptr;
  TSpeedButton* BtnDfm = nullptr;

  TIDEModeChangeEvent OnModeChange;

private:
  void Paint();
  TIDEViewMode FMode = vmCode;
  TIDETheme* FTheme = nullptr;
};
