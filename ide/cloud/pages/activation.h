#pragma once
// The activation page: the code mailed after a registration confirms the pending e-mail address;
// Resend code asks for a new one, Back to sign in keeps the pending address.
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TEdit;
class TKitButton;
class TRectangle;

class TFrameActivation : public TFrame {
public:
  explicit TFrameActivation(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 420;

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void EdtActivationKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnActivateClick();
  void BtnResendClick();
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
  TLabel* LblError = nullptr;
  TKitButton* BtnActivate = nullptr;
  TKitButton* BtnResend = nullptr;
  TKitButton* BtnBack = nullptr;

  TAppPageEvent FOnGoTo;

private:
  void GoTo(TAppPage APage);
  void Failed(const QString& AUserText);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
