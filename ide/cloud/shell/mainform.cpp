/*
 * Builds the main window, a top bar with breadcrumbs, a language button and two popup menus above
 * a host layout where the navigator shows its pages, and runs the session behind it. The
 * constructor creates the controls first, then starts the services, the navigator, the session
 * restore and the saved window bounds. Navigator events come back here to refresh texts, avatar
 * and breadcrumbs, which are drawn from the shared AppContext. Server replies and queued steps can
 * arrive after the form is gone, so they test a token from FGuard before touching it. Sign-out, by
 * menu or by a refused request, stops the IDE engine before the navigator logs out.
 */
#include "ide/cloud/shell/mainform.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/busyservice.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/exceptionbridge.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/sessionstore.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/version.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace pagekit;

namespace {
constexpr TAlphaColor kAccent = 0xFF1F61B0;
constexpr TAlphaColor kDark = 0xFF141A24;
constexpr TAlphaColor kMutedCrumb = 0xFF64748B;
constexpr TAlphaColor kBorder = 0xFFD4DBE4;
constexpr TAlphaColor kHelpFill = 0xFFF1F5F9;
constexpr quint16 kEnter = 13, kEscape = 27;

// Ctrl+/ wherever no focused control took the key.
class TMainShortcutCatcher : public TControl {
public:
  using TControl::TControl;
  void DialogKey(quint16& AKey, TShiftState AShift) override
  {
    // The base class sees the key first. A key code that is still nonzero afterwards was not
    // consumed, and setting it to 0 below reports it as handled in the same way.
    TControl::DialogKey(AKey, AShift);
    if (AKey != 0 && IsShortcutHelpKey(AKey, QChar(0), AShift)) {
      ShowShortcutsHelp(ParentForm());
      AKey = 0;
    }
  }
};

TLabel* Crumb(TLayout* AParent, TComponent* AOwner, const char* AName, float AWidth, TAlphaColor AColor, bool ABold)
{
  TLabel* l = Add<TLabel>(AParent, AOwner, AName);
  l->SetAlign(TAlignLayout::Left);
  l->SetWidth(AWidth);
  l->Margins()->SetTop(16);
  l->Margins()->SetBottom(16);
  l->SetStyledSettings(TStyledSettings{});
  l->TextSettings()->Font()->SetSize(13);
  if (ABold)
    l->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  l->TextSettings()->SetFontColor(AColor);
  l->SetWordWrap(false);
  return l;
}

TRectangle* PopupCard(TPopup* APopup, TComponent* AOwner, const char* AName)
{
  TRectangle* r = Add<TRectangle>(APopup, AOwner, AName);
  r->SetAlign(TAlignLayout::Client);
  r->Fill()->SetKind(TBrushKind::Solid);
  r->Fill()->SetColor(TAlphaColors::White);
  r->Stroke()->SetKind(TBrushKind::Solid);
  r->Stroke()->SetColor(kBorder);
  r->SetXRadius(8);
  r->SetYRadius(8);
  r->Padding()->SetAll(8, 8, 8, 8);
  return r;
}

// AY does not fix the final place: with Top alignment the layout stacks the buttons, and Y only
// ranks them among their siblings.
TKitButton* MenuButton(TControl* AParent, TComponent* AOwner, const char* AName, float AHeight, float AY)
{
  TKitButton* b = Add<TKitButton>(AParent, AOwner, AName);
  b->SetAlign(TAlignLayout::Top);
  b->SetHeight(AHeight);
  b->Position()->SetY(AY);
  return b;
}

void ClosePopup(TPopup* APopup)
{
  if (APopup && APopup->IsOpen())
    APopup->ClosePopup();
}
}  // namespace

// Ctrl must be held without Shift or Alt. Either the key code or the typed character is enough.
// The shortcut catcher passes a null character, so there only the two key codes can match, while
// the form's key handler passes both.
bool IsShortcutHelpKey(quint16 AKey, QChar AKeyChar, TShiftState AShift)
{
  if (!AShift.Contains(ssCtrl) || AShift.Contains(ssShift) || AShift.Contains(ssAlt))
    return false;
  return AKey == 191 || AKey == 47 || AKeyChar == QLatin1Char('/');
}

// The order matters. FrmMainCreate sets texts on the top bar and builds the navigator on LytHost,
// so both must exist before it runs, and it comes last.
TFrmMain::TFrmMain(TComponent* AOwner) : TForm(AOwner)
{
  SetName(QStringLiteral("FrmMain"));
  SetCaption(QStringLiteral("Quorvel IDE"));
  SetClientWidth(1100);
  SetClientHeight(720);
  SetFormPosition(poScreenCenter);
  BuildTopBar();
  LytHost = Add<TLayout>(this, this, "LytHost");
  LytHost->SetAlign(TAlignLayout::Client);
  // The lambda captures nothing. The form travels as the data pointer and is cast back inside. Key
  // and character are passed by reference, so FrmMainKeyDown can clear them for the caller.
  static_cast<TMethod&>(OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        static_cast<TFrmMain*>(d)->FrmMainKeyDown(key, ch, shift);
      });
  OnResize = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->FrmMainResize(); });
  FrmMainCreate();
}

TFrmMain::~TFrmMain() { FrmMainDestroy(); }

void TFrmMain::BuildTopBar()
{
  LytTopBar = Add<TLayout>(this, this, "LytTopBar");
  LytTopBar->SetAlign(TAlignLayout::Top);
  LytTopBar->SetHeight(kTopBarHeight);
  RectTopBar = Add<TRectangle>(LytTopBar, this, "RectTopBar");
  RectTopBar->SetAlign(TAlignLayout::Contents);
  RectTopBar->Fill()->SetKind(TBrushKind::Solid);
  RectTopBar->Fill()->SetColor(TAlphaColors::White);
  RectTopBar->Stroke()->SetKind(TBrushKind::Solid);
  RectTopBar->Stroke()->SetColor(kBorder);
  // The background takes no mouse input, so presses are left to the controls that share the bar
  // with it.
  RectTopBar->SetHitTest(false);

  LblTopBrand = Add<TLabel>(LytTopBar, this, "LblTopBrand");
  LblTopBrand->SetAlign(TAlignLayout::Left);
  LblTopBrand->SetWidth(140);
  LblTopBrand->Margins()->SetAll(16, 14, 0, 14);
  LblTopBrand->SetStyledSettings(TStyledSettings{});
  LblTopBrand->TextSettings()->Font()->SetSize(16);
  LblTopBrand->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblTopBrand->TextSettings()->SetFontColor(kAccent);

  // Right side, from the edge: avatar, language, (API), help.
  LytAvatar = Add<TLayout>(LytTopBar, this, "LytAvatar");
  LytAvatar->SetAlign(TAlignLayout::Right);
  LytAvatar->SetWidth(40);
  LytAvatar->Margins()->SetAll(0, 8, 16, 8);
  // X is only a rank here: right-aligned siblings are laid out by position, the largest nearest
  // the edge. 2000, 1900, 1800 and 1700 give avatar, language, API and help, whatever the real
  // width of the form. A new button needs a value that fits into this order.
  LytAvatar->Position()->SetX(2000);
  RectAvatarBtn = Add<TRectangle>(LytAvatar, this, "RectAvatarBtn");
  RectAvatarBtn->SetAlign(TAlignLayout::Client);
  RectAvatarBtn->SetXRadius(20);
  RectAvatarBtn->SetYRadius(20);
  RectAvatarBtn->Fill()->SetKind(TBrushKind::Solid);
  RectAvatarBtn->Fill()->SetColor(kAccent);
  RectAvatarBtn->Stroke()->SetKind(TBrushKind::None);
  RectAvatarBtn->SetCursor(crHandPoint);
  RectAvatarBtn->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->RectAvatarBtnClick(); });
  LblAvatarInitials = Add<TLabel>(RectAvatarBtn, this, "LblAvatarInitials");
  LblAvatarInitials->SetAlign(TAlignLayout::Client);
  // The label covers the whole avatar circle. Without this it would take the press, and
  // RectAvatarBtn would get neither the click nor the mouse-down that its toggle needs.
  LblAvatarInitials->SetHitTest(false);
  LblAvatarInitials->SetStyledSettings(TStyledSettings{});
  LblAvatarInitials->TextSettings()->Font()->SetSize(15);
  LblAvatarInitials->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblAvatarInitials->TextSettings()->SetFontColor(TAlphaColors::White);
  LblAvatarInitials->TextSettings()->SetHorzAlign(TTextAlign::Center);
  LblAvatarInitials->TextSettings()->SetVertAlign(TTextAlign::Center);

  BtnLanguage = Add<TKitButton>(LytTopBar, this, "BtnLanguage");
  BtnLanguage->SetAlign(TAlignLayout::Right);
  BtnLanguage->SetWidth(52);
  BtnLanguage->Margins()->SetAll(0, 12, 8, 12);
  BtnLanguage->Position()->SetX(1900);
  BtnLanguage->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->BtnLanguageClick(); });
  BtnApiDebug = Add<TKitButton>(LytTopBar, this, "BtnApiDebug");
  BtnApiDebug->SetAlign(TAlignLayout::Right);
  BtnApiDebug->SetWidth(88);
  BtnApiDebug->SetText(QStringLiteral("API"));
  BtnApiDebug->Position()->SetX(1800);

  LytHelp = Add<TLayout>(LytTopBar, this, "LytHelp");
  LytHelp->SetAlign(TAlignLayout::Right);
  LytHelp->SetWidth(40);
  LytHelp->Margins()->SetAll(0, 8, 8, 8);
  LytHelp->Position()->SetX(1700);
  RectHelpBtn = Add<TRectangle>(LytHelp, this, "RectHelpBtn");
  RectHelpBtn->SetAlign(TAlignLayout::Client);
  RectHelpBtn->SetXRadius(20);
  RectHelpBtn->SetYRadius(20);
  RectHelpBtn->Fill()->SetKind(TBrushKind::Solid);
  RectHelpBtn->Fill()->SetColor(kHelpFill);
  RectHelpBtn->Stroke()->SetKind(TBrushKind::Solid);
  RectHelpBtn->Stroke()->SetColor(kBorder);
  RectHelpBtn->SetCursor(crHandPoint);
  RectHelpBtn->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->RectHelpBtnClick(); });
  LblHelpGlyph = Add<TLabel>(RectHelpBtn, this, "LblHelpGlyph");
  LblHelpGlyph->SetText(QStringLiteral("?"));

  LytBreadcrumbs = Add<TLayout>(LytTopBar, this, "LytBreadcrumbs");
  LytBreadcrumbs->SetAlign(TAlignLayout::Client);
  LytBreadcrumbs->Margins()->SetLeft(12);
  LytBreadcrumbs->Margins()->SetRight(12);
  LblCrumbFirms = Crumb(LytBreadcrumbs, this, "LblCrumbFirms", 70, kAccent, false);
  LblCrumbFirms->SetCursor(crHandPoint);
  // Hit testing is switched on for the crumbs that act as links, so that their OnClick can fire.
  // The two separators get neither a handler nor this setting.
  LblCrumbFirms->SetHitTest(true);
  LblCrumbFirms->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->LblCrumbFirmsClick(); });
  LblCrumbSep1 = Crumb(LytBreadcrumbs, this, "LblCrumbSep1", 20, kMutedCrumb, false);
  LblCrumbSep1->TextSettings()->SetHorzAlign(TTextAlign::Center);
  LblCrumbSep1->SetVisible(false);
  LblCrumbFirm = Crumb(LytBreadcrumbs, this, "LblCrumbFirm", 120, kAccent, false);
  LblCrumbFirm->SetCursor(crHandPoint);
  LblCrumbFirm->SetHitTest(true);
  LblCrumbFirm->SetVisible(false);
  LblCrumbFirm->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->LblCrumbFirmClick(); });
  LblCrumbSep2 = Crumb(LytBreadcrumbs, this, "LblCrumbSep2", 20, kMutedCrumb, false);
  LblCrumbSep2->TextSettings()->SetHorzAlign(TTextAlign::Center);
  LblCrumbSep2->SetVisible(false);
  LblCrumbProject = Crumb(LytBreadcrumbs, this, "LblCrumbProject", 160, kDark, true);
  LblCrumbProject->SetCursor(crHandPoint);
  LblCrumbProject->SetHitTest(true);
  LblCrumbProject->SetVisible(false);
  LblCrumbProject->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->LblCrumbProjectClick(); });

  PopupHelp = Add<TPopup>(this, this, "PopupHelp");
  PopupHelp->SetPlacementTarget(LytHelp);
  PopupHelp->SetWidth(260);
  // Room for the card's content: 8 padding, 32 button, 4 margin, 32 button and 8 padding make 84
  // of the 96. Another entry needs a larger height.
  PopupHelp->SetHeight(96);
  TRectangle* help = PopupCard(PopupHelp, this, "RectHelpPopup");
  BtnMenuShortcuts = MenuButton(help, this, "BtnMenuShortcuts", 32, 0);
  BtnMenuShortcuts->Margins()->SetBottom(4);
  BtnMenuAbout = MenuButton(help, this, "BtnMenuAbout", 32, 40);
  BtnMenuShortcuts->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->BtnMenuShortcutsClick(); });
  BtnMenuAbout->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->BtnMenuAboutClick(); });

  PopupAvatar = Add<TPopup>(this, this, "PopupAvatar");
  PopupAvatar->SetPlacementTarget(LytAvatar);
  PopupAvatar->SetWidth(220);
  // The same sum for this menu: 8 + 28 + 6 + 36 + 4 + 36 + 8 = 126 of the 132.
  PopupAvatar->SetHeight(132);
  TRectangle* menu = PopupCard(PopupAvatar, this, "RectPopup");
  LblMenuUserName = Add<TLabel>(menu, this, "LblMenuUserName");
  LblMenuUserName->SetAlign(TAlignLayout::Top);
  LblMenuUserName->SetHeight(28);
  LblMenuUserName->Margins()->SetBottom(6);
  LblMenuUserName->SetStyledSettings(TStyledSettings{});
  LblMenuUserName->TextSettings()->Font()->SetSize(13);
  LblMenuUserName->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblMenuUserName->TextSettings()->SetFontColor(kDark);
  BtnMenuProfile = MenuButton(menu, this, "BtnMenuProfile", 36, 40);
  BtnMenuProfile->Margins()->SetBottom(4);
  BtnMenuLogout = MenuButton(menu, this, "BtnMenuLogout", 36, 90);
  BtnMenuProfile->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->BtnMenuProfileClick(); });
  BtnMenuLogout->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->BtnMenuLogoutClick(); });

  // A press outside an open menu closes it, also the press on the menu's own button: the click
  // that follows that press must not open the menu again, so the button toggles.
  PopupHelp->OnClosePopup = TNotifyEvent::Make(this, [](void* d, TObject*) {
    static_cast<TFrmMain*>(d)->MenuClosed(static_cast<TFrmMain*>(d)->FHelpToggle);
  });
  PopupAvatar->OnClosePopup = TNotifyEvent::Make(this, [](void* d, TObject*) {
    static_cast<TFrmMain*>(d)->MenuClosed(static_cast<TFrmMain*>(d)->FAvatarToggle);
  });
  // The press is recorded on mouse-down, because only then is it known whether the menu was closed
  // by this same event. The click handler reads the result later through TakeSkip.
  static_cast<TMethod&>(RectHelpBtn->OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      this, [](void* d, TObject*, TMouseButton, TShiftState, float, float) { static_cast<TFrmMain*>(d)->FHelpToggle.Press(); });
  static_cast<TMethod&>(RectAvatarBtn->OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      this, [](void* d, TObject*, TMouseButton, TShiftState, float, float) { static_cast<TFrmMain*>(d)->FAvatarToggle.Press(); });
}

void TFrmMain::MenuClosed(TPopupToggle& AToggle)
{
  // Within the event that closed the menu (a press), the button's own press may still follow;
  // once that event is done the closing is forgotten.
  AToggle.JustClosed = true;
  // The queued step holds a reference to the toggle, which is a member of this form. The token is
  // therefore checked before the reference is used, as the form may be destroyed before the step
  // runs.
  const std::weak_ptr<void> alive = FGuard.Token();
  MainQueue::ForceQueue([&AToggle, alive] {
    if (!alive.expired())
      AToggle.JustClosed = false;
  });
}

void TFrmMain::FrmMainCreate()
{
  // The language comes first, since the texts set further down, by ApplyStrings and by the pages,
  // depend on it.
  AppContext().SetLanguage(SettingsLanguage());
  AppToastService().Attach(this);
  AppBusyService().Attach(this);
  InstallExceptionBridge();
  LogInfo(QStringLiteral("Quorvel IDE started — IDE ") + IdeVersionText() + QStringLiteral(", Kernel ") +
          KernelVersionText());
  QuorvelApiClient().SetBaseUrl(ApiBaseUrl());
  // This handler holds a bare pointer to the form and has no token check. FrmMainDestroy must
  // replace it with an empty one before the form goes away.
  QuorvelApiClient().SetOnUnauthorized([this](TObject*) { HandleUnauthorized(); });

  // The catcher fills the form but lies at the back without hit testing, so it joins in key
  // handling and stays out of the way of the mouse. The form owns it.
  auto* catcher = new TMainShortcutCatcher(this);
  catcher->SetParent(this);
  catcher->SetAlign(TAlignLayout::Contents);
  catcher->SetHitTest(false);
  catcher->SendToBack();

  StyleShellButtons();
  // The events are connected before RestoreSession below makes the first navigation, so that
  // nothing the navigator reports on that way is lost.
  FNavigator = std::make_unique<TAppNavigator>(LytHost);
  FNavigator->FOnOpenIDE = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->LoadProjectAndOpenIDE(); });
  FNavigator->FOnCaptionChanged = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->ApplyStrings(); });
  FNavigator->FOnAuthChromeChanged =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->RefreshAuthChrome(); });
  FNavigator->FOnLogoutRequest = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->AskSignOut(); });
  FNavigator->FOnBeforeNavigate =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->ShutdownIDEEngine(); });

  ApplyStrings();
  RefreshAuthChrome();
  HideApiDebugButton();
  RestoreSession();
  LoadWindowState();
  const std::weak_ptr<void> alive = FGuard.Token();
  // FWindowReady stays false until the saved bounds have been applied. Resizes that happen before
  // that, while the form is being set up, would otherwise overwrite the bounds just loaded into
  // FWin.
  MainQueue::Queue([this, alive] {
    if (alive.expired())
      return;
    ApplyWindowState();
    FWindowReady = true;
  });
}

// FDestroyed makes a second call harmless, for instance the one from the destructor after an
// earlier direct call. The window bounds are saved first, while the form is still intact. The
// unauthorized handler is removed before the services and the navigator, which it uses, and the
// engine is stopped while the navigator still exists.
void TFrmMain::FrmMainDestroy()
{
  if (FDestroyed)
    return;
  FDestroyed = true;
  SaveWindowState();
  LogInfo(QStringLiteral("Quorvel IDE shutting down"));
  QuorvelApiClient().SetOnUnauthorized({});
  UninstallExceptionBridge();
  AppBusyService().Detach();
  AppToastService().Detach();
  ShutdownIDEEngine();
  FNavigator.reset();
}

void TFrmMain::StyleShellButtons()
{
  for (TKitButton* b : {BtnLanguage, BtnApiDebug, BtnMenuProfile, BtnMenuLogout, BtnMenuShortcuts, BtnMenuAbout})
    StylePageButton(b, false);
  // The language button is missing from this list on purpose of its text: it shows only a
  // two-letter code and gets the common style without an icon.
  const std::pair<TKitButton*, const char*> icons[] = {{BtnMenuProfile, "user"},
                                                       {BtnMenuLogout, "right-from-bracket"},
                                                       {BtnMenuShortcuts, "keyboard"},
                                                       {BtnMenuAbout, "circle-info"},
                                                       {BtnApiDebug, "network-wired"}};
  for (const auto& [b, name] : icons) {
    SetControlIcon(b, QString::fromLatin1(name), 16, kDark, TAlignLayout::Left);
    b->SetIcon(reinterpret_cast<TControl*>(GetControlIcon(b)));
  }
}

void TFrmMain::HideApiDebugButton()
{
  BtnApiDebug->SetVisible(false);
  BtnApiDebug->SetWidth(0);
}

// Safe to repeat, and repeated often: at startup, when the navigator reports a caption change, and
// before a menu opens. Tr picks from an "English|Turkish" pair. The help glyph is blanked because
// an icon takes its place.
void TFrmMain::ApplyStrings()
{
  SetCaption(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTopBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  BtnMenuProfile->SetText(Tr(QStringLiteral("Profile|Profil")));
  BtnMenuLogout->SetText(Tr(QStringLiteral("Sign out|Çıkış yap")));
  BtnMenuShortcuts->SetText(Tr(QStringLiteral("Keyboard shortcuts  Ctrl+/|Klavye kısayolları  Ctrl+/")));
  BtnMenuAbout->SetText(Tr(QStringLiteral("About Quorvel IDE|Quorvel IDE Hakkında")));
  LblHelpGlyph->SetText(QString());
  LblHelpGlyph->SetVisible(false);
  SetControlIcon(LytHelp, QStringLiteral("circle-question"), 18, kAccent, TAlignLayout::Center);
  LblCrumbSep1->SetText(QStringLiteral(">"));
  LblCrumbSep2->SetText(QStringLiteral(">"));
  // The modal is created on the first sign-out question, so until then there is nothing to
  // translate.
  if (FConfirmModal)
    FConfirmModal->ApplyStrings();
  UpdateLanguageButton();
  // Crumb texts are translated too, and their widths follow the text, so the trail is measured and
  // placed again after a language change.
  RefreshBreadcrumbs();
  HideApiDebugButton();
  StyleShellButtons();
}

void TFrmMain::UpdateLanguageButton()
{
  // The button names the language a click would switch to, not the current one: in English it
  // reads "TR", in Turkish "EN".
  BtnLanguage->SetText(Tr(QStringLiteral("TR|EN")));
  BtnLanguage->SetHint(Tr(QStringLiteral("Switch language|Dili değiştir")));
  BtnLanguage->SetShowHint(true);
}

void TFrmMain::BtnLanguageClick()
{
  // Only "en", in any letter case, leads to Turkish. Any other value, an empty one included, leads
  // to English, so one click always ends in one of the two.
  const QString next = AppContext().Language().compare(QLatin1String("en"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("tr")
                           : QStringLiteral("en");
  AppContext().SetLanguage(next);
  if (FNavigator) {
    FNavigator->RefreshStrings();
  } else {
    UpdateLanguageButton();
    ApplyStrings();
  }
}

// The navigator decides through IsAvatarVisible whether the avatar and the breadcrumbs are shown;
// the bar itself stays. Calling this often is cheap, because FetchMemberProfile sends nothing once
// the member is known or a request is running. Open menus are closed, so none stays over a page
// that has changed beneath it.
void TFrmMain::RefreshAuthChrome()
{
  LytTopBar->SetVisible(true);
  const bool avatar = FNavigator && FNavigator->IsAvatarVisible();
  LytAvatar->SetVisible(avatar);
  LytBreadcrumbs->SetVisible(avatar);
  UpdateLanguageButton();
  if (avatar) {
    UpdateAvatar();
    RefreshBreadcrumbs();
    FetchMemberProfile();
  }
  ClosePopup(PopupAvatar);
  ClosePopup(PopupHelp);
}

void TFrmMain::UpdateAvatar()
{
  // The display name wins, then the e-mail address; with neither, the avatar shows "?" and the
  // menu a generic word. QString's toUpper ignores the locale, so an initial "i" becomes "I" in
  // Turkish as well.
  const QString name =
      AppContext().UserDisplayName().isEmpty() ? AppContext().UserEmail() : AppContext().UserDisplayName();
  if (!name.isEmpty()) {
    LblAvatarInitials->SetText(name.left(1).toUpper());
    LblMenuUserName->SetText(name);
  } else {
    LblAvatarInitials->SetText(QStringLiteral("?"));
    LblMenuUserName->SetText(Tr(QStringLiteral("User|Kullanıcı")));
  }
}

// The width is the text's width plus 8, held between AMin and AMax. By the estimate, "Firmalar"
// has 8 characters and gets 64, which fits 50 to 100, while a firm name of 30 characters gives 240
// and is cut to 180. An empty text gets AMin.
void TFrmMain::FitCrumbLabel(TLabel* ALabel, const QString& AText, float AMin, float AMax)
{
  ALabel->SetText(AText);
  float width = AMin;
  if (!AText.isEmpty()) {
    // The label measures on the canvas of the form it sits in; outside a form there is no
    // canvas and the width is estimated at 8 per character.
    if (ALabel->ParentForm()) {
      const QFontMetricsF metrics(ALabel->TextSettings()->Font()->ToQFont());
      width = float(metrics.horizontalAdvance(AText)) + 8;
    } else {
      width = 8.0f * float(AText.size());
    }
  }
  ALabel->SetWidth(std::min(std::max(width, AMin), AMax));
}

void TFrmMain::RefreshBreadcrumbs()
{
  FitCrumbLabel(LblCrumbFirms, Tr(QStringLiteral("Firms|Firmalar")), 50, 100);
  // The GUID decides whether a firm is selected, not its name. A selected firm with an empty name
  // still gets its crumb, at the minimum width of 60.
  if (!AppContext().SelectedFirm().GUID.isEmpty()) {
    LblCrumbSep1->SetVisible(true);
    LblCrumbFirm->SetVisible(true);
    FitCrumbLabel(LblCrumbFirm, AppContext().SelectedFirm().Name, 60, 180);
  } else {
    LblCrumbSep1->SetVisible(false);
    LblCrumbFirm->SetVisible(false);
    LblCrumbFirm->SetText(QString());
  }
  // The trail ends at the firm: the second separator and the project crumb are hidden on each
  // refresh.
  LblCrumbSep2->SetVisible(false);
  LblCrumbProject->SetVisible(false);
  LblCrumbProject->SetText(QString());
  ReorderCrumbs();
}

void TFrmMain::ReorderCrumbs()
{
  float x = 0;
  for (TLabel* l : {LblCrumbFirms, LblCrumbSep1, LblCrumbFirm, LblCrumbSep2, LblCrumbProject}) {
    // Left-aligned controls are ordered by X, and a crumb that was hidden may have lost its place.
    // Alignment is taken off so that X can be set freely, then put back. Hidden crumbs keep a rank
    // as well. Widths of 64, 20 and 120 give X values of 0, 65, 86 and 207; the extra 1 keeps them
    // distinct even for a width of 0.
    l->SetAlign(TAlignLayout::None);
    l->Position()->SetX(x);
    x += l->Width() + 1;
    l->SetAlign(TAlignLayout::Left);
  }
}

void TFrmMain::LblCrumbFirmsClick()
{
  if (!FNavigator)
    return;
  // The selection is cleared before navigating, so the firm page does not start with the old firm
  // still chosen.
  AppContext().ClearFirm();
  FNavigator->GoTo(apFirm);
}

void TFrmMain::LblCrumbFirmClick()
{
  if (!FNavigator || AppContext().SelectedFirm().GUID.isEmpty())
    return;
  // One step up from a project: the project is dropped and the firm kept, because the project page
  // needs it for its list.
  AppContext().ClearProject();
  FNavigator->GoTo(apProject);
}

void TFrmMain::LblCrumbProjectClick()
{
  if (FNavigator && AppContext().HasProject())
    FNavigator->GoTo(apProject);
}

namespace {
// A popup opens at its target's bottom-left; the shell's menus sit at the right edge and are
// panels of the form, so one that would run past the form's right edge moves left to fit.
void TogglePopupInside(TPopup* APopup, float AFormWidth)
{
  APopup->SetIsOpen(!APopup->IsOpen());
  if (!APopup->IsOpen())
    return;
  // Measured after opening, when the popup has its position. In a form 1100 wide the avatar starts
  // at 1100 - 16 - 40 = 1044; its menu of 220 would end at 1264, so it moves left by 164 to 880.
  // In a form narrower than the menu, X stops at 0.
  const float overflow = APopup->Position()->X() + APopup->Width() - AFormWidth;
  if (overflow > 0)
    APopup->Position()->SetX(std::max(0.0f, APopup->Position()->X() - overflow));
}
}  // namespace

void TFrmMain::RectAvatarBtnClick()
{
  if (FAvatarToggle.TakeSkip())
    return;  // this click's press closed the menu
  // Texts are refreshed before the menu opens, so it appears in the current language.
  ApplyStrings();
  TogglePopupInside(PopupAvatar, ClientWidth());
}

void TFrmMain::RectHelpBtnClick()
{
  if (FHelpToggle.TakeSkip())
    return;  // this click's press closed the menu
  ApplyStrings();
  TogglePopupInside(PopupHelp, ClientWidth());
}

void TFrmMain::BtnMenuProfileClick()
{
  ClosePopup(PopupAvatar);
  if (FNavigator)
    FNavigator->OpenProfile();
}

void TFrmMain::BtnMenuLogoutClick()
{
  ClosePopup(PopupAvatar);
  AskSignOut();
}

void TFrmMain::BtnMenuShortcutsClick()
{
  ClosePopup(PopupHelp);
  ShowShortcutsHelp(this);
}

void TFrmMain::BtnMenuAboutClick()
{
  ClosePopup(PopupHelp);
  ShowAboutOverlay(this);
}

// Clearing both key and character marks the key as used. The handlers are asked from the topmost
// layer down, and the first that returns true ends the search, so one Escape closes one thing: a
// help overlay, then the confirmation, then whatever the navigator has open. Enter counts only
// without modifiers and never reaches the navigator.
void TFrmMain::FrmMainKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift)
{
  auto consume = [&] {
    AKey = 0;
    AKeyChar = QChar(0);
  };
  if (IsShortcutHelpKey(AKey, AKeyChar, AShift)) {
    ShowShortcutsHelp(this);
    consume();
  } else if (AKey == kEnter && AShift.IsEmpty()) {
    if (HelpOverlaysHandleEnter(this) || (FConfirmModal && FConfirmModal->HandleEnter()))
      consume();
  } else if (AKey == kEscape) {
    if (HelpOverlaysHandleEscape(this) || (FConfirmModal && FConfirmModal->HandleEscape()) ||
        (FNavigator && FNavigator->TryHandleEscape()))
      consume();
  }
}

void TFrmMain::FrmMainResize()
{
  if (FWindowReady)
    CaptureWindowBounds();
}

// Leaves the stored session on disk alone. Raising FProfileGen makes a profile reply still under
// way stale. That reply returns before it clears FProfileBusy, so the flag is reset here;
// otherwise no later profile request could start.
void TFrmMain::ForgetSessionInMemory()
{
  ++FProfileGen;
  FProfileBusy = false;
  QuorvelApiClient().ClearBearerToken();
  AppContext().ClearSession();
}

void TFrmMain::RestoreSession()
{
  QString token, email, name;
  if (!LoadSession(token, email, name)) {
    FNavigator->GoTo(apLogin);
    return;
  }
  // The remembered session is put in place before the server has confirmed it, because the check
  // itself is sent with this token. No page is opened until the answer arrives.
  AppContext().SetSession(token, QString(), 0, email, name, true);
  QuorvelApiClient().SetBearerToken(token);
  // Set before the request goes out, so that HandleUnauthorized can tell a refused restore from a
  // session that expires during work.
  FRestoring = true;
  FRestoreSignedOut = false;
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().SessionKontrol(
      [this, alive](TObject*, const TQuorvelAuthMessageResult&) {
        if (alive.expired())
          return;
        FRestoring = false;
        MainQueue::Queue([this, alive] {
          if (!alive.expired() && FNavigator)
            FNavigator->GoTo(apFirm);
        });
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          HandleSessionRestoreFailure(e);
      });
}

void TFrmMain::HandleSessionRestoreFailure(const TQuorvelApiError& AError)
{
  FRestoring = false;
  if (FRestoreSignedOut)  // the 401 already signed out (without a toast)
    return;
  // Status 200 in the error path means that the service answered but did not accept the session,
  // so it counts as a refusal like 401. With 503, for example, the code goes on below: memory is
  // cleared, the stored session stays and the user sees a warning.
  if (AError.HttpStatus == 401 || AError.HttpStatus == 200) {
    // The service rejected the session: forget it for good.
    ForgetSessionInMemory();
    ClearStoredSession();
    FNavigator->GoTo(apLogin);
    return;
  }
  // No answer or a server fault: keep the remembered session for the next start.
  ForgetSessionInMemory();
  FNavigator->GoTo(apLogin);
  AppToastService().Warning(AError.UserMessage());
}

// Sends nothing without a token, when the member GUID is already known, or while a request is
// running. Each request carries its own ticket: if it is 5 and a sign-out raises FProfileGen to 6,
// the reply is dropped. A dropped reply leaves FProfileBusy alone, as the flag may by then belong
// to a newer request.
void TFrmMain::FetchMemberProfile()
{
  if (AppContext().AccessToken().isEmpty() || !AppContext().MemberGuid().trimmed().isEmpty() || FProfileBusy)
    return;
  FProfileTicket = ++FProfileGen;
  FProfileBusy = true;
  const int ticket = FProfileTicket;
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Auth().GetMemberProfile(
      [this, alive, ticket](TObject*, const TQuorvelMemberProfile& AProfile) {
        if (alive.expired() || ticket != FProfileGen)
          return;
        FProfileBusy = false;
        AppContext().SetMemberIdentity(AProfile.MemberGuid, AProfile.DisplayName);
        UpdateAvatar();
      },
      [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
        if (alive.expired() || ticket != FProfileGen)
          return;
        // A failure is only logged, and the avatar keeps the name it had. Since the GUID is still
        // empty, the next RefreshAuthChrome tries again.
        FProfileBusy = false;
        LogInfo(QStringLiteral("GetMemberProfile: ") + e.UserMessage());
      });
}

void TFrmMain::AskSignOut()
{
  // Created once, owned by the form and reused. This only asks; the sign-out itself starts from
  // OnConfirmed.
  if (!FConfirmModal) {
    FConfirmModal = new TFrameConfirmModal(this);
    FConfirmModal->SetName(QStringLiteral("ConfirmModal"));
    FConfirmModal->SetParent(this);
    FConfirmModal->SetAlign(TAlignLayout::Contents);
    FConfirmModal->SetVisible(false);
    FConfirmModal->OnConfirmed =
        TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmMain*>(d)->HandleSignOutConfirmed(); });
  }
  FConfirmModal->ShowAsk(Tr(QStringLiteral("Sign out|Çıkış yap")),
                         Tr(QStringLiteral("Are you sure you want to sign out?|Çıkış yapmak istediğinize emin misiniz?")));
}

void TFrmMain::HandleSignOutConfirmed()
{
  ++FProfileGen;
  FProfileBusy = false;
  ShutdownIDEEngine();
  FNavigator->Logout();
}

// Called by the API client when a request is refused. Pending profile replies are made stale
// first, then the engine is stopped and the navigator logs out. During a restore no toast appears,
// since the user has not yet begun to work.
void TFrmMain::HandleUnauthorized()
{
  ++FProfileGen;
  FProfileBusy = false;
  if (FRestoring) {
    // The restore check was refused: sign out quietly; its failure step then does nothing.
    FRestoreSignedOut = true;
  } else {
    AppToastService().Warning(
        Tr(QStringLiteral("Session expired. Please sign in again.|Oturum sona erdi. Lutfen tekrar giris yapin.")));
  }
  ShutdownIDEEngine();
  if (FNavigator)
    FNavigator->Logout();
}

void TFrmMain::LoadWindowState()
{
  FHasSavedWindow = LoadWindowBounds(WindowJsonPath(), FWin);
}

void TFrmMain::ApplyWindowState()
{
  // Without saved bounds the form keeps its default size and its centred position.
  if (!FHasSavedWindow)
    return;
  const TRectF area = Screen()->WorkAreaRect();
  // The screen may have changed since the bounds were saved, so they are clamped to the present
  // work area before use.
  FWin = ClampWindowBounds(FWin, QRectF(area.Left, area.Top, area.Width(), area.Height()).toRect());
  // Designed position and normal state are set before the coordinates, so that neither centring
  // nor a maximized state overrides them.
  SetFormPosition(poDesigned);
  SetWindowState(wsNormal);
  SetLeft(FWin.Left);
  SetTop(FWin.Top);
  SetWidth(FWin.Width);
  SetHeight(FWin.Height);
}

void TFrmMain::CaptureWindowBounds()
{
  // Only the normal state is recorded. A window of 1100 by 720 that is then maximized keeps 1100
  // by 720 in FWin, and that size is what the next start restores.
  if (WindowState() != wsNormal)
    return;
  FWin = TWindowBounds{int(Left()), int(Top()), int(Width()), int(Height())};
}

void TFrmMain::SaveWindowState()
{
  // If the form closes before the saved bounds were applied, the current ones are not captured,
  // and FWin is written back as it was loaded.
  if (FWindowReady)
    CaptureWindowBounds();
  SaveWindowBounds(WindowJsonPath(), FWin);
}
