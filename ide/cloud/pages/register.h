#pragma once
// The sign-up page: full name, e-mail, password and its confirmation, the consent row with links
// to the terms of service and the privacy policy, Register and Back to sign in. A registration
// remembers the e-mail for the activation page.
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TCheckBox;
class TEdit;
class TKitButton;
class TRectangle;

class TFrameRegister : public TFrame {
public:
  explicit TFrameRegister(TComponent* AOwner = nullptr);

  static constexpr float kCardHeight = 620;
  // The inviter a registration from this program names.
  static inline const QString kInviter = QStringLiteral("IDE:Quorvel");

  void ApplyStrings();
  void ActivatePage();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void EdtRegisterKeyDown(quint16& AKey, QChar& AKeyChar);
  void BtnRegisterClick();
  void BtnBackClick();
  void LblTermsLinkClick();
  void LblPrivacyLinkClick();

  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblBrand = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TLabel* LblName = nullptr;
  TEdit* EdtName = nullptr;
  TLabel* LblEmail = nullptr;
  TEdit* EdtEmail = nullptr;
  TLabel* LblPassword = nullptr;
  TEdit* EdtPassword = nullptr;
  TLabel* LblConfirm = nullptr;
  TEdit* EdtConfirm = nullptr;
  TLabel* LblError = nullptr;
  TLayout* LytAgreeTerms = nullptr;
  TCheckBox* ChkAgreeTerms = nullptr;
  TLayout* LytAgreeText = nullptr;
  TLabel* LblAgreeLead = nullptr;
  TLabel* LblTermsLink = nullptr;
  TLabel* LblAgreeAnd = nullptr;
  TLabel* LblPrivacyLink = nullptr;
  TLabel* LblAgreeSuffix = nullptr;
  TKitButton* BtnRegister = nullptr;
  TKitButton* BtnBack = nullptr;

  TAppPageEvent FOnGoTo;

private:
  void LayoutAgreeText();
  void OpenLegalDocument(const QString& AUrl, const QString& ATitle);
  void GoTo(TAppPage APage);
  bool FIsBusy = false;
  TWeakGuard FGuard;
};
