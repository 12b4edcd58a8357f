#pragma once
// The change-password page of a signed-in member: a mailed confirmation code and the new
// password (twice) for the session's e-mail address. Save and Cancel both return to the page
// in FReturnPage (the profile when opened from there, else the project page).
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TEdit;
class TKitButton;
class TRectangle;

class TFrameChangePassword : public TFrame {
public:
  explicit TFrameChangePassword(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 480;

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void EdtChangePasswordKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnSaveClick();
  void BtnCancelClick();

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblCurrent = nullptr;
  TEdit* EdtCurrent = nullptr;  // the confirmation code
  TLabel* LblPassword = nullptr;
  TEdit* EdtPassword = nullptr;
  TLabel* LblConfirm = nullptr;
  TEdit* EdtConfirm = nullptr;
  TLabel* LblError = nullptr;
  TKitButton* BtnSave = nullptr;
  TKitButton* BtnCancel = nullptr;

  TAppPageEvent FOnGoTo;
  TAppPage FReturnPage = apProject;

private:
  void GoTo(TAppPage APage);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
