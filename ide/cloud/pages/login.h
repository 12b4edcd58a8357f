#pragma once
// The sign-in page: e-mail, password, show-password and remember-me boxes, the error line and the
// Sign in, Create account and Forgot password? buttons. Enter in either input signs in; a second
// Sign in while the request runs does nothing.
#include "ide/model/apptypes.h"
#include "platform/ui/stdctrls.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/uitypes.h"

class TCheckBox;
class TEdit;
class TKitButton;
class TRectangle;
struct TQuorvelApiError;

class TFrameLogin : public TFrame {
public:
  explicit TFrameLogin(TComponent* AOwner = nullptr);
  ~TFrameLogin() override;

  static constexpr float kCardHeight = 592;

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void ChkShowPasswordChange();
  void EdtLoginKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnLoginClick();
  void BtnRegisterClick();
  void BtnForgotClick();

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TLabel* LblEmail = nullptr;
  TEdit* EdtEmail = nullptr;
  TLabel* LblPassword = nullptr;
  TEdit* EdtPassword = nullptr;
  TCheckBox* ChkShowPassword = nullptr;
  TCheckBox* ChkRemember = nullptr;
  TLabel* LblError = nullptr;
  TKitButton* BtnLogin = nullptr;
  TKitButton* BtnRegister = nullptr;
  TKitButton* BtnForgot = nullptr;

  TAppPageEvent FOnGoTo;

private:
  void GoTo(TAppPage APage);
  void Failed(const TQuorvelApiError& AError);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
