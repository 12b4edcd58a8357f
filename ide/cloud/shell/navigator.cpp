/*
 * Switches the shell between its page frames and the separate IDE form. GoTo does the switch: it
 * leaves the IDE form if that was up, works out where the profile page returns to, makes a frame
 * on its first visit, shows it alone and activates it. FCurrent still names the old page while the
 * new one is prepared, and the return-page choices read it, so it is assigned late. ShowIDEForm
 * makes the IDE the application's main form and LeaveIDEForm gives that role back to the shell.
 * Requests from the pages arrive as events and either navigate or go on to the shell through the
 * navigator's own events.
 */
#include "ide/cloud/shell/navigator.h"

#include "ide/cloud/pages/activation.h"
#include "ide/cloud/pages/changepassword.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/forgotpassword.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/paintlog.h"
#include "ide/cloud/pages/profile.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/pages/register.h"
#include "ide/cloud/pages/resetpassword.h"
#include "ide/cloud/pages/webdocument.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/sessionstore.h"
#include "ide/cloud/shell/ideformlink.h"
#include "ide/model/appcontext.h"
#include "ide/model/applog.h"
#include "ide/model/runhost/quorvelide.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <exception>

namespace {
bool ComponentDying(const TComponent* AComponent)
{
  return AComponent && AComponent->ComponentState().Contains(csDestroying);
}

bool AppTerminating() { return Application() && Application()->Terminated(); }

QString PageName(TAppPage APage)
{
  // Indexed directly by the enum value with no range check: the names must stay in the order of
  // TAppPage, and a new page needs its entry here.
  static const char* const kNames[] = {"apLogin",         "apRegister",    "apActivation", "apForgotPassword",
                                       "apResetPassword", "apChangePassword", "apWebDocument", "apFirm",
                                       "apProject",       "apProfile",     "apIDE"};
  return QString::fromLatin1(kNames[APage]);
}
}  // namespace

TAppNavigator::TAppNavigator(TControl* AHost) : FHost(AHost)
{
  if (!AHost)
    throw EInvalidOperation(QStringLiteral("App navigator host layout is required"));
  RefreshStrings();
}

TAppNavigator::~TAppNavigator()
{
  if (!FIDE)
    return;
  // The form was made for Application(). While that terminates, or once the form is already being
  // destroyed, only the pointer is dropped: deleting it here could free it twice.
  if (AppTerminating() || ComponentDying(FIDE)) {
    FIDE = nullptr;
    return;
  }
  // The handler holds this navigator. It is cleared first so that a back event raised while the
  // form detaches or hides cannot start a navigation from the destructor.
  FIDE->FOnBack = TNotifyEvent();
  try {
    FIDE->Detach();
  } catch (const std::exception& e) {
    LogWarn(QStringLiteral("IDE detach: ") + QString::fromUtf8(e.what()));
  }
  // Gives the main form role back to the shell before the form is deleted.
  LeaveIDEForm();
  delete FIDE;
  FIDE = nullptr;
}

// Looks up without making anything, unlike EnsurePage. apIDE falls to the default because the IDE
// is a form, not a frame.
TFrame* TAppNavigator::Frame(TAppPage APage) const
{
  switch (APage) {
    case apLogin: return FLogin;
    case apRegister: return FRegister;
    case apActivation: return FActivation;
    case apForgotPassword: return FForgot;
    case apResetPassword: return FReset;
    case apChangePassword: return FChangePassword;
    case apWebDocument: return FWebDocument;
    case apFirm: return FFirm;
    case apProject: return FProject;
    case apProfile: return FProfile;
    default: return nullptr;
  }
}

namespace {
template <class T>
T* MakeFrame(TControl* AHost, TAppNavigator* ANav)
{
  auto* f = new T(AHost);
  f->SetParent(AHost);
  f->SetAlign(TAlignLayout::Client);
  // Hidden until GoTo shows it, so a new frame does not appear over the page that is still
  // current.
  f->SetVisible(false);
  f->FOnGoTo = [ANav](TObject*, TAppPage p) { ANav->GoTo(p); };
  return f;
}

// An account page with no links of its own beyond FOnGoTo, made once.
template <class T>
T* EnsureAccountPage(T*& AField, TControl* AHost, TAppNavigator* ANav)
{
  if (!AField) {
    AField = MakeFrame<T>(AHost, ANav);
    AField->ApplyStrings();
  }
  return AField;
}
}  // namespace

TFrame* TAppNavigator::EnsurePage(TAppPage APage)
{
  switch (APage) {
    case apLogin:
      if (!FLogin) {
        FLogin = MakeFrame<TFrameLogin>(FHost, this);
        FLogin->ApplyStrings();
      }
      return FLogin;
    case apWebDocument:
      if (!FWebDocument) {
        FWebDocument = MakeFrame<TFrameWebDocument>(FHost, this);
        FWebDocument->ApplyStrings();
      }
      return FWebDocument;
    case apFirm:
      if (!FFirm) {
        FFirm = MakeFrame<TFrameFirm>(FHost, this);
        // Back on the firm page means signing out. It is only a request: the shell decides, and
        // Logout does the work when called.
        FFirm->FOnBack = TNotifyEvent::Make(this, [](void* d, TObject*) {
          auto* nav = static_cast<TAppNavigator*>(d);
          nav->FOnLogoutRequest.Invoke(nav);
        });
        FFirm->ApplyStrings();
      }
      return FFirm;
    case apProject:
      if (!FProject) {
        FProject = MakeFrame<TFrameProject>(FHost, this);
        FProject->FOnOpenIDE = TNotifyEvent::Make(
            this, [](void* d, TObject* s) { static_cast<TAppNavigator*>(d)->FOnOpenIDE.Invoke(s); });
        FProject->ApplyStrings();
      }
      return FProject;
    case apProfile:
      if (!FProfile) {
        FProfile = MakeFrame<TFrameProfile>(FHost, this);
        FProfile->ApplyStrings();
      }
      // Set on each visit, not only when the frame is made, because the page the profile was
      // opened from can differ every time. GoTo updates FReturnFromProfile before it calls
      // EnsurePage.
      FProfile->FReturnPage = FReturnFromProfile;
      return FProfile;
    case apRegister: return EnsureAccountPage(FRegister, FHost, this);
    case apActivation: return EnsureAccountPage(FActivation, FHost, this);
    case apForgotPassword: return EnsureAccountPage(FForgot, FHost, this);
    case apResetPassword: return EnsureAccountPage(FReset, FHost, this);
    case apChangePassword:
      EnsureAccountPage(FChangePassword, FHost, this);
      // FCurrent is still the page being left here. Opened from the profile, the password page
      // returns to the profile; from anywhere else it returns to the project page.
      FChangePassword->FReturnPage = FHasCurrent && FCurrent == apProfile ? apProfile : apProject;
      return FChangePassword;
    default:
      return nullptr;
  }
}

void TAppNavigator::HideFrames()
{
  for (TFrame* f : {static_cast<TFrame*>(FLogin), static_cast<TFrame*>(FRegister), static_cast<TFrame*>(FActivation),
                    static_cast<TFrame*>(FForgot), static_cast<TFrame*>(FReset),
                    static_cast<TFrame*>(FChangePassword), static_cast<TFrame*>(FWebDocument),
                    static_cast<TFrame*>(FFirm), static_cast<TFrame*>(FProject), static_cast<TFrame*>(FProfile)})
    if (f)
      f->SetVisible(false);
}

void TAppNavigator::GoTo(TAppPage APage)
{
  bool left = false;
  // The IDE form is left before anything else, so the shell is the main form again when its frame
  // is shown.
  if (FHasCurrent && FCurrent == apIDE && APage != apIDE) {
    LeaveIDEForm();
    left = true;
  }
  // Not raised when the page stays the same or when entering the IDE. FCurrent starts as apLogin,
  // so a first GoTo(apLogin) does not raise it either.
  if (APage != FCurrent && APage != apIDE)
    FOnBeforeNavigate.Invoke(nullptr);
  // Chooses the page the profile goes back to. Example: firm, profile, change password, profile.
  // The first step stores apFirm, the password page gets apProfile as its return page, and the
  // last step therefore leaves apFirm in place; copying apProfile would make the profile return to
  // itself. From a page with no rule of its own, the choice depends on whether a firm is selected.
  if (APage == apProfile) {
    if (FCurrent == apFirm || FCurrent == apProject)
      FReturnFromProfile = FCurrent;
    else if (FCurrent == apIDE)
      FReturnFromProfile = apProject;
    else if (FCurrent == apChangePassword && FChangePassword) {
      // Back from a change opened on the profile: the profile keeps the page it was opened from.
      if (FChangePassword->FReturnPage != apProfile)
        FReturnFromProfile = FChangePassword->FReturnPage;
    } else
      FReturnFromProfile = AppContext().SelectedFirm().GUID.isEmpty() ? apFirm : apProject;
  }
  if (APage == apIDE) {
    ShowIDEForm();
    if (!FIDE)
      return;  // no IDE form in this program: the page stays
    FCurrent = apIDE;
    FHasCurrent = true;
  } else {
    // Bounds are copied only when the IDE is really left (above), not on every page change.
    (void)left;
    // Made before the other frames are hidden: for a page without a frame the method ends here and
    // the visible frame is left as it was.
    TFrame* frame = EnsurePage(APage);
    if (!frame)
      return;
    HideFrames();
    frame->SetVisible(true);
    frame->BringToFront();
    FCurrent = APage;
    FHasCurrent = true;
    switch (APage) {
      case apLogin: FLogin->ActivatePage(); break;
      case apRegister: FRegister->ActivatePage(); break;
      case apActivation: FActivation->ActivatePage(); break;
      case apForgotPassword: FForgot->ActivatePage(); break;
      case apResetPassword: FReset->ActivatePage(); break;
      case apChangePassword: FChangePassword->ActivatePage(); break;
      case apWebDocument: FWebDocument->ActivatePage(); break;
      case apFirm: FFirm->ActivatePage(); break;
      case apProject: FProject->ActivatePage(); break;
      case apProfile: FProfile->ActivatePage(); break;
      default: break;
    }
    ArmPaintLog(frame, PageName(APage), QStringLiteral("shown"));
  }
  // Raised after FCurrent is set, since IsAvatarVisible judges by the current page. The early
  // returns above skip it.
  FOnAuthChromeChanged.Invoke(nullptr);
}

void TAppNavigator::EnsureIDEForm()
{
  if (FIDE)
    return;
  FIDE = CreateIDEForm(Application());
  if (!FIDE)
    return;
  FIDE->FOnBack = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TAppNavigator*>(d)->IDEBack(); });
  // The IDE form's own language switch: every page, the shell and the form take the new texts.
  FIDE->FOnLanguageChanged = TNotifyEvent::Make(this, [](void* d, TObject*) {
    // The engine's language is set before the strings are refreshed, so texts taken during the
    // refresh are in the new language.
    TQuorvelIDE::LanguageSet(AppContext().Language());
    static_cast<TAppNavigator*>(d)->RefreshStrings();
  });
  FIDE->ApplyStrings();
}

TIDEFormLink* TAppNavigator::IDEForm()
{
  EnsureIDEForm();
  return FIDE;
}

// A back event that arrives when the IDE is not the current page is ignored.
void TAppNavigator::IDEBack()
{
  if (FHasCurrent && FCurrent == apIDE)
    GoTo(apProject);
}

void TAppNavigator::ShowIDEForm()
{
  EnsureIDEForm();
  if (!FIDE)
    return;
  HideFrames();
  TApplication* app = Application();
  TForm* main = app->MainForm();
  if (main && main != FIDE) {
    // Remembered because MainForm() returns the IDE form from here on. When the IDE is already the
    // main form this block is skipped and the remembered shell stays.
    FShellForm = main;
    FIDE->SyncBoundsFrom(main);
    main->Hide();
  }
  if (FIDE->WindowState() == wsMinimized)
    FIDE->SetWindowState(wsNormal);
  app->SetMainForm(FIDE);
  FIDE->Show();
  FIDE->BringToFront();
  FIDE->ActivatePage();
}

void TAppNavigator::LeaveIDEForm()
{
  if (AppTerminating())
    return;
  TApplication* app = Application();
  TForm* shell = FShellForm;
  // Fallback when no shell was remembered: the main form serves, unless it is the IDE form itself.
  if (!shell && app->MainForm() != FIDE)
    shell = app->MainForm();
  if (FIDE) {
    if (ComponentDying(FIDE)) {
      FIDE = nullptr;
    } else {
      if (shell && !ComponentDying(shell)) {
        // Only a normal window's bounds are handed to the shell; those of a maximized or minimized
        // one are not a size to restore to.
        if (FIDE->WindowState() == wsNormal) {
          shell->SetLeft(FIDE->Left());
          shell->SetTop(FIDE->Top());
          shell->SetWidth(FIDE->Width());
          shell->SetHeight(FIDE->Height());
        }
        shell->SetWindowState(wsNormal);
        app->SetMainForm(shell);
      }
      // FCurrent can still be apIDE here, so a back event caused by hiding the form would pass the
      // check in IDEBack and navigate again in the middle of this one. The flag is raised just
      // around the hide.
      FIDE->FSuppressBack = true;
      if (FIDE->WindowState() == wsMinimized)
        FIDE->SetWindowState(wsNormal);
      if (FIDE->Visible())
        FIDE->Hide();
      FIDE->FSuppressBack = false;
    }
  }
  if (shell && !ComponentDying(shell) && !shell->Visible())
    shell->Show();
}

// Called by the shell's engine shutdown before the engine is deleted, so the form lets go of it
// first. The form itself stays for the next project.
void TAppNavigator::DetachIDE()
{
  if (FIDE && !AppTerminating() && !ComponentDying(FIDE))
    FIDE->Detach();
}

// The stored session, the client's token and the context are cleared before the page changes: GoTo
// ends by raising FOnAuthChromeChanged, and IsAvatarVisible must then find no access token.
void TAppNavigator::Logout()
{
  ClearStoredSession();
  QuorvelApiClient().ClearBearerToken();
  AppContext().ClearSession();
  GoTo(apLogin);
}

// Takes in only what exists already. A page or IDE form made later gets its texts when it is made.
void TAppNavigator::RefreshStrings()
{
  if (FLogin)
    FLogin->ApplyStrings();
  if (FRegister)
    FRegister->ApplyStrings();
  if (FActivation)
    FActivation->ApplyStrings();
  if (FForgot)
    FForgot->ApplyStrings();
  if (FReset)
    FReset->ApplyStrings();
  if (FChangePassword)
    FChangePassword->ApplyStrings();
  if (FWebDocument)
    FWebDocument->ApplyStrings();
  if (FFirm)
    FFirm->ApplyStrings();
  if (FProject)
    FProject->ApplyStrings();
  if (FProfile)
    FProfile->ApplyStrings();
  if (FIDE)
    FIDE->ApplyStrings();
  FOnCaptionChanged.Invoke(nullptr);
}

// Needs an access token and one of the four signed-in pages, so a leftover token does not show the
// avatar on the login page.
bool TAppNavigator::IsAvatarVisible() const
{
  return FHasCurrent && !AppContext().AccessToken().isEmpty() &&
         (FCurrent == apChangePassword || FCurrent == apFirm || FCurrent == apProject || FCurrent == apProfile);
}

// True when the page used the key. Only the firm and project pages are asked; elsewhere the caller
// is free to handle Esc.
bool TAppNavigator::TryHandleEscape()
{
  if (!FHasCurrent)
    return false;
  if (FCurrent == apFirm && FFirm)
    return FFirm->HandleEscape();
  if (FCurrent == apProject && FProject)
    return FProject->HandleEscape();
  return false;
}
