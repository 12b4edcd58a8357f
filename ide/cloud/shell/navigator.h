#pragma once
// Which page the shell shows. The page frames live in the shell's host layout and are made on
// their first visit; the IDE is its own form that replaces the shell as the application's main
// form while it is shown. The navigator relays the pages' requests (go to a page, open the IDE,
// sign out) and signs out itself.
#include "ide/model/apptypes.h"
#include "platform/typeinfo/object.h"
#include "platform/ui/uitypes.h"

class TControl;
class TForm;
class TFrame;
class TFrameLogin;
class TFrameRegister;
class TFrameActivation;
class TFrameForgotPassword;
class TFrameResetPassword;
class TFrameChangePassword;
class TFrameWebDocument;
class TFrameFirm;
class TFrameProject;
class TFrameProfile;
class TIDEFormLink;

class TAppNavigator : public TObject {
public:
  // EInvalidOperation "App navigator host layout is required" without a host.
  explicit TAppNavigator(TControl* AHost);
  ~TAppNavigator() override;
  TAppNavigator(const TAppNavigator&) = delete;
  TAppNavigator& operator=(const TAppNavigator&) = delete;

  void GoTo(TAppPage APage);
  void OpenProfile() { GoTo(apProfile); }
  void EnterIDE() { GoTo(apIDE); }
  // The IDE form, made first when missing.
  TIDEFormLink* IDEForm();
  bool HasIDEForm() const { return FIDE != nullptr; }
  void DetachIDE();
  void Logout();
  void RefreshStrings();
  bool IsAvatarVisible() const;
  bool TryHandleEscape();

  TAppPage Current() const { return FCurrent; }
  bool HasCurrent() const { return FHasCurrent; }
  TAppPage ReturnFromProfile() const { return FReturnFromProfile; }
  // The frame of a page, or null when it was not made yet (or the page has no frame).
  TFrame* Frame(TAppPage APage) const;
  TFrameLogin* LoginPage() const { return FLogin; }
  TFrameRegister* RegisterPage() const { return FRegister; }
  TFrameActivation* ActivationPage() const { return FActivation; }
  TFrameForgotPassword* ForgotPasswordPage() const { return FForgot; }
  TFrameResetPassword* ResetPasswordPage() const { return FReset; }
  TFrameChangePassword* ChangePasswordPage() const { return FChangePassword; }
  TFrameFirm* FirmPage() const { return FFirm; }
  TFrameProject* ProjectPage() const { return FProject; }
  TFrameProfile* ProfilePage() const { return FProfile; }
  TFrameWebDocument* WebDocumentPage() const { return FWebDocument; }

  TNotifyEvent FOnOpenIDE;
  TNotifyEvent FOnCaptionChanged;
  TNotifyEvent FOnAuthChromeChanged;
  TNotifyEvent FOnLogoutRequest;
  TNotifyEvent FOnBeforeNavigate;

private:
  TFrame* EnsurePage(TAppPage APage);
  void EnsureIDEForm();
  void ShowIDEForm();
  void LeaveIDEForm();
  void HideFrames();
  void IDEBack();

  TControl* FHost;
  TAppPage FCurrent = apLogin;
  bool FHasCurrent = false;
  TAppPage FReturnFromProfile = apFirm;
  TFrameLogin* FLogin = nullptr;
  TFrameRegister* FRegister = nullptr;
  TFrameActivation* FActivation = nullptr;
  TFrameForgotPassword* FForgot = nullptr;
  TFrameResetPassword* FReset = nullptr;
  TFrameChangePassword* FChangePassword = nullptr;
  TFrameWebDocument* FWebDocument = nullptr;
  TFrameFirm* FFirm = nullptr;
  TFrameProject* FProject = nullptr;
  TFrameProfile* FProfile = nullptr;
  TIDEFormLink* FIDE = nullptr;
  TForm* FShellForm = nullptr;
};
