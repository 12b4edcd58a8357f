/*
 * Builds the account activation card and runs its two requests: confirming the pending e-mail
 * address with a typed code, and asking for a new code. Both clicks take one path: leave if a
 * request is out, read the address from AppContext, check the input, clear the error line, go
 * busy, then call the auth client with a success and a failure callback. A successful activation
 * drops the pending address and moves to the sign-in page through FOnGoTo; a failure ends in
 * Failed, which frees the page for another try. The constructor sets no captions, so ApplyStrings
 * has to run before the page can be read.
 */
#include "ide/cloud/pages/activation.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

namespace {
// Kept untranslated, with both languages in one literal; Tr is applied at each use, since a
// constant translated here would hold on to one language.
const QString kEmailMissing = QStringLiteral("Email is missing. Register again.|E-posta eksik. Tekrar kayıt olun.");
const QString kResent = QStringLiteral("Activation code resent.|Aktivasyon kodu yeniden gönderildi.");
}  // namespace

TFrameActivation::TFrameActivation(TComponent* AOwner) : TFrame(AOwner)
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
  EdtCode = AddInput(LytContent, this, "EdtCode", 12);
  LblError = AddErrorLine(LytContent, this, "LblError");
  LblError->SetHeight(36);  // two lines
  BtnActivate = AddPrimaryButton(LytContent, this, "BtnActivate");
  BtnResend = AddSecondaryButton(LytContent, this, "BtnResend");
  BtnBack = AddSecondaryButton(LytContent, this, "BtnBack");

  WireKeyDown<TFrameActivation, &TFrameActivation::EdtActivationKeyDown>(EdtCode, this);
  BtnActivate->OnClick = Notify<TFrameActivation, &TFrameActivation::BtnActivateClick>(this);
  BtnResend->OnClick = Notify<TFrameActivation, &TFrameActivation::BtnResendClick>(this);
  BtnBack->OnClick = Notify<TFrameActivation, &TFrameActivation::BtnBackClick>(this);
}

void TFrameActivation::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Activate account|Hesabı etkinleştir")));
  LblSubtitle->SetText(Tr(
      QStringLiteral("Enter the activation code sent to your email|E-postanıza gönderilen aktivasyon kodunu girin")));
  LblCode->SetText(Tr(QStringLiteral("Activation code|Aktivasyon kodu")));
  EdtCode->SetTextPrompt(Tr(QStringLiteral("Activation code|Aktivasyon kodu")));
  BtnActivate->SetText(Tr(QStringLiteral("Activate|Etkinleştir")));
  BtnResend->SetText(Tr(QStringLiteral("Resend code|Kodu yeniden gönder")));
  BtnBack->SetText(Tr(QStringLiteral("Back to sign in|Girişe dön")));
  StylePageButton(BtnActivate, true);
  StylePageButton(BtnResend, false);
  StylePageButton(BtnBack, false);
  // Clears the same line that ActivatePage writes its prompt to, so ActivatePage has to come after
  // ApplyStrings for the prompt to stay.
  ShowError(QString());
}

void TFrameActivation::ActivatePage()
{
  // A page left while a request was out would otherwise come back still busy.
  SetBusy(false);
  EdtCode->SetText(QString());
  // The error line doubles as a prompt here. Without a pending address the text does not speak of
  // a new account, and both Activate and Resend will then stop at kEmailMissing.
  ShowError(Tr(AppContext().PendingAuthEmail().isEmpty()
                   ? QStringLiteral("Enter the activation code sent to your email.|E-postanıza gönderilen aktivasyon "
                                    "kodunu girin.")
                   : QStringLiteral("Account created. Enter your activation code.|Hesap oluşturuldu. Aktivasyon "
                                    "kodunu girin.")));
  if (EdtCode->CanFocusNow())
    EdtCode->SetFocus();
}

void TFrameActivation::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  SetPageButtonsBusy(AValue, BtnActivate, {BtnResend, BtnBack});
}

void TFrameActivation::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameActivation::EdtActivationKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (TakeEnter(AKey, AKeyChar))
    BtnActivateClick();
}

void TFrameActivation::BtnActivateClick()
{
  // Enter in the code box arrives here without passing through the button, so the flag, not the
  // button's busy state, is what stops a second request.
  if (FIsBusy)
    return;
  const QString email = AppContext().PendingAuthEmail();
  if (email.isEmpty()) {
    ShowError(Tr(kEmailMissing));
    return;
  }
  // Spaces round a pasted code are dropped, and a code of blanks alone counts as missing.
  const QString code = EdtCode->Text().trimmed();
  if (code.isEmpty()) {
    ShowError(Tr(QStringLiteral("Code is required.|Kod gerekli.")));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // Held weakly, so a waiting callback does not keep the guard alive; the token expires with the
  // frame.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().ValMemActCode(
      email, code,
      [this, alive](TObject*, const TQuorvelAuthMessageResult& r) {
        // Tested before any member is touched, because "this" may point to a destroyed frame by
        // now.
        if (alive.expired())
          return;
        SetBusy(false);
        // Dropped on success alone: after a wrong code the same address is still there for another
        // try or for Resend.
        AppContext().ClearPendingAuthEmail();
        ToastSuccess(r.Message, Tr(QStringLiteral("Account activated.|Hesap etkinleştirildi.")));
        GoTo(apLogin);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e.UserMessage());
      });
}

void TFrameActivation::BtnResendClick()
{
  if (FIsBusy)
    return;
  const QString email = AppContext().PendingAuthEmail();
  if (email.isEmpty()) {
    ShowError(Tr(kEmailMissing));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().ValMemResendActCode(
      email,
      [this, alive](TObject*, const TQuorvelAuthMessageResult& r) {
        if (alive.expired())
          return;
        SetBusy(false);
        ToastSuccess(r.Message, Tr(kResent));
        // The page stays open and the pending address is kept, as the new code has still to be
        // typed; the notice therefore also stands on the card.
        ShowError(Tr(kResent));
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e.UserMessage());
      });
}

void TFrameActivation::BtnBackClick() { GoTo(apLogin); }

void TFrameActivation::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}

// The shared end of both failed requests. The typed code and the pending address are left as they
// were, so the user can correct and send again.
void TFrameActivation::Failed(const QString& AUserText)
{
  SetBusy(false);
  ShowFailure(LblError, AUserText);
}
