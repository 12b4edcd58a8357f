/*
 * Sets a new password from a mailed code for the address held in AppContext, which this page reads
 * but never asks for. ApplyStrings must run before ActivatePage: both write the error line, and
 * the hint that ActivatePage puts there would otherwise be wiped. Reset and Enter both lead to
 * BtnResetClick, which checks the address, then the inputs, and sends one request at a time under
 * FIsBusy. Success clears the address and goes to sign-in; failure keeps the address and the
 * inputs for another try.
 */
#include "ide/cloud/pages/resetpassword.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

TFrameResetPassword::TFrameResetPassword(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  const TAccountCard card = BuildAccountCard(this, kCardHeight);
  RectBg = card.RectBg;
  LytCenter = card.LytCenter;
  RectCard = card.RectCard;
  LytContent = card.LytContent;

  LblBrand = AddBrand(LytContent, this, "LblBrand");
  LblTitle = AddTitle(LytContent, this, "LblTitle");
  LblSubtitle = AddSubtitle(LytContent, this, "LblSubtitle");
  LblCode = AddFieldLabel(LytContent, this, "LblCode");
  EdtCode = AddInput(LytContent, this, "EdtCode");
  LblPassword = AddFieldLabel(LytContent, this, "LblPassword");
  EdtPassword = AddInput(LytContent, this, "EdtPassword");
  EdtPassword->SetPassword(true);
  LblConfirm = AddFieldLabel(LytContent, this, "LblConfirm");
  EdtConfirm = AddInput(LytContent, this, "EdtConfirm", 12);
  EdtConfirm->SetPassword(true);
  LblError = AddErrorLine(LytContent, this, "LblError");
  LblError->SetHeight(36);  // two lines
  BtnReset = AddPrimaryButton(LytContent, this, "BtnReset");
  BtnBack = AddSecondaryButton(LytContent, this, "BtnBack");

  for (TEdit* e : {EdtCode, EdtPassword, EdtConfirm})
    WireKeyDown<TFrameResetPassword, &TFrameResetPassword::EdtResetKeyDown>(e, this);
  BtnReset->OnClick = Notify<TFrameResetPassword, &TFrameResetPassword::BtnResetClick>(this);
  BtnBack->OnClick = Notify<TFrameResetPassword, &TFrameResetPassword::BtnBackClick>(this);
}

void TFrameResetPassword::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Reset password|Şifreyi sıfırla")));
  LblSubtitle->SetText(
      Tr(QStringLiteral("Enter the code and choose a new password|Kodu girin ve yeni şifrenizi belirleyin")));
  LblCode->SetText(Tr(QStringLiteral("Confirmation code|Onay kodu")));
  EdtCode->SetTextPrompt(Tr(QStringLiteral("Confirmation code|Onay kodu")));
  LblPassword->SetText(Tr(QStringLiteral("New password|Yeni şifre")));
  EdtPassword->SetTextPrompt(Tr(QStringLiteral("New password|Yeni şifre")));
  LblConfirm->SetText(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  EdtConfirm->SetTextPrompt(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  BtnReset->SetText(Tr(QStringLiteral("Reset password|Şifreyi sıfırla")));
  BtnBack->SetText(Tr(QStringLiteral("Back to sign in|Girişe dön")));
  StylePageButton(BtnReset, true);
  StylePageButton(BtnBack, false);
  ShowError(QString());
}

// Empties all three fields, so no code or password from an earlier visit remains.
void TFrameResetPassword::ActivatePage()
{
  SetBusy(false);
  EdtCode->SetText(QString());
  EdtPassword->SetText(QString());
  EdtConfirm->SetText(QString());
  // The error line doubles as a hint here. A pending address means a code was requested, so the
  // text says it was sent; without one it only asks for the code.
  ShowError(Tr(AppContext().PendingAuthEmail().isEmpty()
                   ? QStringLiteral("Enter the code from your email.|E-postanızdaki kodu girin.")
                   : QStringLiteral("Reset code sent. Check your email.|Sıfırlama kodu gönderildi. E-postanızı "
                                    "kontrol edin.")));
  if (EdtCode->CanFocusNow())
    EdtCode->SetFocus();
}

// The edits are not disabled, so BtnResetClick has to test FIsBusy itself when Enter is pressed
// during a request.
void TFrameResetPassword::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  SetPageButtonsBusy(AValue, BtnReset, {BtnBack});
}

void TFrameResetPassword::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameResetPassword::EdtResetKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (TakeEnter(AKey, AKeyChar))
    BtnResetClick();
}

void TFrameResetPassword::BtnResetClick()
{
  if (FIsBusy)
    return;
  // Checked before the inputs, since no code or password could help without an address to apply
  // them to.
  const QString email = AppContext().PendingAuthEmail();
  if (email.isEmpty()) {
    ShowError(Tr(QStringLiteral(
        "Email is missing. Start from forgot password.|E-posta eksik. Şifremi unuttum ile başlayın.")));
    return;
  }
  const QString password = EdtPassword->Text();
  const QString confirm = EdtConfirm->Text();
  // Returns the first broken rule as text ready for display, hence no Tr here, or an empty string
  // when the inputs pass.
  const QString rule = NewPasswordRuleError(EdtCode->Text(), password, confirm);
  if (!rule.isEmpty()) {
    ShowError(rule);
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // Expires with the page, so an answer that arrives after its destruction is dropped before any
  // member is used.
  const std::weak_ptr<void> alive = FGuard.Token();
  // The code is trimmed because spaces easily come along when it is pasted; the passwords go out
  // as typed.
  QuorvelApiClient().Auth().ChangePassword(
      email, EdtCode->Text().trimmed(), password, confirm,
      [this, alive](TObject*, const TQuorvelAuthMessageResult& r) {
        if (alive.expired())
          return;
        SetBusy(false);
        // Only a successful reset drops the address. After a refused code the user can correct it
        // and press Reset again without requesting another mail.
        AppContext().ClearPendingAuthEmail();
        ToastSuccess(r.Message, Tr(QStringLiteral("Password updated.|Şifre güncellendi.")));
        GoTo(apLogin);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (alive.expired())
          return;
        SetBusy(false);
        ShowFailure(LblError, e.UserMessage());
      });
}

// Leaves the pending address in place, so returning to this page still works with the mailed code.
void TFrameResetPassword::BtnBackClick() { GoTo(apLogin); }

void TFrameResetPassword::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
