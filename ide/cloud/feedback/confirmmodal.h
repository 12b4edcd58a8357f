#pragma once
// The IDE's in-window confirmation: a frame over its form with a dark scrim and a card with a
// title, a message and two or three buttons. Ask mode: Cancel and one confirm button (by default
// "Sign out"). Dirty-exit mode: "Save and exit", "Leave without saving" and Cancel. Every closing
// path raises OnHidden before the button's own event. UI thread only.

#include "platform/ui/stdctrls.h"

class TRectangle;

class TFrameConfirmModal : public TFrame {
public:
  explicit TFrameConfirmModal(TComponent* AOwner);

  void ShowAsk(const QString& ATitle, const QString& AMessage, const QString& AConfirmCaption = QString());
  void ShowDirtyExit(const QString& ATitle, const QString& AMessage);
  void ApplyStrings();
  void HideModal();
  bool HandleEscape();
  bool HandleEnter();
  bool DirtyExitMode() const { return FDirtyExitMode; }

  void BtnCancelClick();
  void BtnConfirmClick();
  void BtnSaveExitClick();

  TRectangle* RectOverlay = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TRectangle* RectAccent = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblMessage = nullptr;
  TLayout* LytButtons = nullptr;
  TButton* BtnSaveExit = nullptr;
  TButton* BtnConfirm = nullptr;
  TButton* BtnCancel = nullptr;

  TNotifyEvent OnConfirmed, OnCancelled, OnSaveAndExit, OnHidden;

private:
  void SetUpMode(bool ADirtyExit);
  void Present(const QString& ATitle, const QString& AMessage);
  bool FDirtyExitMode = false;
};
