#pragma once
// The reset-password page: the mailed code and a new password (twice) for the pending e-mail
// address the forgot-password page set; a reset clears that address and returns to sign-in.
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TEdit;
class TKitButton;
class TRectangle;

class TFrameResetPassword : public TFrame {
public:
  explicit TFrameResetPassword(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 520;

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void EdtResetKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnResetClick();
  void BtnBackClick();

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TLabel* LblCode = nullptr;
  TEdit* EdtCode = nullptr;
  TLabel* LblPassword = nullptr;
  TEdit* EdtPassword = nullptr;
  TLabel* LblConfirm = nullptr;
  TEdit* EdtConfirm = nullptr;
  TLabel* LblError = nullptr;
  TKitButton* BtnReset = nullptr;
  TKitButton* BtnBack = nullptr;

  TAppPageEvent FOnGoTo;

private:
  void GoTo(TAppPage APage);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
