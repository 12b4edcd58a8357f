// The sign-in page in a form against a local cloud: its card, the rules before anything is sent,
// Enter through real key events, the one request while busy and the failure path.
#include "cloudfixture.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/login.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

using namespace qvidecloud::test;

namespace {

// Starts without a signed-in session, unlike the card pages' fixture, because signing in is what
// these tests do themselves.
class LoginPageTest : public CloudClientTest {
protected:
  void SetUp() override
  {
    CloudClientTest::SetUp();
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(1100);
    FForm->SetClientHeight(720);
    FPage = new TFrameLogin(FForm.get());
    FPage->SetParent(FForm.get());
    FPage->FOnGoTo = [this](TObject*, TAppPage p) { FWent.push_back(p); };
    FPage->ApplyStrings();
    FForm->Show();
    QApplication::setActiveWindow(FForm->Peer()->window());
    // Runs after the form is shown and made active, so that the email box can take the focus the
    // first test looks for. The history is cleared last, and a test counts only its own toasts.
    FPage->ActivatePage();
    AppToastService().ClearHistory();
  }
  // The toast service lets go while the form still stands, then the form takes the page it owns
  // with it, and the local cloud ends last.
  void TearDown() override
  {
    AppToastService().Detach();
    FForm.reset();
    CloudClientTest::TearDown();
  }
  // Sends one key press for each character straight to the inner line edit, with key code 0,
  // because the inserted text comes from the event's text. sendEvent handles it before returning.
  static void Type(TEdit* AEdit, const QString& AText)
  {
    for (QChar c : AText) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(AEdit->LineEdit(), &press);
    }
  }
  static void Enter(TEdit* AEdit)
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(AEdit->LineEdit(), &press);
  }
  // Counts by path, since a successful sign-in may be followed by other requests. The comparison
  // adds 0 or 1.
  int Logins() const
  {
    int n = 0;
    for (const TSeen& s : Seen())
      n += s.Path == QLatin1String("Auth/Login");
    return n;
  }

  std::unique_ptr<TForm> FForm;
  TFrameLogin* FPage = nullptr;
  std::vector<TAppPage> FWent;
};

TEST_F(LoginPageTest, FreshPageShowsTheCentredCardWithTheFilledSignInButton)
{
  EXPECT_EQ(FPage->EdtPassword->Text(), QString());
  EXPECT_TRUE(FPage->EdtPassword->Password());
  EXPECT_TRUE(FPage->ChkRemember->IsChecked());
  EXPECT_FALSE(FPage->LblError->Visible());
  EXPECT_TRUE(FPage->EdtEmail->IsFocused());
  EXPECT_EQ(FPage->BtnLogin->Text(), "Sign in");
  const QRectF card = FPage->RectCard->AbsoluteRect();
  // Centred in the 1100 x 720 form, which puts the card's corner at 340, 64. A change of the
  // card's size has to be made here too.
  EXPECT_EQ(card, QRectF((1100 - 420) / 2.0, (720 - 592) / 2.0, 420, 592));
  EXPECT_EQ(FPage->BtnLogin->FillColor(), 0xFF1F61B0u);
  // Controls stack from the top of the card in their order.
  EXPECT_LT(FPage->LblBrand->AbsoluteRect().top(), FPage->EdtEmail->AbsoluteRect().top());
  EXPECT_LT(FPage->EdtEmail->AbsoluteRect().bottom(), FPage->EdtPassword->AbsoluteRect().top());
  EXPECT_LT(FPage->ChkRemember->AbsoluteRect().bottom(), FPage->BtnLogin->AbsoluteRect().top());
  EXPECT_LE(FPage->BtnForgot->AbsoluteRect().bottom(), card.bottom());

  const QImage shot = FForm->MakeScreenshot();
  // Control positions are in logical units and the picture is in device pixels: with a ratio of 2
  // the point 20, 20 is read at pixel 40, 40.
  const qreal dpr = shot.devicePixelRatio();
  // Alpha is forced to opaque, so the comparison works whether or not the picture's format keeps
  // alpha.
  auto at = [&](QPointF p) { return shot.pixel(int(p.x() * dpr), int(p.y() * dpr)) | 0xFF000000u; };
  // Three samples: the page beside the card, the white card near its top edge, and the fill of the
  // button close to its left side.
  EXPECT_EQ(at({20, 20}), 0xFFF3F4F6u);
  EXPECT_EQ(at(card.topLeft() + QPointF(200, 12)), 0xFFFFFFFFu);
  EXPECT_EQ(at(FPage->BtnLogin->AbsoluteRect().topLeft() + QPointF(10, 20)), 0xFF1F61B0u);
  EXPECT_TRUE(Seen().empty());
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct RuleCase {
  const char* name;
  const char* email;
  const char* password;
  const char* error;
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in a
// failure in place of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class LoginRules : public LoginPageTest, public ::testing::WithParamInterface<RuleCase> {};

// The rules run inside the click, so everything is checked right after it without turning the
// event loop.
TEST_P(LoginRules, FirstFailingRuleShowsAndNothingIsSent)
{
  const RuleCase& c = GetParam();
  ClearLog();
  FPage->EdtEmail->SetText(QString::fromUtf8(c.email));
  FPage->EdtPassword->SetText(QString::fromUtf8(c.password));
  FPage->BtnLogin->Click();
  EXPECT_EQ(FPage->LblError->Text(), QString::fromUtf8(c.error));
  EXPECT_TRUE(FPage->LblError->Visible());
  EXPECT_FALSE(FPage->IsBusy());
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(AppToastService().History().isEmpty());  // rules show in the error line only
}

// Email is checked before password, so two empty boxes give the email text. Spaces alone count as
// empty in both boxes, and text that is no address passes the email rule and fails on the
// password.
INSTANTIATE_TEST_SUITE_P(, LoginRules,
                         ::testing::Values(RuleCase{"BothEmpty", "", "", "Email is required."},
                                           RuleCase{"EmailOfSpaces", "   ", "Secret123", "Email is required."},
                                           RuleCase{"PasswordOfSpaces", "dev@example.com", "   ", "Password is required."},
                                           RuleCase{"NoFormatCheck", "not-an-email", "", "Password is required."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginPageTest, EnterSignsInOnceWhileBusyAndGoesToTheFirmPage)
{
  ClearLog();
  FPage->EdtEmail->SetFocus();
  // The spaces around the address are typed on purpose: the request checked below has to carry it
  // trimmed.
  Type(FPage->EdtEmail, QStringLiteral("  dev@example.com "));
  FPage->EdtPassword->SetFocus();
  Type(FPage->EdtPassword, kDevPassword);
  Enter(FPage->EdtPassword);
  // Busy is set before Enter returns, which is what keeps the two further attempts below from
  // sending a request of their own.
  EXPECT_TRUE(FPage->IsBusy());
  EXPECT_FALSE(FPage->BtnLogin->Enabled());
  EXPECT_FALSE(FPage->BtnRegister->Enabled());
  Enter(FPage->EdtEmail);       // ignored while the request runs
  FPage->BtnLogin->Click();     // so is a click
  // Waits for the page change, the last thing a successful sign-in has to bring about for this
  // test.
  ASSERT_TRUE(PumpUntil([&] { return !FWent.empty(); }));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apFirm});
  EXPECT_EQ(Logins(), 1);
  const auto seen = Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen[0].Body.contains(R"("user":"dev@example.com")")) << seen[0].Body.toStdString();
  // The login request goes out before there is a token, so it has no authorization; the token is
  // there afterwards.
  EXPECT_EQ(seen[0].Authorization, QString());
  EXPECT_FALSE(FPage->IsBusy());
  EXPECT_TRUE(FPage->BtnLogin->Enabled());
  EXPECT_EQ(FPage->BtnLogin->FillColor(), 0xFF1F61B0u);  // still primary
  EXPECT_FALSE(Api().BearerToken().isEmpty());
  EXPECT_TRUE(QFile::exists(DataDir() + QStringLiteral("/session.json")));  // remembered by default
}

TEST_F(LoginPageTest, PasswordIsSentAsTypedAndRememberOffStoresNothing)
{
  ClearLog();
  FPage->EdtEmail->SetText(kDevEmail);
  FPage->EdtPassword->SetText(QStringLiteral(" Secret123 "));
  FPage->ChkRemember->SetIsChecked(false);
  FPage->BtnLogin->Click();
  ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy(); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  // The body is compared by length alone. Had the password been trimmed, it would be two bytes
  // shorter than this text.
  const QByteArray expected = R"({"user":"dev@example.com","password":" Secret123 ","browser":"QuorvelIDE",)"
                              R"("longitude":"0","latitude":"0"})";
  EXPECT_EQ(seen[0].BodySize, expected.size());  // the spaces travel
  // A wrong password: the service's text in the error line and as an error toast, inputs kept.
  EXPECT_TRUE(FWent.empty());
  EXPECT_TRUE(FPage->LblError->Visible());
  EXPECT_FALSE(FPage->LblError->Text().isEmpty());
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkError);
  EXPECT_EQ(AppToastService().History()[0].Text, FPage->LblError->Text());
  // The refused password stays in the box with its spaces, so the user can correct it.
  EXPECT_EQ(FPage->EdtPassword->Text(), " Secret123 ");
  EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/session.json")));
}

TEST_F(LoginPageTest, ReturningKeepsTheEmailAndResetsTheRest)
{
  FPage->EdtEmail->SetText(kDevEmail);
  FPage->EdtPassword->SetText(QStringLiteral("x"));
  FPage->ChkRemember->SetIsChecked(false);
  FPage->ShowError(QStringLiteral("old"));
  // Ticking this box turns the masking off at once. The state is set up here along with an error
  // and an unticked remember box, to give the return something to reset.
  FPage->ChkShowPassword->SetIsChecked(true);
  EXPECT_FALSE(FPage->EdtPassword->Password());
  // SetUp has activated the page once already, so this second call stands for coming back to it.
  // The typed password must not survive that.
  FPage->ActivatePage();
  EXPECT_EQ(FPage->EdtEmail->Text(), kDevEmail);
  EXPECT_EQ(FPage->EdtPassword->Text(), QString());
  EXPECT_TRUE(FPage->ChkRemember->IsChecked());
  EXPECT_FALSE(FPage->LblError->Visible());
}

TEST_F(LoginPageTest, NavigationButtonsGoToTheirPages)
{
  FPage->BtnRegister->Click();
  FPage->BtnForgot->Click();
  EXPECT_EQ(FWent, (std::vector<TAppPage>{apRegister, apForgotPassword}));
}

}  // namespace
