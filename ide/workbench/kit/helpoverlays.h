#pragma once
// The keyboard shortcut reference and the About card, shown over any form of the program, and
// the routines that find or create them on the right form and route Esc and Enter to them.
// At most one of each per form, owned by it; only one of the two is visible at a time.

#include "ide/workbench/kit/modaloverlay.h"

class TEdit;
class TForm;
class TKitEdit;
class TKitGrid;

class TFrameHelpText : public TIDEModalOverlay {
public:
  explicit TFrameHelpText(TComponent* AOwner);
  TKitGrid* GridShortcuts = nullptr;
  TKitButton* BtnOk = nullptr;
  // The search edit, made when the grid is first prepared.
  TKitEdit* SearchEdit() const { return FSearch; }
  const QList<int>& SectionRows() const { return FSectionRows; }
  bool Prepared() const { return FPrepared; }
  void ShowShortcutsReference();
  void ApplyStrings();
  bool HandleEnter() override;
  // Fills the grid with the rows matching the search edit's text.
  void Refill();

private:
  void PrepareGrid();
  void AttachCellColours(bool AOn);
  TEdit* FSearchDesigned = nullptr;
  TKitEdit* FSearch = nullptr;
  QList<int> FSectionRows;
  bool FPrepared = false;
};

class TFrameAbout : public TIDEModalOverlay {
public:
  explicit TFrameAbout(TComponent* AOwner);
  TLabel* LblIdeVersion = nullptr;
  TLabel* LblKernelVersion = nullptr;
  TLabel* LblTagline = nullptr;
  TLabel* LblCopyright = nullptr;
  TKitButton* BtnOk = nullptr;
  void ApplyStrings();
  void BindVersions();
  bool HandleEnter() override;
};

// The component itself when it is a form, else the first form up its owner chain, else the
// application's main form (null when there is none).
TForm* HelpOwnerForm(TComponent* AComponent);
TFrameHelpText* FindHelpTextOverlay(TForm* AForm);
TFrameAbout* FindAboutOverlay(TForm* AForm);
TFrameHelpText* EnsureHelpTextOverlay(TForm* AForm);
TFrameAbout* EnsureAboutOverlay(TForm* AForm);
void HideOtherHelpOverlays(TForm* AForm, TIDEModalOverlay* AKeep);
void ShowShortcutsHelp(TComponent* AComponent);
void ShowAboutOverlay(TComponent* AComponent);
// True when a visible overlay took the key; the caller handles it only when false.
bool HelpOverlaysHandleEscape(TComponent* AComponent);
bool HelpOverlaysHandleEnter(TComponent* AComponent);

// The help keys as the IDE and its shell route them: Ctrl+/ opens the reference, Esc and
// Enter go to a visible overlay first. A handled key is zeroed; true when handled.
bool HandleHelpKeys(TComponent* AComponent, quint16& AKey, QChar& AKeyChar, TShiftState AShift);
