/*
 * Builds the change-password card and sends one request with the session's e-mail address, the
 * typed code and the new password with its repeat. Enter in an edit box and the Save button both
 * lead to BtnSaveClick, which stops at the first failed check and otherwise stays busy until one
 * of its two callbacks runs. Success leaves through FOnGoTo to FReturnPage; failure keeps the page
 * open. Whoever opens the page sets FReturnPage and calls ActivatePage, which resets what an
 * earlier visit left.
 */
#include "ide/cloud/pages/changepassword.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

TFrameChangePassword::TFrameChangePassword(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  const TAccountCard card = BuildAccountCard(this, kCardHeight);
  RectBg = card.RectBg;
  LytCenter = card.LytCenter;
  RectCard = card.RectCard;
  LytContent = card.LytContent;

  LblBrand = AddBrand(LytContent, this, "LblBrand");
  LblTitle = AddTitle(LytContent, this, "LblTitle");
  LblTitle->Margins()->SetBottom(16);  // no subtitle on this card
  LblCurrent = AddFieldLabel(LytContent, this, "LblCurrent");
  EdtCurrent = AddInput(LytContent, this, "EdtCurrent");
  EdtCurrent->SetPassword(true);
  LblPassword = AddFieldLabel(LytContent, this, "LblPassword");
  EdtPassword = AddInput(LytContent, this, "EdtPassword");
  EdtPassword->SetPassword(true);
  LblConfirm = AddFieldLabel(LytContent, this, "LblConfirm");
  EdtConfirm = AddInput(LytContent, this, "EdtConfirm", 12);
  EdtConfirm->SetPassword(true);
  LblError = AddErrorLine(LytContent, this, "LblError");
  BtnSave = AddPrimaryButton(LytContent, this, "BtnSave");
  BtnCancel = AddSecondaryButton(LytContent, this, "BtnCancel");

  for (TEdit* e : {EdtCurrent, EdtPassword, EdtConfirm})
    WireKeyDown<TFrameChangePassword, &TFrameChangePassword::EdtChangePasswordKeyDown>(e, this);
  BtnSave->OnClick = Notify<TFrameChangePassword, &TFrameChangePassword::BtnSaveClick>(this);
  BtnCancel->OnClick = Notify<TFrameChangePassword, &TFrameChangePassword::BtnCancelClick>(this);
}

void TFrameChangePassword::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Change password|Şifre değiştir")));
  LblCurrent->SetText(Tr(QStringLiteral("Confirmation code|Onay kodu")));
  EdtCurrent->SetTextPrompt(Tr(QStringLiteral("Confirmation code|Onay kodu")));
  LblPassword->SetText(Tr(QStringLiteral("New password|Yeni şifre")));
  EdtPassword->SetTextPrompt(Tr(QStringLiteral("New password|Yeni şifre")));
  LblConfirm->SetText(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  EdtConfirm->SetTextPrompt(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  BtnSave->SetText(Tr(QStringLiteral("Save password|Şifreyi kaydet")));
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
  StylePageButton(BtnSave, true);
  StylePageButton(BtnCancel, false);
  // An error is translated when it is shown, so one left standing would stay in the former
  // language.
  ShowError(QString());
}

void TFrameChangePassword::ActivatePage()
{
  SetBusy(false);
  ShowError(QString());
  // Neither Save nor Cancel empties the boxes; it happens here, so that a code or password from an
  // earlier visit does not show up again.
  EdtCurrent->SetText(QString());
  EdtPassword->SetText(QString());
  EdtConfirm->SetText(QString());
  if (EdtCurrent->CanFocusNow())
    EdtCurrent->SetFocus();
}

void TFrameChangePassword::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  SetPageButtonsBusy(AValue, BtnSave, {BtnCancel});
}

void TFrameChangePassword::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameChangePassword::EdtChangePasswordKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (TakeEnter(AKey, AKeyChar))
    BtnSaveClick();
}

void TFrameChangePassword::BtnSaveClick()
{
  // Needed besides the busy buttons, since Enter in an edit box calls this method directly.
  if (FIsBusy)
    return;
  // The address comes from the session and cannot be typed here, so without one the page can only
  // report it and send nothing.
  const QString email = AppContext().UserEmail().trimmed();
  if (email.isEmpty()) {
    ShowError(Tr(QStringLiteral("Email is missing from session.|Oturumda e-posta yok.")));
    return;
  }
  const QString password = EdtPassword->Text();
  const QString confirm = EdtConfirm->Text();
  // An empty result means the input passed; otherwise it is the finished text for the error line.
  const QString rule = NewPasswordRuleError(EdtCurrent->Text(), password, confirm);
  if (!rule.isEmpty()) {
    ShowError(rule);
    return;
  }
  ShowError(QString());
  SetBusy(true);
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().ChangePassword(
      email, EdtCurrent->Text().trimmed(), password, confirm,
      [this, alive](TObject*, const TQuorvelAuthMessageResult& r) {
        // The frame may have been destroyed while the request was out; no member may be used
        // before this test.
        if (alive.expired())
          return;
        SetBusy(false);
        ToastSuccess(r.Message, Tr(QStringLiteral("Password updated.|Şifre güncellendi.")));
        // FReturnPage is read when the answer arrives, not when the request was sent, so a change
        // made in between counts.
        GoTo(FReturnPage);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (alive.expired())
          return;
        // The boxes keep their texts, so the user can correct the wrong one and save again.
        SetBusy(false);
        ShowFailure(LblError, e.UserMessage());
      });
}

void TFrameChangePassword::BtnCancelClick() { GoTo(FReturnPage); }

void TFrameChangePassword::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
