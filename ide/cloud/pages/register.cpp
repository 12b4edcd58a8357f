/*
 * Builds the sign-up card, checks the inputs locally and sends the registration. The constructor
 * creates the controls without texts, so ApplyStrings has to run before the page is shown and
 * again after a language change, and ActivatePage runs on each showing. A click on Register and
 * Enter in a field both end in BtnRegisterClick, where FIsBusy holds back a second request while
 * one is running. The answer arrives later in one of two callbacks: success leaves the e-mail in
 * AppContext and moves on through GoTo, failure stays on the page with the inputs untouched.
 */
#include "ide/cloud/pages/register.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/feedback/exceptionbridge.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

#include <QFontMetricsF>

using namespace pagekit;

namespace {
// Shared by the row and its labels, so vertically centred text lines up across the row.
constexpr float kAgreeRowHeight = 40;
constexpr float kCheckWidth = 28;
constexpr float kTextSlack = 6;

// The new label starts past the right edge of its siblings, which puts it last in the row. These
// positions only fix the order; the real widths come from LayoutAgreeText once there are texts to
// measure.
TLabel* AddAgreeLabel(TLayout* ARow, TComponent* AOwner, const char* AName)
{
  TLabel* l = Add<TLabel>(ARow, AOwner, AName);
  l->SetAlign(TAlignLayout::Left);
  l->SetHeight(kAgreeRowHeight);
  l->TextSettings()->SetHorzAlign(TTextAlign::Leading);
  l->TextSettings()->SetVertAlign(TTextAlign::Center);
  l->TextSettings()->SetWordWrap(false);
  // Left-aligned children line up in the order of their positions.
  float x = 0;
  // The label is already a child of the row here, so it must not count itself. The extra 1 keeps
  // positions distinct even after a sibling of width 0.
  for (TControl* c : ARow->ChildControls())
    if (c != l)
      x = std::max(x, float(c->Position()->X() + c->Width() + 1));
  l->Position()->SetX(x);
  return l;
}

// A label's text measured on one line with its own font, plus a little room.
float TextWidthOf(const TLabel* ALabel)
{
  // The 10000 wide rectangle leaves the text unconstrained, so the result is its natural width.
  // Even an empty text comes out with the 6 of slack.
  const QFontMetricsF metrics(ALabel->Font()->ToQFont());
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 10000, ALabel->Height()), Qt::TextSingleLine, ALabel->Text());
  return float(bounds.width()) + kTextSlack;
}

void StyleLink(TLabel* ALabel)
{
  // The font colour is missing from the set of settings left to the style, which lets the link
  // colour below take effect.
  ALabel->SetStyledSettings(
      TStyledSettings{TStyledSetting::Family, TStyledSetting::Size, TStyledSetting::Style, TStyledSetting::Other});
  ALabel->TextSettings()->SetFontColor(kBrand);
  ALabel->TextSettings()->SetVertAlign(TTextAlign::Center);
  ALabel->SetHitTest(true);
  ALabel->SetCursor(crHandPoint);
}
}  // namespace

// The Add calls run in the order of the card from top to bottom, so moving one moves its control.
TFrameRegister::TFrameRegister(TComponent* AOwner) : TFrame(AOwner)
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
  LblName = AddFieldLabel(LytContent, this, "LblName");
  EdtName = AddInput(LytContent, this, "EdtName");
  LblEmail = AddFieldLabel(LytContent, this, "LblEmail");
  EdtEmail = AddInput(LytContent, this, "EdtEmail");
  LblPassword = AddFieldLabel(LytContent, this, "LblPassword");
  EdtPassword = AddInput(LytContent, this, "EdtPassword");
  EdtPassword->SetPassword(true);
  LblConfirm = AddFieldLabel(LytContent, this, "LblConfirm");
  EdtConfirm = AddInput(LytContent, this, "EdtConfirm", 12);
  EdtConfirm->SetPassword(true);
  LblError = AddErrorLine(LytContent, this, "LblError");

  // The consent row is assembled by hand and then stacked under the error line. The checkbox has
  // no text of its own because two parts of the sentence are separate clickable labels.
  LytAgreeTerms = Add<TLayout>(LytContent, this, "LytAgreeTerms");
  LytAgreeTerms->SetAlign(TAlignLayout::Top);
  LytAgreeTerms->SetHeight(kAgreeRowHeight);
  LytAgreeTerms->Margins()->SetBottom(12);
  StackBelow(LytContent, LytAgreeTerms);
  ChkAgreeTerms = Add<TCheckBox>(LytAgreeTerms, this, "ChkAgreeTerms");
  ChkAgreeTerms->SetAlign(TAlignLayout::Left);
  ChkAgreeTerms->SetWidth(kCheckWidth);
  ChkAgreeTerms->SetText(QString());
  LytAgreeText = Add<TLayout>(LytAgreeTerms, this, "LytAgreeText");
  LytAgreeText->SetAlign(TAlignLayout::Client);
  LblAgreeLead = AddAgreeLabel(LytAgreeText, this, "LblAgreeLead");
  LblTermsLink = AddAgreeLabel(LytAgreeText, this, "LblTermsLink");
  LblAgreeAnd = AddAgreeLabel(LytAgreeText, this, "LblAgreeAnd");
  LblPrivacyLink = AddAgreeLabel(LytAgreeText, this, "LblPrivacyLink");
  LblAgreeSuffix = AddAgreeLabel(LytAgreeText, this, "LblAgreeSuffix");

  BtnRegister = AddPrimaryButton(LytContent, this, "BtnRegister");
  BtnBack = AddSecondaryButton(LytContent, this, "BtnBack");

  for (TEdit* e : {EdtName, EdtEmail, EdtPassword, EdtConfirm})
    WireKeyDown<TFrameRegister, &TFrameRegister::EdtRegisterKeyDown>(e, this);
  BtnRegister->OnClick = Notify<TFrameRegister, &TFrameRegister::BtnRegisterClick>(this);
  BtnBack->OnClick = Notify<TFrameRegister, &TFrameRegister::BtnBackClick>(this);
  LblTermsLink->OnClick = Notify<TFrameRegister, &TFrameRegister::LblTermsLinkClick>(this);
  LblPrivacyLink->OnClick = Notify<TFrameRegister, &TFrameRegister::LblPrivacyLinkClick>(this);
}

void TFrameRegister::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Create account|Hesap oluştur")));
  LblSubtitle->SetText(
      Tr(QStringLiteral("Register to start building with Quorvel|Quorvel ile geliştirmeye başlamak için kayıt olun")));
  LblName->SetText(Tr(QStringLiteral("Full name|Ad soyad")));
  EdtName->SetTextPrompt(Tr(QStringLiteral("Full name|Ad soyad")));
  LblEmail->SetText(Tr(QStringLiteral("Email|E-posta")));
  EdtEmail->SetTextPrompt(Tr(QStringLiteral("Email|E-posta")));
  LblPassword->SetText(Tr(QStringLiteral("Password|Şifre")));
  EdtPassword->SetTextPrompt(Tr(QStringLiteral("Password|Şifre")));
  LblConfirm->SetText(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  EdtConfirm->SetTextPrompt(Tr(QStringLiteral("Confirm password|Şifre tekrar")));
  // Each text is "English|Turkish" and Tr picks one half. English puts the verb in the lead and
  // has no suffix; Turkish has an empty lead and puts it in the suffix.
  LblAgreeLead->SetText(Tr(QStringLiteral("I agree to the|")));
  LblTermsLink->SetText(Tr(QStringLiteral("Terms of Service|Kullanım Koşulları")));
  LblAgreeAnd->SetText(Tr(QStringLiteral(" and | ve ")));
  LblPrivacyLink->SetText(Tr(QStringLiteral("Privacy Policy|Gizlilik Politikası")));
  LblAgreeSuffix->SetText(Tr(QStringLiteral("|'nı kabul ediyorum")));
  BtnRegister->SetText(Tr(QStringLiteral("Register|Kayıt ol")));
  BtnBack->SetText(Tr(QStringLiteral("Back to sign in|Girişe dön")));
  StyleLink(LblTermsLink);
  StyleLink(LblPrivacyLink);
  // Has to follow the SetText calls, since the widths are measured from the current texts.
  LayoutAgreeText();
  StylePageButton(BtnRegister, true);
  StylePageButton(BtnBack, false);
  // A message already on display would stay in the previous language, so it is cleared.
  ShowError(QString());
}

// Places the five labels end to end. Widths of 90, 110 and 36, for example, put the first three at
// 0, 90 and 200, and the fourth at 236.
void TFrameRegister::LayoutAgreeText()
{
  float x = 0;
  for (TLabel* l : {LblAgreeLead, LblTermsLink, LblAgreeAnd, LblPrivacyLink, LblAgreeSuffix}) {
    // An empty suffix gets width 0 instead of the bare slack. An empty lead still gets the slack.
    const bool sized = l != LblAgreeSuffix || !l->Text().isEmpty();
    l->SetWidth(sized ? TextWidthOf(l) : 0);
    l->Position()->SetX(x);  // keeps the left-aligned order
    x += l->Width();
  }
}

// Leaves the inputs and the checkbox alone, so a user returning from a legal document finds the
// form as it was.
void TFrameRegister::ActivatePage()
{
  SetBusy(false);
  ShowError(QString());
  if (EdtName->CanFocusNow())
    EdtName->SetFocus();
}

// The edits stay enabled, so Enter can still arrive during a request; the FIsBusy test in
// BtnRegisterClick is what stops it.
void TFrameRegister::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  for (TControl* c : std::initializer_list<TControl*>{ChkAgreeTerms, LblTermsLink, LblPrivacyLink})
    c->SetEnabled(!AValue);
  SetPageButtonsBusy(AValue, BtnRegister, {BtnBack});
}

void TFrameRegister::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameRegister::EdtRegisterKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (TakeEnter(AKey, AKeyChar))
    BtnRegisterClick();
}

// Only the first failing rule is shown: consent, name, e-mail, password present, password strong,
// confirmation equal. Nothing is sent until all of them pass.
void TFrameRegister::BtnRegisterClick()
{
  if (FIsBusy)
    return;
  const QString name = EdtName->Text().trimmed();
  const QString email = EdtEmail->Text().trimmed();
  // The password is sent exactly as typed. It is trimmed only to test for emptiness, so eight
  // spaces count as missing and not as weak.
  const QString password = EdtPassword->Text();
  QString rule;
  if (!ChkAgreeTerms->IsChecked())
    rule = QStringLiteral("You must accept the Terms and Privacy Policy.|Kullanım koşullarını ve gizlilik politikasını "
                          "kabul etmelisiniz.");
  else if (name.isEmpty())
    rule = QStringLiteral("Full name is required.|Ad soyad gerekli.");
  else if (email.isEmpty())
    rule = QStringLiteral("Email is required.|E-posta gerekli.");
  else if (password.trimmed().isEmpty())
    rule = QStringLiteral("Password is required.|Şifre gerekli.");
  if (!rule.isEmpty()) {
    ShowError(Tr(rule));
    return;
  }
  if (!IsStrongPassword(password)) {
    ShowError(PasswordRuleText());
    return;
  }
  if (password != EdtConfirm->Text()) {
    ShowError(Tr(QStringLiteral("Passwords do not match.|Şifreler eşleşmiyor.")));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // The page can be destroyed before the answer comes. Both callbacks test this token before they
  // touch any member; being weak, it keeps nothing alive.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().MemberRegister(
      name, email, password,
      [this, alive, email](TObject*, const TQuorvelRegisterResult& r) {
        if (alive.expired())
          return;
        SetBusy(false);
        ShowError(QString());
        ToastSuccess(r.Message, Tr(QStringLiteral("Account created.|Hesap oluşturuldu.")));
        // This is the address that was sent, captured by value, since the field can be edited
        // meanwhile. It is stored before GoTo so the next page can read it.
        AppContext().SetPendingAuthEmail(email);
        GoTo(apActivation);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (alive.expired())
          return;
        SetBusy(false);
        ShowFailure(LblError, e.UserMessage());
      },
      kInviter);
}

void TFrameRegister::BtnBackClick() { GoTo(apLogin); }

void TFrameRegister::LblTermsLinkClick()
{
  OpenLegalDocument(TermsOfServiceUrl(), Tr(QStringLiteral("Terms of Service|Kullanım Koşulları")));
}

void TFrameRegister::LblPrivacyLinkClick()
{
  OpenLegalDocument(PrivacyPolicyUrl(), Tr(QStringLiteral("Privacy Policy|Gizlilik Politikası")));
}

void TFrameRegister::OpenLegalDocument(const QString& AUrl, const QString& ATitle)
{
  // The document and the page to return to are stored first, because the navigation event carries
  // only a page.
  AppContext().SetPendingWebDocument(AUrl, ATitle, apRegister);
  GoTo(apWebDocument);
}

void TFrameRegister::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
