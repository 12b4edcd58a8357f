#pragma once
// The forgot-password page: asks the service to mail a reset code to an e-mail address, which
// becomes the pending address the reset page uses.
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TEdit;
class TKitButton;
class TRectangle;

class TFrameForgotPassword : public TFrame {
public:
  explicit TFrameForgotPassword(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 380;

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void EdtForgotKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnSendClick();
  void BtnBackClick();

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TLabel* LblEmail = nullptr;
  TEdit* EdtEmail = nullptr;
  TLabel* LblError = nullptr;
  TKitButton* BtnSend = nullptr;
  TKitButton* BtnBack = nullptr;

  TAppPageEvent FOnGoTo;

private:
  void GoTo(TAppPage APage);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
