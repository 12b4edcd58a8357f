/*
 * Signs the member in with e-mail and password and leads on to the firm page, or to registration
 * and password recovery. The Enter key and the Sign in button meet in BtnLoginClick, which
 * validates, sets FIsBusy and sends the request; its callbacks either change page or go through
 * Failed. ActivatePage must run at each showing, since it is what empties the password field and
 * releases the buttons.
 */
#include "ide/cloud/pages/login.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

namespace {
constexpr quint16 kEnter = 13;

// The lambda captures nothing and gets the page back through its void pointer, so APage must be
// exactly a TFrameLogin and outlive the edit's events. Key and character are passed on by
// reference, which lets the handler consume them.
void WireEnter(TEdit* AEdit, TFrameLogin* APage)
{
  static_cast<TMethod&>(AEdit->OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      APage, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) { static_cast<TFrameLogin*>(d)->EdtLoginKeyDown(key, ch); });
}

TCheckBox* AddCheck(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TCheckBox* c = Add<TCheckBox>(AContent, AOwner, AName);
  c->SetAlign(TAlignLayout::Top);
  // Height and bottom margin are set before StackBelow places the box; together they make a row of
  // 22 + 8 = 30.
  c->SetHeight(22);
  c->Margins()->SetBottom(8);
  StackBelow(AContent, c);
  return c;
}
}  // namespace

TFrameLogin::TFrameLogin(TComponent* AOwner) : TFrame(AOwner)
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
  LblEmail = AddFieldLabel(LytContent, this, "LblEmail");
  EdtEmail = AddInput(LytContent, this, "EdtEmail", 12);
  LblPassword = AddFieldLabel(LytContent, this, "LblPassword");
  EdtPassword = AddInput(LytContent, this, "EdtPassword", 10);
  // Starts masked, in line with the unchecked Show password box.
  EdtPassword->SetPassword(true);
  ChkShowPassword = AddCheck(LytContent, this, "ChkShowPassword");
  ChkRemember = AddCheck(LytContent, this, "ChkRemember");
  ChkRemember->SetIsChecked(true);
  LblError = AddErrorLine(LytContent, this, "LblError");
  BtnLogin = AddPrimaryButton(LytContent, this, "BtnLogin");
  BtnRegister = AddSecondaryButton(LytContent, this, "BtnRegister");
  BtnForgot = AddSecondaryButton(LytContent, this, "BtnForgot");

  WireEnter(EdtEmail, this);
  WireEnter(EdtPassword, this);
  ChkShowPassword->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameLogin*>(d)->ChkShowPasswordChange(); });
  BtnLogin->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameLogin*>(d)->BtnLoginClick(); });
  BtnRegister->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameLogin*>(d)->BtnRegisterClick(); });
  BtnForgot->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameLogin*>(d)->BtnForgotClick(); });
}

TFrameLogin::~TFrameLogin() = default;

void TFrameLogin::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Sign in|Giriş yap")));
  LblSubtitle->SetText(Tr(QStringLiteral("Enter your account to continue|Devam etmek için hesabınıza girin")));
  LblEmail->SetText(Tr(QStringLiteral("Email|E-posta")));
  EdtEmail->SetTextPrompt(Tr(QStringLiteral("Email|E-posta")));
  LblPassword->SetText(Tr(QStringLiteral("Password|Şifre")));
  EdtPassword->SetTextPrompt(Tr(QStringLiteral("Password|Şifre")));
  ChkShowPassword->SetText(Tr(QStringLiteral("Show password|Şifreyi göster")));
  ChkRemember->SetText(Tr(QStringLiteral("Remember me|Beni hatırla")));
  BtnLogin->SetText(Tr(QStringLiteral("Sign in|Giriş yap")));
  BtnRegister->SetText(Tr(QStringLiteral("Create account|Hesap oluştur")));
  BtnForgot->SetText(Tr(QStringLiteral("Forgot password?|Şifremi unuttum")));
  StylePageButton(BtnLogin, true);
  StylePageButton(BtnRegister, false);
  StylePageButton(BtnForgot, false);
  ShowError(QString());
}

// The password is wiped and Remember me is switched back on, while the e-mail stays for another
// try. Focus goes to the e-mail field only if it can take it now.
void TFrameLogin::ActivatePage()
{
  SetBusy(false);
  ShowError(QString());
  EdtPassword->SetText(QString());
  ChkRemember->SetIsChecked(true);
  if (EdtEmail->CanFocusNow())
    EdtEmail->SetFocus();
}

void TFrameLogin::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  SetPageButtonsBusy(AValue, BtnLogin, {BtnRegister, BtnForgot});
}

void TFrameLogin::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

// The two flags are opposites: a checked box means the field is not masked.
void TFrameLogin::ChkShowPasswordChange() { EdtPassword->SetPassword(!ChkShowPassword->IsChecked()); }

void TFrameLogin::EdtLoginKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (AKey != kEnter)
    return;
  // Both values are references to the event's own, so zeroing them marks the key as used and keeps
  // the edit from acting on Enter as well.
  AKey = 0;
  AKeyChar = QChar(0);
  BtnLoginClick();
}

void TFrameLogin::BtnLoginClick()
{
  // Needed although SetBusy handles the buttons, because Enter calls this method directly.
  if (FIsBusy)
    return;
  // The e-mail is tested first, so with both fields empty only its message appears.
  const QString email = EdtEmail->Text().trimmed();
  if (email.isEmpty()) {
    ShowError(Tr(QStringLiteral("Email is required.|E-posta gerekli.")));
    return;
  }
  const QString password = EdtPassword->Text();
  // Trimming is for the test alone: a password of spaces is refused, but one with a space at
  // either end is sent unchanged, since that space may be part of it.
  if (password.trimmed().isEmpty()) {
    ShowError(Tr(QStringLiteral("Password is required.|Şifre gerekli.")));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // Both callbacks test this token before they use this, because the page may be destroyed while
  // the request is running.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().Login(
      email, password,
      [this, alive](TObject*, const TQuorvelLoginResult&) {
        if (alive.expired())
          return;
        // Busy is released before leaving, so the page isn't left locked behind the firm page.
        SetBusy(false);
        ShowError(QString());
        GoTo(apFirm);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e);
      },
      ChkRemember->IsChecked());
}

void TFrameLogin::BtnRegisterClick() { GoTo(apRegister); }

void TFrameLogin::BtnForgotClick() { GoTo(apForgotPassword); }

// Does nothing when no FOnGoTo handler is set, so a successful sign-in then stays on this page.
void TFrameLogin::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}

// Frees the buttons for another try, then shows the same text twice: on the card's error line,
// which the next valid attempt clears, and as a toast. The password is left in place.
void TFrameLogin::Failed(const TQuorvelApiError& AError)
{
  SetBusy(false);
  const QString text = AError.UserMessage();
  ShowError(text);
  AppToastService().Error(text);
}
