// The sign-up, activation and password pages in a form against a local cloud: their cards, the
// rules before anything is sent (in order), the requests with real key events, the mailed codes
// taken from the service's outbox, and failures in the error line and as error toasts.
#include "cloudfixture.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/activation.h"
#include "ide/cloud/pages/changepassword.h"
#include "ide/cloud/pages/forgotpassword.h"
#include "ide/cloud/pages/register.h"
#include "ide/cloud/pages/resetpassword.h"
#include "ide/model/appcontext.h"
#include "platform/json/json_reader.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

using namespace qvidecloud::test;

namespace {

const QString kNewEmail = QStringLiteral("newbie@example.com");
// Meets the strength rule with upper case, lower case and a digit, so tests that use it get past
// the local checks.
const QString kNewPassword = QStringLiteral("Fresh-Pass8");

// Hosts one or more pages in a real form and records where they ask to go. Tests judge a page by
// three traces: FWent for navigation, Seen() for requests that reached the local cloud, and the
// toast history.
class AccountPagesTest : public CloudClientTest {
protected:
  void SetUp() override
  {
    CloudClientTest::SetUp();
    FForm = std::make_unique<TForm>(nullptr);
    // Centred computes with this same 1100 by 720, so the two must change together.
    FForm->SetClientWidth(1100);
    FForm->SetClientHeight(720);
    FForm->Show();
    // Keyboard focus needs an active window; without it the checks on IsFocused could not hold.
    QApplication::setActiveWindow(FForm->Peer()->window());
    // Starts both records empty, so a later check that nothing was sent or toasted speaks about
    // the page alone.
    AppToastService().ClearHistory();
    ClearLog();
  }
  void TearDown() override
  {
    // The toast service outlives the form, so it is detached while the form still exists.
    AppToastService().Detach();
    FForm.reset();
    CloudClientTest::TearDown();
  }
  // Creates a page the way the tests need it: owned by the form, navigation recorded, texts
  // applied, then activated. The last two keep this order because ApplyStrings clears the error
  // line in which some pages show a hint on activation. A page shown earlier in the same test
  // stays alive until the form goes.
  template <class P>
  P* Show()
  {
    auto* page = new P(FForm.get());
    page->SetParent(FForm.get());
    page->FOnGoTo = [this](TObject*, TAppPage p) { FWent.push_back(p); };
    page->ApplyStrings();
    page->ActivatePage();
    return page;
  }
  // Sends one key press per character to the inner line edit, with key code 0 so that only the
  // text counts. It adds to what the field already holds, so a test that wants fresh input empties
  // the field first.
  static void Type(TEdit* AEdit, const QString& AText)
  {
    AEdit->SetFocus();
    for (QChar c : AText) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(AEdit->LineEdit(), &press);
    }
  }
  // Delivers Return to the inner line edit, so the page's own key handler is exercised and not
  // just its click method.
  static void Enter(TEdit* AEdit)
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(AEdit->LineEdit(), &press);
  }
  // Compares the whole path and adds each comparison as 0 or 1.
  int Count(const char* APath) const
  {
    int n = 0;
    for (const TSeen& s : Seen())
      n += s.Path == QLatin1String(APath);
    return n;
  }
  // Returns the newest request for the path, or null if there was none. The log is copied into
  // FSeen first so that the pointer outlives this call; the next call to Last replaces the copy
  // and invalidates it.
  const TSeen* Last(const char* APath) const
  {
    FSeen = Seen();
    for (auto it = FSeen.rbegin(); it != FSeen.rend(); ++it)
      if (it->Path == QLatin1String(APath))
        return &*it;
    return nullptr;
  }
  // The six-digit code of the newest mail the service wrote to AEmail.
  static QString MailedCode(const QString& AEmail)
  {
    // The names are sorted and walked backwards, so "newest" relies on the outbox naming its files
    // in rising order.
    QDir outbox(Cloud().DataDir() + QStringLiteral("/outbox"));
    QStringList files = outbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
      QFile f(outbox.filePath(*it));
      // An unreadable file, a broken one or a mail to someone else is passed over, and the search
      // goes on with the next older file.
      if (!f.open(QIODevice::ReadOnly))
        continue;
      const auto mail = ParseJsonObject(f.readAll());
      if (!mail || mail->GetString(QStringLiteral("to")) != AEmail)
        continue;
      // The word boundaries demand exactly six digits: "482913." matches, while a run of seven
      // digits does not.
      const auto m = QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(mail->GetString(QStringLiteral("text")));
      if (m.hasMatch())
        return m.captured(1);
    }
    // No mail with a code gives an empty string, so callers assert a size of 6 before using it.
    return QString();
  }
  // Kind and full text must match in the same entry; a part of the text is not enough.
  bool Toasted(TAppToastKind AKind, const QString& AText) const
  {
    for (const auto& r : AppToastService().History())
      if (r.Kind == AKind && r.Text == AText)
        return true;
    return false;
  }
  static QRectF CardOf(TRectangle* ACard) { return ACard->AbsoluteRect(); }
  // The expected place of a card 420 wide. A height of 620 gives left (1100 - 420) / 2 = 340 and
  // top (720 - 620) / 2 = 50.
  static QRectF Centred(float AHeight) { return QRectF((1100 - 420) / 2.0, (720 - AHeight) / 2.0, 420, AHeight); }

  std::unique_ptr<TForm> FForm;
  std::vector<TAppPage> FWent;
  mutable std::vector<TSeen> FSeen;
};

// ---- sign-up -------------------------------------------------------------------------------

struct RegisterRule {
  // Becomes part of the test's name, so it must be unique in the list and free of spaces and
  // punctuation.
  const char* name;
  bool agree;
  const char* fullName;
  const char* email;
  const char* password;
  const char* confirm;
  const char* error;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const RegisterRule& c, std::ostream* os) { *os << c.name; }

class RegisterRules : public AccountPagesTest, public ::testing::WithParamInterface<RegisterRule> {};

// Everything is checked straight after the click without pumping events, because a broken rule is
// reported inside the click itself.
TEST_P(RegisterRules, FirstFailingRuleShowsAndNothingIsSent)
{
  const RegisterRule& c = GetParam();
  auto* page = Show<TFrameRegister>();
  page->ChkAgreeTerms->SetIsChecked(c.agree);
  page->EdtName->SetText(QString::fromUtf8(c.fullName));
  page->EdtEmail->SetText(QString::fromUtf8(c.email));
  page->EdtPassword->SetText(QString::fromUtf8(c.password));
  page->EdtConfirm->SetText(QString::fromUtf8(c.confirm));
  page->BtnRegister->Click();
  EXPECT_EQ(page->LblError->Text(), QString::fromUtf8(c.error));
  EXPECT_TRUE(page->LblError->Visible());
  // A refused input must not leave the page busy, or the user could not correct it and try again.
  EXPECT_FALSE(page->IsBusy());
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(AppToastService().History().isEmpty());
  EXPECT_TRUE(FWent.empty());
}

// The English text of the strength rule, shared by the sign-up cases and the new-password cases.
constexpr const char* kRule = "At least 8 characters, with uppercase, lowercase, and a number.";
// Apart from the first, each row satisfies the rules that come before the one it breaks, so its
// message proves the order. "Abcde1x" has upper case, lower case and a digit and fails on its
// seven characters alone. The consent row leaves every field empty as well, yet only consent is
// reported.
INSTANTIATE_TEST_SUITE_P(
    , RegisterRules,
    ::testing::Values(
        RegisterRule{"ConsentFirstWhateverElse", false, "", "", "", "", "You must accept the Terms and Privacy Policy."},
        RegisterRule{"NameOfSpaces", true, "  ", "a@b.c", "Abcdefg1", "Abcdefg1", "Full name is required."},
        RegisterRule{"EmailOfSpaces", true, "Ann", "  ", "Abcdefg1", "Abcdefg1", "Email is required."},
        RegisterRule{"PasswordOfSpaces", true, "Ann", "a@b.c", "        ", "        ", "Password is required."},
        RegisterRule{"SevenCharacters", true, "Ann", "a@b.c", "Abcde1x", "Abcde1x", kRule},
        RegisterRule{"NoUpperCase", true, "Ann", "a@b.c", "abcdefg1", "abcdefg1", kRule},
        RegisterRule{"UpperAndDigitsOnly", true, "Ann", "a@b.c", "ABCDEFG1", "ABCDEFG1", kRule},
        RegisterRule{"ConfirmDiffersInCase", true, "Ann", "a@b.c", "Abcdefg1", "abcdefg1", "Passwords do not match."}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the layout in both languages on one live page, since the consent sentence changes its
// word order and its label widths with the language.
TEST_F(AccountPagesTest, SignUpCardAndConsentRowFollowTheLanguage)
{
  auto* page = Show<TFrameRegister>();
  EXPECT_EQ(CardOf(page->RectCard), Centred(620));
  EXPECT_TRUE(page->EdtName->IsFocused());
  EXPECT_TRUE(page->EdtPassword->Password());
  EXPECT_TRUE(page->EdtConfirm->Password());
  EXPECT_EQ(page->BtnRegister->FillColor(), 0xFF1F61B0u);
  {
    // Control positions are logical, the image is in device pixels, so each point is scaled by the
    // ratio. The alpha bits are forced on to make the colours comparable as opaque values.
    const QImage shot = FForm->MakeScreenshot();
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](QPointF p) { return shot.pixel(int(p.x() * dpr), int(p.y() * dpr)) | 0xFF000000u; };
    EXPECT_EQ(at({20, 20}), 0xFFF3F4F6u);
    // With the card at (340, 50) this samples (540, 62), a spot above the brand line where only
    // the card's own fill shows.
    EXPECT_EQ(at(CardOf(page->RectCard).topLeft() + QPointF(200, 12)), 0xFFFFFFFFu);
    EXPECT_EQ(at(page->BtnRegister->AbsoluteRect().topLeft() + QPointF(10, 20)), 0xFF1F61B0u);
  }
  page->ShowError(QStringLiteral("shown"));  // with the error line the card still holds everything
  EXPECT_LT(page->EdtConfirm->AbsoluteRect().bottom(), page->LblError->AbsoluteRect().top());
  EXPECT_LT(page->LblError->AbsoluteRect().bottom(), page->LytAgreeTerms->AbsoluteRect().top());
  EXPECT_LT(page->LytAgreeTerms->AbsoluteRect().bottom(), page->BtnRegister->AbsoluteRect().top());
  // At least 28 must remain free under the last button even with the error line taking up room,
  // the tallest state of the card.
  EXPECT_LE(page->BtnBack->AbsoluteRect().bottom(), CardOf(page->RectCard).bottom() - 28);
  page->ShowError(QString());
  // English: lead, link, " and ", link, no suffix; each label as wide as its text, side by side.
  EXPECT_EQ(page->LblAgreeLead->Text(), "I agree to the");
  EXPECT_EQ(page->LblTermsLink->FontColor(), 0xFF3B82F6u);
  EXPECT_EQ(page->LblTermsLink->Cursor(), crHandPoint);
  // The suffix has no text in English and must not keep the measuring slack.
  EXPECT_EQ(page->LblAgreeSuffix->Width(), 0);
  EXPECT_GT(page->LblTermsLink->Width(), page->LblAgreeAnd->Width());
  // One label's right edge is the next one's left edge; the tolerance of 1 absorbs rounding of
  // positions.
  EXPECT_NEAR(page->LblTermsLink->AbsoluteRect().left(), page->LblAgreeLead->AbsoluteRect().right(), 1);
  EXPECT_NEAR(page->LblPrivacyLink->AbsoluteRect().left(), page->LblAgreeAnd->AbsoluteRect().right(), 1);

  // Switching the language does not touch the page by itself; ApplyStrings has to be called again,
  // and it measures the labels anew.
  AppContext().SetLanguage(QStringLiteral("tr"));
  page->ApplyStrings();
  EXPECT_EQ(page->LblTitle->Text(), "Hesap oluştur");
  EXPECT_EQ(page->LblAgreeLead->Text(), QString());
  EXPECT_EQ(page->LblAgreeSuffix->Text(), "'nı kabul ediyorum");
  // More than 6 means the width covers real text and not just the slack.
  EXPECT_GT(page->LblAgreeSuffix->Width(), 6);
  EXPECT_NEAR(page->LblAgreeSuffix->AbsoluteRect().left(), page->LblPrivacyLink->AbsoluteRect().right(), 1);
  EXPECT_EQ(page->BtnBack->Text(), "Girişe dön");
}

TEST_F(AccountPagesTest, TermsLinkOpensTheDocumentAndTheInputsSurvive)
{
  auto* page = Show<TFrameRegister>();
  page->EdtName->SetText(QStringLiteral("Ann"));
  page->EdtPassword->SetText(QStringLiteral("Abcdefg1"));
  page->ChkAgreeTerms->SetIsChecked(true);
  // Privacy is opened first and terms second, so the title checked below also shows that the later
  // document replaces the earlier one.
  page->LblPrivacyLink->Click();
  page->LblTermsLink->Click();
  EXPECT_EQ(FWent, (std::vector<TAppPage>{apWebDocument, apWebDocument}));
  ASSERT_TRUE(AppContext().HasPendingWebDocument());
  EXPECT_EQ(AppContext().PendingWebTitle(), "Terms of Service");
  EXPECT_EQ(AppContext().PendingWebReturnPage(), apRegister);
  // Accepts either a local terms.html or a web address, so the test does not depend on which one
  // is configured.
  EXPECT_TRUE(AppContext().PendingWebUrl().endsWith(QStringLiteral("terms.html")) ||
              AppContext().PendingWebUrl().startsWith(QStringLiteral("https://")));
  page->ActivatePage();  // coming back
  EXPECT_EQ(page->EdtName->Text(), "Ann");
  EXPECT_EQ(page->EdtPassword->Text(), "Abcdefg1");
  EXPECT_TRUE(page->ChkAgreeTerms->IsChecked());
  page->BtnBack->Click();
  EXPECT_EQ(FWent.back(), apLogin);
  EXPECT_TRUE(Seen().empty());
}

// Runs the whole path on real key events: sign-up, the mailed code, one wrong attempt, then
// activation. The second page gets the address only through AppContext.
TEST_F(AccountPagesTest, RegisterThenActivateWithTheMailedCode)
{
  auto* reg = Show<TFrameRegister>();
  reg->ChkAgreeTerms->SetIsChecked(true);
  // The surrounding spaces must be gone in the request body below, which proves the trimming of
  // name and e-mail.
  Type(reg->EdtName, QStringLiteral("  Nina Newbie "));
  Type(reg->EdtEmail, QStringLiteral(" ") + kNewEmail + QStringLiteral(" "));
  Type(reg->EdtPassword, kNewPassword);
  Type(reg->EdtConfirm, kNewPassword);
  Enter(reg->EdtConfirm);
  // The request has started but its answer can only arrive while events are pumped, so the busy
  // state can be observed here.
  EXPECT_TRUE(reg->IsBusy());
  EXPECT_FALSE(reg->BtnRegister->Enabled());
  EXPECT_FALSE(reg->LblTermsLink->Enabled());
  Enter(reg->EdtName);  // ignored while the request runs
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apActivation});
  // A count of one shows that the second Enter sent nothing.
  EXPECT_EQ(Count("Auth/MemberRegister"), 1);
  const TSeen* sent = Last("Auth/MemberRegister");
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->Body.contains(QStringLiteral(R"("displayName":"Nina Newbie")"))) << sent->Body.toStdString();
  EXPECT_TRUE(sent->Body.contains(QStringLiteral(R"("email":"newbie@example.com")"))) << sent->Body.toStdString();
  EXPECT_TRUE(sent->Body.contains(QStringLiteral(R"("inviterGuid":"IDE:Quorvel")"))) << sent->Body.toStdString();
  // This is the service's message, which is preferred to the page's own "Account created."
  EXPECT_TRUE(Toasted(atkSuccess, QStringLiteral("Registration received. An activation code has been sent.")));
  EXPECT_EQ(AppContext().PendingAuthEmail(), kNewEmail);
  // The normal fill is back, so the busy look ended with the answer.
  EXPECT_EQ(reg->BtnRegister->FillColor(), 0xFF1F61B0u);

  // Otherwise the earlier entry would satisfy the next wait for navigation at once.
  FWent.clear();
  auto* act = Show<TFrameActivation>();
  EXPECT_EQ(CardOf(act->RectCard), Centred(420));
  EXPECT_EQ(act->LblError->Text(), "Account created. Enter your activation code.");
  EXPECT_TRUE(act->EdtCode->IsFocused());
  const QString code = MailedCode(kNewEmail);
  // Stops here if no mail arrived, since the wrong code that follows is chosen to differ from this
  // one.
  ASSERT_EQ(code.size(), 6);
  // A wrong code: the service's text in the error line and as an error toast; the input stays.
  Type(act->EdtCode, code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
  Enter(act->EdtCode);
  // A refused code navigates nowhere, so the wait ends on the busy flag and not on FWent.
  ASSERT_TRUE(PumpUntil([&] { return !act->IsBusy(); }));
  EXPECT_TRUE(FWent.empty());
  EXPECT_FALSE(act->LblError->Text().isEmpty());
  EXPECT_TRUE(Toasted(atkError, act->LblError->Text()));
  EXPECT_EQ(act->EdtCode->Text().size(), 6);

  // Replaces the wrong code and adds spaces, which the page has to trim for the quoted code to be
  // found in the body.
  act->EdtCode->SetText(QStringLiteral(" ") + code + QStringLiteral(" "));
  act->BtnActivate->Click();
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apLogin});
  EXPECT_TRUE(Last("Auth/ValMemActCode")->Body.contains(QStringLiteral(R"("activationCode":")") + code +
                                                          QStringLiteral("\"")));
  // The address has served its purpose after activation and must not leak into a later recovery.
  EXPECT_TRUE(AppContext().PendingAuthEmail().isEmpty());
  EXPECT_TRUE(Toasted(atkSuccess, QStringLiteral("Account activated.")));
}

TEST_F(AccountPagesTest, RefusedRegistrationKeepsEveryInput)
{
  auto* page = Show<TFrameRegister>();
  page->ChkAgreeTerms->SetIsChecked(true);
  page->EdtName->SetText(QStringLiteral("Dev Again"));
  // Every local rule passes with this address, so the refusal can only come from the service.
  page->EdtEmail->SetText(kDevEmail);  // already registered
  page->EdtPassword->SetText(kNewPassword);
  page->EdtConfirm->SetText(kNewPassword);
  page->BtnRegister->Click();
  ASSERT_TRUE(PumpUntil([&] { return !page->IsBusy(); }));
  EXPECT_TRUE(FWent.empty());
  EXPECT_EQ(page->LblError->Text(), "This e-mail address is already registered.");
  EXPECT_TRUE(Toasted(atkError, page->LblError->Text()));
  EXPECT_EQ(page->EdtName->Text(), "Dev Again");
  EXPECT_EQ(page->EdtConfirm->Text(), kNewPassword);
  // The address is stored only on success; otherwise the activation page would ask for a code that
  // was never mailed.
  EXPECT_TRUE(AppContext().PendingAuthEmail().isEmpty());
}

TEST_F(AccountPagesTest, ActivationWithoutAPendingEmailAsksForNothing)
{
  auto* page = Show<TFrameActivation>();
  EXPECT_EQ(page->LblError->Text(), "Enter the activation code sent to your email.");
  page->EdtCode->SetText(QStringLiteral("123456"));
  page->BtnActivate->Click();
  EXPECT_EQ(page->LblError->Text(), "Email is missing. Register again.");
  // Clears the line so that the same message afterwards must come from the Resend click.
  page->ShowError(QString());
  page->BtnResend->Click();
  EXPECT_EQ(page->LblError->Text(), "Email is missing. Register again.");
  EXPECT_TRUE(Seen().empty());

  AppContext().SetPendingAuthEmail(kNewEmail);
  // Activation empties the code typed above, so with an address present the next click reaches the
  // rule about the missing code.
  page->ActivatePage();
  EXPECT_EQ(page->EdtCode->Text(), QString());
  page->BtnActivate->Click();
  EXPECT_EQ(page->LblError->Text(), "Code is required.");
  EXPECT_TRUE(Seen().empty());
  page->BtnResend->Click();
  ASSERT_TRUE(PumpUntil([&] { return !page->IsBusy(); }));
  EXPECT_EQ(Count("Auth/ValMemResendActCode"), 1);
  // A success notice also appears in the error line, so visible text there does not by itself mean
  // failure.
  EXPECT_EQ(page->LblError->Text(), "Activation code resent.");
  EXPECT_TRUE(page->LblError->Visible());
  page->BtnBack->Click();
  EXPECT_EQ(FWent, std::vector<TAppPage>{apLogin});
  EXPECT_EQ(AppContext().PendingAuthEmail(), kNewEmail);  // kept
}

// ---- password recovery -----------------------------------------------------------------------

TEST_F(AccountPagesTest, ForgotThenResetWithTheMailedCode)
{
  auto* forgot = Show<TFrameForgotPassword>();
  EXPECT_EQ(CardOf(forgot->RectCard), Centred(380));
  forgot->EdtEmail->SetText(QStringLiteral("   "));
  forgot->BtnSend->Click();
  EXPECT_EQ(forgot->LblError->Text(), "Email is required.");
  EXPECT_TRUE(Seen().empty());
  // Type would add to the three spaces left from the refused attempt.
  forgot->EdtEmail->SetText(QString());
  Type(forgot->EdtEmail, QStringLiteral(" ") + kDevEmail);
  Enter(forgot->EdtEmail);
  EXPECT_EQ(AppContext().PendingAuthEmail(), kDevEmail);  // set before the answer
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apResetPassword});
  EXPECT_TRUE(Last("Auth/RecoverPassword")->Body.contains(QStringLiteral(R"("email":"dev@example.com")")));
  // Exactly one toast, so the blank e-mail above was reported in the error line alone.
  EXPECT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkSuccess);

  FWent.clear();
  auto* reset = Show<TFrameResetPassword>();
  EXPECT_EQ(CardOf(reset->RectCard), Centred(520));
  EXPECT_EQ(reset->LblError->Text(), "Reset code sent. Check your email.");
  EXPECT_TRUE(reset->EdtCode->IsFocused());
  // The code is shown in plain text, unlike the two password fields.
  EXPECT_FALSE(reset->EdtCode->Password());
  const QString code = MailedCode(kDevEmail);
  ASSERT_EQ(code.size(), 6);
  // The body check below expects the code directly between quotes, so these spaces must be
  // trimmed.
  Type(reset->EdtCode, QStringLiteral("  ") + code + QStringLiteral(" "));
  Type(reset->EdtPassword, kNewPassword);
  Type(reset->EdtConfirm, kNewPassword);
  ClearLog();
  // Pressed in the middle field on purpose: submitting does not require the last one.
  Enter(reset->EdtPassword);
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apLogin});
  const TSeen* sent = Last("Auth/ChangePassword");
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->Body.contains(QStringLiteral(R"("confirmCode":")") + code + QStringLiteral("\"")))
      << sent->Body.toStdString();
  EXPECT_TRUE(AppContext().PendingAuthEmail().isEmpty());
  // The new password signs in.
  bool ok = false, done = false;
  // A real sign-in shows that the service stored the new password, which the page's navigation
  // alone would not prove. The locals captured by reference stay valid because the test pumps
  // until an answer has come.
  Api().Auth().Login(
      kDevEmail, kNewPassword, [&](TObject*, const TQuorvelLoginResult&) { ok = done = true; },
      [&](TObject*, const TQuorvelApiError&) { done = true; }, false);
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_TRUE(ok);
}

struct ResetRule {
  const char* name;
  // Goes into the code field on the reset page and into EdtCurrent on the change page, where it
  // plays the same part.
  const char* code;
  const char* password;
  const char* confirm;
  const char* error;
};
void PrintTo(const ResetRule& c, std::ostream* os) { *os << c.name; }

class NewPasswordRules : public AccountPagesTest, public ::testing::WithParamInterface<ResetRule> {};

// Puts one set of inputs through both pages and expects the same message from each, so a change to
// the order of rules on one page alone fails here.
TEST_P(NewPasswordRules, ResetAndChangeRefuseInTheSameOrder)
{
  const ResetRule& c = GetParam();
  // Without an address the reset page would stop at its missing e-mail message and never look at
  // the inputs.
  AppContext().SetPendingAuthEmail(kDevEmail);
  auto* reset = Show<TFrameResetPassword>();
  reset->EdtCode->SetText(QString::fromUtf8(c.code));
  reset->EdtPassword->SetText(QString::fromUtf8(c.password));
  reset->EdtConfirm->SetText(QString::fromUtf8(c.confirm));
  reset->BtnReset->Click();
  EXPECT_EQ(reset->LblError->Text(), QString::fromUtf8(c.error));

  // The change page takes its address from the session. A made-up token is enough because no
  // request goes out.
  AppContext().SetSession(QStringLiteral("t"), QString(), 1, kDevEmail, QStringLiteral("Dev"), false);
  auto* change = Show<TFrameChangePassword>();
  change->EdtCurrent->SetText(QString::fromUtf8(c.code));
  change->EdtPassword->SetText(QString::fromUtf8(c.password));
  change->EdtConfirm->SetText(QString::fromUtf8(c.confirm));
  change->BtnSave->Click();
  EXPECT_EQ(change->LblError->Text(), QString::fromUtf8(c.error));
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(FWent.empty());
}

// "Abcdefg1 " differs from the password only by a trailing space, so the comparison must use the
// text untrimmed. "abcdefgh" is long enough and fails for its missing upper case and digit.
INSTANTIATE_TEST_SUITE_P(
    , NewPasswordRules,
    ::testing::Values(ResetRule{"CodeOfSpaces", "  ", "", "", "Code is required."},
                      ResetRule{"PasswordOfSpaces", "123456", "   ", "   ", "Password is required."},
                      ResetRule{"WeakPassword", "123456", "abcdefgh", "abcdefgh", kRule},
                      ResetRule{"Mismatch", "123456", "Abcdefg1", "Abcdefg1 ", "Passwords do not match."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountPagesTest, ResetWithoutARequestedCodeSendsNothing)
{
  auto* page = Show<TFrameResetPassword>();
  EXPECT_EQ(page->LblError->Text(), "Enter the code from your email.");
  // All three inputs are valid, so only the missing address can stop the request.
  page->EdtCode->SetText(QStringLiteral("123456"));
  page->EdtPassword->SetText(kNewPassword);
  page->EdtConfirm->SetText(kNewPassword);
  page->BtnReset->Click();
  EXPECT_EQ(page->LblError->Text(), "Email is missing. Start from forgot password.");
  EXPECT_TRUE(Seen().empty());
  page->BtnBack->Click();
  EXPECT_EQ(FWent, std::vector<TAppPage>{apLogin});
}

TEST_F(AccountPagesTest, ChangePasswordForTheSessionAndBackToWhereItCameFrom)
{
  auto* page = Show<TFrameChangePassword>();
  EXPECT_EQ(CardOf(page->RectCard), Centred(480));
  EXPECT_TRUE(page->EdtCurrent->Password());
  // No e-mail in the session: refused before the inputs are looked at.
  page->BtnSave->Click();
  EXPECT_EQ(page->LblError->Text(), "Email is missing from session.");
  EXPECT_TRUE(Seen().empty());

  SignIn();
  bool mailed = false;
  // Requests the code through the API directly, so the page under test stays as it is. The empty
  // failure callback leaves mailed false, and the wait below then fails the test.
  Api().Auth().RecoverPassword(
      kDevEmail, [&](TObject*, const TQuorvelAuthMessageResult&) { mailed = true; },
      [&](TObject*, const TQuorvelApiError&) {});
  ASSERT_TRUE(PumpUntil([&] { return mailed; }));
  const QString code = MailedCode(kDevEmail);
  ASSERT_EQ(code.size(), 6);
  // Set before activation, as a caller would do, to name where Save and Cancel lead.
  page->FReturnPage = apProfile;
  page->ActivatePage();
  // Activation removes the message about the missing session e-mail.
  EXPECT_FALSE(page->LblError->Visible());

  // A wrong code: the service's text in the error line and as a toast, inputs kept.
  Type(page->EdtCurrent, code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
  Type(page->EdtPassword, kNewPassword);
  Type(page->EdtConfirm, kNewPassword);
  // Makes sure the error toast found below comes from this attempt and not from an earlier step.
  AppToastService().ClearHistory();
  Enter(page->EdtConfirm);
  EXPECT_TRUE(page->IsBusy());
  ASSERT_TRUE(PumpUntil([&] { return !page->IsBusy(); }));
  EXPECT_TRUE(FWent.empty());
  EXPECT_FALSE(page->LblError->Text().isEmpty());
  EXPECT_TRUE(Toasted(atkError, page->LblError->Text()));
  EXPECT_EQ(page->EdtPassword->Text(), kNewPassword);

  // Only the code is replaced. The save succeeds with the passwords typed before the refusal, so
  // they must have survived it.
  page->EdtCurrent->SetText(code);
  ClearLog();
  page->BtnSave->Click();
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apProfile});
  EXPECT_TRUE(Last("Auth/ChangePassword")->Body.contains(QStringLiteral(R"("email":"dev@example.com")")));
  ASSERT_FALSE(AppToastService().History().isEmpty());
  EXPECT_EQ(AppToastService().History().last().Kind, atkSuccess);

  page->FReturnPage = apProject;
  // A new visit starts with empty fields, and Cancel then follows the changed return page, not the
  // one used before.
  page->ActivatePage();
  EXPECT_EQ(page->EdtCurrent->Text(), QString());
  EXPECT_EQ(page->EdtPassword->Text(), QString());
  page->BtnCancel->Click();
  EXPECT_EQ(FWent.back(), apProject);
}

}  // namespace
