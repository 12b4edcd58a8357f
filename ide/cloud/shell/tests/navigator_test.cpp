// The page navigator: frames made once, the events around a page change, the IDE form taking
// over as the main form and handing back, the profile's return page, language and sign-out.
#include "ide/cloud/pages/activation.h"
#include "ide/cloud/pages/changepassword.h"
#include "ide/cloud/pages/forgotpassword.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/profile.h"
#include "ide/cloud/pages/register.h"
#include "ide/cloud/pages/resetpassword.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/ideformlink.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"

#include "cloudfixture.h"  // readable QStrings

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The IDE form as the shell sees it: it records what it was asked.
class TFakeIDE : public TIDEFormLink {
public:
  using TIDEFormLink::TIDEFormLink;
  void ApplyStrings() override { ++Strings; }
  void ActivatePage() override { ++Activations; }
  // The argument is recorded before the null test, so a call with no form is still visible to a
  // test. The window state is copied before the bounds because it decides them: a maximised source
  // passes on its state alone, a normal one its position and size too.
  void SyncBoundsFrom(TForm* AForm) override
  {
    SyncedFrom = AForm;
    if (!AForm)
      return;
    SetBorderStyle(AForm->BorderStyle());
    SetWindowState(AForm->WindowState());
    if (WindowState() == wsNormal)
      SetBounds(AForm->Left(), AForm->Top(), AForm->Width(), AForm->Height());
  }
  void Detach() override { ++Detaches; }
  void Bind(TIDEProject*, TIDEComponentCatalog*, TIDECommandHost*, TIDEScripterService*, TIDETheme*) override {}
  void ConfigureVersionControl(const QString&, const QString&, const QString&) override {}
  void StartPublishToApi() override {}
  void SetPersistBusy(bool) override {}
  void HandlePersistSuccess(int) override {}
  void CancelSaveAll() override {}
  bool TrySaveToGitWorkspace() override { return false; }
  int Strings = 0, Activations = 0, Detaches = 0;
  TForm* SyncedFrom = nullptr;
};

// Gives each test a bare form as the shell, with a client-aligned layout as the navigator's host,
// so pages and form switching run without the real main form. FIDE stays null until the navigator
// asks the factory for the IDE form.
class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Both folders are temporary and belong to the fixture, so each test has its own. They are
    // named before the settings and context are reset, so that nothing read after the reset comes
    // from the user's real folders.
    qputenv("QUORVEL_DATA_DIR", FData.path().toUtf8());
    qputenv("QUORVEL_CONFIG_DIR", FConfig.path().toUtf8());
    ResetSettingsForTesting();
    ResetAppContextForTesting();
    FShell = std::make_unique<TForm>(nullptr);
    FShell->SetBounds(10, 20, 1100, 720);
    FHost = new TLayout(FShell.get());
    FHost->SetParent(FShell.get());
    FHost->SetAlign(TAlignLayout::Client);
    Application()->SetMainForm(FShell.get());
    FShell->Show();
    // The factory keeps a pointer to this fixture and notes the form it makes in FIDE. That
    // pointer is only for looking: the navigator frees the form.
    SetIDEFormFactory([this](TComponent* owner) {
      FIDE = new TFakeIDE(owner);
      return FIDE;
    });
    FNav = std::make_unique<TAppNavigator>(FHost);
    // The event carries a plain pointer to the counter, not a capture, so the counter must outlive
    // the navigator. It does, because TearDown frees the navigator while the fixture still stands.
    FNav->FOnAuthChromeChanged = TNotifyEvent::Make(&FChrome, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    FNav->FOnBeforeNavigate = TNotifyEvent::Make(&FBefore, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  }
  void TearDown() override
  {
    // The navigator goes first, since its host layout belongs to the shell form. The application
    // then lets go of the main form before that form is freed, so it is not left pointing at a
    // dead one.
    FNav.reset();
    Application()->SetMainForm(nullptr);
    FShell.reset();
    // The installed factory still refers to this fixture, so it must be gone before the fixture
    // is.
    SetIDEFormFactory({});
    ShutdownQuorvelApiClient();
    ResetAppContextForTesting();
  }
  QTemporaryDir FData, FConfig;
  std::unique_ptr<TForm> FShell;
  TLayout* FHost = nullptr;
  std::unique_ptr<TAppNavigator> FNav;
  TFakeIDE* FIDE = nullptr;
  int FChrome = 0, FBefore = 0;
};

TEST(NavigatorAlone, NeedsAHostAndTheIDEFormNeedsItsFactory)
{
  // FAIL is reached only when the constructor does not throw. An exception of another type is not
  // caught here and fails the test as well.
  try {
    TAppNavigator nav(nullptr);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "App navigator host layout is required");
  }
  SetIDEFormFactory({});
  EXPECT_EQ(CreateIDEForm(nullptr), nullptr);  // the program installs the factory
}

TEST_F(NavigatorTest, FramesAreMadeOnceAndTheEventsFollowTheChange)
{
  // Constructing the navigator shows nothing and makes no login frame; the first GoTo does both.
  EXPECT_FALSE(FNav->HasCurrent());
  EXPECT_EQ(FNav->LoginPage(), nullptr);
  FNav->GoTo(apLogin);
  EXPECT_EQ(FBefore, 0);  // the first change to the page it already names
  EXPECT_EQ(FChrome, 1);
  TFrameLogin* login = FNav->LoginPage();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->Visible());
  EXPECT_EQ(login->BtnLogin->Text(), "Sign in");
  // The typed text marks the frame: if the second visit made a new frame or cleared the old one,
  // "a@b" would be lost.
  login->EdtEmail->SetText(QStringLiteral("a@b"));
  FNav->GoTo(apLogin);
  EXPECT_EQ(FNav->LoginPage(), login);
  EXPECT_EQ(login->EdtEmail->Text(), "a@b");
  // The chrome event fires even when the page stays the same, while the before event does not.
  // Four visits (login, login, register, profile) therefore give FBefore 2, the two to login
  // adding nothing.
  EXPECT_EQ(FChrome, 2);

  FNav->GoTo(apRegister);  // the sign-up page, made on its first visit
  ASSERT_NE(FNav->RegisterPage(), nullptr);
  EXPECT_EQ(FNav->Current(), apRegister);
  EXPECT_FALSE(login->Visible());
  EXPECT_EQ(FChrome, 3);

  FNav->GoTo(apProfile);
  EXPECT_EQ(FBefore, 2);  // asked for register and profile
  EXPECT_FALSE(FNav->RegisterPage()->Visible());
  EXPECT_TRUE(FNav->ProfilePage()->Visible());
  EXPECT_EQ(FNav->ProfilePage()->FReturnPage, apFirm);  // no firm chosen

  // Change password opened on the profile returns there, and the profile keeps its own way back.
  FNav->ProfilePage()->BtnChangePasswordClick();
  ASSERT_NE(FNav->ChangePasswordPage(), nullptr);
  EXPECT_EQ(FNav->ChangePasswordPage()->FReturnPage, apProfile);
  FNav->ChangePasswordPage()->BtnCancelClick();
  EXPECT_EQ(FNav->Current(), apProfile);
  // Coming back from the password page must not count as a new origin. If it did, the profile's
  // way back would lead to the password page and the two would point at each other.
  EXPECT_EQ(FNav->ProfilePage()->FReturnPage, apFirm);
  FNav->GoTo(apLogin);
  FNav->GoTo(apChangePassword);  // opened elsewhere: back to the projects
  EXPECT_EQ(FNav->ChangePasswordPage()->FReturnPage, apProject);
  FNav->GoTo(apProfile);
  // Here the profile is reached by GoTo from a password page that itself returns to the projects,
  // so apProject replaces the earlier apFirm. Cancel, above, left the value alone.
  EXPECT_EQ(FNav->ProfilePage()->FReturnPage, apProject);
  EXPECT_FALSE(FNav->IsAvatarVisible());  // not signed in
  EXPECT_FALSE(FNav->TryHandleEscape());
}

TEST_F(NavigatorTest, TheIDEFormTakesOverAsMainFormAndHandsBack)
{
  FNav->GoTo(apProject);  // no firm: the page asks for one and sends nothing
  ASSERT_NE(FNav->ProjectPage(), nullptr);
  // A normal state makes the fake's sync take the branch that copies position and size as well.
  FShell->SetWindowState(wsNormal);
  FShell->SetBounds(30, 40, 1000, 700);
  FNav->EnterIDE();
  ASSERT_NE(FIDE, nullptr);
  // The texts are applied once, when the form is first entered. The second EnterIDE below adds
  // none, so the count reaches 2 only through RefreshStrings.
  EXPECT_EQ(FIDE->Strings, 1);
  EXPECT_EQ(FIDE->Activations, 1);
  EXPECT_EQ(FIDE->SyncedFrom, FShell.get());
  EXPECT_EQ(Application()->MainForm(), FIDE);
  EXPECT_FALSE(FShell->Visible());
  EXPECT_TRUE(FIDE->Visible());
  EXPECT_FALSE(FNav->ProjectPage()->Visible());

  FNav->OpenProfile();  // from the IDE the profile returns to the projects
  EXPECT_EQ(FNav->ProfilePage()->FReturnPage, apProject);
  EXPECT_EQ(Application()->MainForm(), FShell.get());
  EXPECT_TRUE(FShell->Visible());
  EXPECT_FALSE(FIDE->Visible());
  // The back event counts only while the IDE is the current place; here the profile is current and
  // must stay so.
  FIDE->FOnBack.Invoke(FIDE);  // the IDE's back while another page shows: nothing
  EXPECT_EQ(FNav->Current(), apProfile);

  FNav->EnterIDE();
  // The bounds are set after entering, so a sync on entry cannot overwrite them. They differ from
  // the shell's 30 and 1000, so finding 50 and 900 on the shell proves they came from the IDE
  // form.
  FIDE->SetBounds(50, 60, 900, 650);
  FIDE->FOnBack.Invoke(FIDE);  // back from a normal-state IDE: the shell takes its bounds
  EXPECT_EQ(FNav->Current(), apProject);
  EXPECT_EQ(Application()->MainForm(), FShell.get());
  EXPECT_EQ(FShell->Left(), 50);
  EXPECT_EQ(FShell->Width(), 900);
  EXPECT_FALSE(FIDE->FSuppressBack);

  AppContext().SetLanguage(QStringLiteral("tr"));
  int captions = 0;
  FNav->FOnCaptionChanged = TNotifyEvent::Make(&captions, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  FNav->RefreshStrings();
  EXPECT_EQ(FNav->ProjectPage()->LblTitle->Text(), "Projeler");
  EXPECT_EQ(FNav->ProfilePage()->LblTitle->Text(), "Profil");
  EXPECT_EQ(FNav->LoginPage(), nullptr);  // not made yet: takes its texts when made
  EXPECT_EQ(FIDE->Strings, 2);
  EXPECT_EQ(captions, 1);
  FNav->GoTo(apLogin);
  EXPECT_EQ(FNav->LoginPage()->BtnLogin->Text(), "Giriş yap");
  AppContext().SetLanguage(QStringLiteral("en"));

  TFakeIDE* ide = FIDE;
  // FIDE points at a freed form from here on, so the check that follows asks only the application.
  FNav.reset();  // detaches and frees the IDE form
  EXPECT_EQ(Application()->MainForm(), FShell.get());
  (void)ide;
}

TEST_F(NavigatorTest, SignInLinksReachTheAccountPagesAndTheirTextsFollowTheLanguage)
{
  FNav->GoTo(apLogin);
  FNav->LoginPage()->BtnForgotClick();
  ASSERT_NE(FNav->ForgotPasswordPage(), nullptr);
  EXPECT_EQ(FNav->Current(), apForgotPassword);
  EXPECT_TRUE(FNav->ForgotPasswordPage()->Visible());
  FNav->ForgotPasswordPage()->BtnBackClick();
  EXPECT_EQ(FNav->Current(), apLogin);
  FNav->LoginPage()->BtnRegisterClick();
  // The pointer is kept across later page changes, which works because a frame is hidden, not
  // freed, when another page shows.
  TFrameRegister* reg = FNav->RegisterPage();
  ASSERT_NE(reg, nullptr);
  EXPECT_TRUE(reg->Visible());
  EXPECT_FALSE(FNav->ForgotPasswordPage()->Visible());
  // These two visits serve to make the frames, so that the language change below has them to
  // re-text.
  FNav->GoTo(apActivation);
  FNav->GoTo(apResetPassword);
  ASSERT_NE(FNav->ActivationPage(), nullptr);
  ASSERT_NE(FNav->ResetPasswordPage(), nullptr);
  EXPECT_FALSE(FNav->IsAvatarVisible());

  AppContext().SetLanguage(QStringLiteral("tr"));
  FNav->RefreshStrings();
  // The reset page is the current one now, so the other three prove that hidden frames are
  // re-texted too, not just the one on show.
  EXPECT_EQ(reg->BtnRegister->Text(), "Kayıt ol");
  EXPECT_EQ(FNav->ForgotPasswordPage()->BtnSend->Text(), "Sıfırlama kodu gönder");
  EXPECT_EQ(FNav->ActivationPage()->BtnActivate->Text(), "Etkinleştir");
  EXPECT_EQ(FNav->ResetPasswordPage()->BtnReset->Text(), "Şifreyi sıfırla");
}

TEST_F(NavigatorTest, MaximisedShellOpensAMaximisedIDEAndSignOutClearsTheSession)
{
  FShell->SetWindowState(wsMaximized);
  FNav->EnterIDE();
  // The state arrives through the fake's SyncBoundsFrom, which copies it from the maximised shell.
  EXPECT_EQ(FIDE->WindowState(), wsMaximized);
  FNav->GoTo(apProfile);
  // Leaving the IDE by GoTo, not by its back event, leaves the shell in the normal state although
  // it was maximised on entry.
  EXPECT_EQ(FShell->WindowState(), wsNormal);

  AppContext().SetSession(QStringLiteral("tok"), QString(), 0, QStringLiteral("dev@example.com"), QString(), false);
  // The token lives in two places, the application context and the API client. Logout has to clear
  // both, or requests would go on carrying the old session.
  QuorvelApiClient().SetBearerToken(QStringLiteral("tok"));
  EXPECT_TRUE(FNav->IsAvatarVisible());
  FNav->Logout();
  EXPECT_EQ(FNav->Current(), apLogin);
  EXPECT_EQ(AppContext().AccessToken(), QString());
  EXPECT_EQ(QuorvelApiClient().BearerToken(), QString());
  EXPECT_FALSE(FNav->IsAvatarVisible());
}

}  // namespace
