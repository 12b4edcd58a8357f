#pragma once
// The bar across the top of the IDE window: a centred group of compile, run and debug buttons
// and a right-hand group of save, view and language buttons. It raises no events of its own:
// the IDE form assigns the buttons' click handlers and tells the bar the run state.

#include "platform/ui/stdctrls.h"

class TIDETheme;
class TKitButton;
class TRectangle;

class TFrameToolbar : public TFrame {
public:
  explicit TFrameToolbar(TComponent* AOwner = nullptr);

  // Texts and hints in the current language (hints shown), the icons, the group's width.
  void ApplyStrings();
  // Remembers the theme (nothing more without one), paints the buttons (Run and Stop
  // primary), sets the icons, recomputes the group's width and fills the separator.
  void ApplyTheme(TIDETheme* ATheme);
  // Enablement and hints by run state; with a theme the run buttons are painted again.
  void ApplySession(bool ARunning, bool APaused, bool ADebugging);

  // The width of the centred group: the seven buttons and the separator with their margins.
  float ActionGroupWidth() const;

  TKitButton* BtnCompile() const { return FBtnCompile; }
  TKitButton* BtnRun() const { return FBtnRun; }
  TKitButton* BtnDebug() const { return FBtnDebug; }
  TKitButton* BtnContinue() const { return FBtnContinue; }
  TKitButton* BtnStop() const { return FBtnStop; }
  TKitButton* BtnStepOver() const { return FBtnStepOver; }
  TKitButton* BtnStepInto() const { return FBtnStepInto; }
  TKitButton* BtnSave() const { return FBtnSave; }
  TKitButton* BtnSaveAll() const { return FBtnSaveAll; }
  TKitButton* BtnView() const { return FBtnView; }
  TKitButton* BtnLanguage() const { return FBtnLanguage; }

  TLayout* LytRoot = nullptr;
  // Contents-aligned over the root; holds the centred action group. Neither hit-tests.
  TLayout* LytCenter = nullptr;
  TLayout* LytActions = nullptr;
  TRectangle* SepDebug = nullptr;

private:
  void Build();
  void SetIcons();
  void UpdateActionWidth();
  TIDETheme* LiveTheme() const;

  TKitButton* FBtnCompile = nullptr;
  TKitButton* FBtnRun = nullptr;
  TKitButton* FBtnDebug = nullptr;
  TKitButton* FBtnContinue = nullptr;
  TKitButton* FBtnStop = nullptr;
  TKitButton* FBtnStepOver = nullptr;
  TKitButton* FBtnStepInto = nullptr;
  TKitButton* FBtnSave = nullptr;
  TKitButton* FBtnSaveAll = nullptr;
  TKitButton* FBtnView = nullptr;
  TKitButton* FBtnLanguage = nullptr;
  TIDETheme* FTheme = nullptr;
  bool FRunning = false;
};
