#pragma once
// The profile page: the signed-in member's initial, name and e-mail, with Change password and
// Back (to the page it was opened from).
#include "ide/model/apptypes.h"
#include "platform/ui/stdctrls.h"

class TKitButton;
class TRectangle;

class TFrameProfile : public TFrame {
public:
  explicit TFrameProfile(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 420;

  void ApplyStrings();
  void ActivatePage();
  void BtnChangePasswordClick();
  void BtnBackClick();
  // The initial shown for a display name and e-mail.
  static QString InitialOf(const QString& ADisplayName, const QString& AEmail);

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TRectangle* RectAvatar = nullptr;
  TLabel* LblInitials = nullptr;
  TLabel* LblName = nullptr;
  TLabel* LblEmail = nullptr;
  TKitButton* BtnChangePassword = nullptr;
  TKitButton* BtnBack = nullptr;

  TAppPageEvent FOnGoTo;
  TAppPage FReturnPage = apFirm;

private:
  void GoTo(TAppPage APage);
};
