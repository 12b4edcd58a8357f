/*
 * Takes an e-mail address, asks the service to send a reset code to it and moves on to the reset
 * page. Enter in the field and the Send button both end in BtnSendClick, which checks the input,
 * sets FIsBusy, stores the address in the application context and starts the request. Success
 * leads to the reset page; failure stays here with the message shown and the buttons released.
 */
#include "ide/cloud/pages/forgotpassword.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

TFrameForgotPassword::TFrameForgotPassword(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  const TAccountCard card = BuildAccountCard(this, kCardHeight);
  RectBg = card.RectBg;
  LytCenter = card.LytCenter;
  RectCard = card.RectCard;
  LytContent = card.LytContent;

  // The controls are added from top to bottom of the card, so the order of these calls is the
  // order on screen.
  LblBrand = AddBrand(LytContent, this, "LblBrand");
  LblTitle = AddTitle(LytContent, this, "LblTitle");
  LblSubtitle = AddSubtitle(LytContent, this, "LblSubtitle");
  LblEmail = AddFieldLabel(LytContent, this, "LblEmail");
  EdtEmail = AddInput(LytContent, this, "EdtEmail", 12);
  LblError = AddErrorLine(LytContent, this, "LblError");
  BtnSend = AddPrimaryButton(LytContent, this, "BtnSend");
  BtnBack = AddSecondaryButton(LytContent, this, "BtnBack");

  WireKeyDown<TFrameForgotPassword, &TFrameForgotPassword::EdtForgotKeyDown>(EdtEmail, this);
  BtnSend->OnClick = Notify<TFrameForgotPassword, &TFrameForgotPassword::BtnSendClick>(this);
  BtnBack->OnClick = Notify<TFrameForgotPassword, &TFrameForgotPassword::BtnBackClick>(this);
}

void TFrameForgotPassword::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Forgot password|Şifremi unuttum")));
  LblSubtitle->SetText(
      Tr(QStringLiteral("We will send a reset code to your email|E-postanıza bir sıfırlama kodu göndereceğiz")));
  LblEmail->SetText(Tr(QStringLiteral("Email|E-posta")));
  EdtEmail->SetTextPrompt(Tr(QStringLiteral("Email|E-posta")));
  BtnSend->SetText(Tr(QStringLiteral("Send reset code|Sıfırlama kodu gönder")));
  BtnBack->SetText(Tr(QStringLiteral("Back to sign in|Girişe dön")));
  StylePageButton(BtnSend, true);
  StylePageButton(BtnBack, false);
  ShowError(QString());
}

// Clears a busy state and error left from an earlier visit, but keeps the typed address. Focus is
// set only if the field can take it now.
void TFrameForgotPassword::ActivatePage()
{
  SetBusy(false);
  ShowError(QString());
  if (EdtEmail->CanFocusNow())
    EdtEmail->SetFocus();
}

void TFrameForgotPassword::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  SetPageButtonsBusy(AValue, BtnSend, {BtnBack});
}

void TFrameForgotPassword::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameForgotPassword::EdtForgotKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (TakeEnter(AKey, AKeyChar))
    BtnSendClick();
}

void TFrameForgotPassword::BtnSendClick()
{
  // Enter in the field comes here without passing the button, so disabling the button alone
  // wouldn't stop a second request.
  if (FIsBusy)
    return;
  // Trimmed before the test, so an entry of spaces counts as empty; the trimmed text is also what
  // gets stored and sent. No other check of the address is made here.
  const QString email = EdtEmail->Text().trimmed();
  if (email.isEmpty()) {
    ShowError(Tr(QStringLiteral("Email is required.|E-posta gerekli.")));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // The reset page uses the address whatever the request's outcome.
  AppContext().SetPendingAuthEmail(email);
  // The reply can arrive after the page is destroyed; an expired token means this must not be
  // used.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().RecoverPassword(
      email,
      [this, alive](TObject*, const TQuorvelAuthMessageResult& r) {
        if (alive.expired())
          return;
        SetBusy(false);
        // The service's own message is passed first, with the translated text alongside as the
        // fallback.
        ToastSuccess(r.Message, Tr(QStringLiteral("Reset code sent.|Sıfırlama kodu gönderildi.")));
        GoTo(apResetPassword);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (alive.expired())
          return;
        SetBusy(false);
        ShowFailure(LblError, e.UserMessage());
      });
}

void TFrameForgotPassword::BtnBackClick() { GoTo(apLogin); }

// Without a listener in FOnGoTo the request to change page is silently dropped.
void TFrameForgotPassword::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
