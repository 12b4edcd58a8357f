/*
 * Wraps a QtWebEngine page and view in a form control. An address given through URL or Navigate
 * becomes a QUrl, is tested by scheme and loads into a page that EnsurePage makes on first need.
 * The page asks AcceptNavigation before it moves, and its load signals come out as events through
 * LoadStarted and LoadFinished. The view is made separately, once the peer is shown, so a page can
 * load before anything is visible. The profile and its list of refused downloads are shared, while
 * other refusals are kept per browser.
 */
#include "platform/kit/web/webbrowser.h"

#include "platform/os/paths.h"
#include "platform/os/shellopen.h"
#include "platform/rtl/exceptions.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Made by Profile() on first use and owned by qApp, so nothing here deletes it.
QWebEngineProfile* gProfile = nullptr;
// Downloads arrive at the shared profile and not at one browser, so they are logged here instead
// of in FRefusals.
QStringList gProfileRefusals;

// The comparison is case-sensitive, so callers pass the scheme in lower case. An empty scheme is
// not allowed.
bool IsAllowedScheme(const QString& s) {
  return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("file") ||
         s == QLatin1String("data") || s == QLatin1String("about");
}

bool IsShellScheme(const QString& s) {
  return s == QLatin1String("mailto") || s == QLatin1String("tel") || s == QLatin1String("sms");
}

// Runs on the profile's settings and again on each page's own, because a page's attributes
// override those of its profile.
void ApplySafeSettings(QWebEngineSettings* s) {
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  // Scripts may ask for new windows: every one of them loads in the same page instead.
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
}

}  // namespace

// The page: navigation requests go through the browser's checks; new windows open nowhere
// (their address loads in the same page instead).
class TQvWebPage : public QWebEnginePage {
public:
  TQvWebPage(QWebEngineProfile* profile, TWebBrowser* browser) : QWebEnginePage(profile), FBrowser(browser) {}
  // Not owned. ~TWebBrowser sets it to null before deleting the page, and from then on
  // acceptNavigationRequest refuses everything.
  TWebBrowser* FBrowser;

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    return FBrowser && FBrowser->AcceptNavigation(url, isMainFrame, type != NavigationTypeTyped);
  }
  // Null means no second page is made; the newWindowRequested handler in EnsurePage picks up the
  // address.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// Qt-side glue: shows the view when the peer is first shown and keeps it over the control.
struct TWebBrowser::Helper : QObject {
  explicit Helper(TWebBrowser* b) : FBrowser(b) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Designing shows a placeholder; a running form's browser makes its view when shown.
    if (watched == FBrowser->Peer() && e->type() == QEvent::Show && !FBrowser->IsDesigning()) FBrowser->EnsureView();
    // The event is only observed, so the peer still gets its own Show handling.
    return false;
  }
  TWebBrowser* FBrowser;
};

QWebEngineProfile* TWebBrowser::Profile() {
  if (gProfile) return gProfile;
  // A profile with a name keeps its data on disk. Its parent is qApp, so the application object
  // must exist before the first call.
  gProfile = new QWebEngineProfile(QStringLiteral("Quorvel"), qApp);
  const QString dir = QDir(Paths::DataDir()).filePath(QStringLiteral("WebEngine"));
  gProfile->setPersistentStoragePath(dir);
  gProfile->setCachePath(QDir(dir).filePath(QStringLiteral("Cache")));
  ApplySafeSettings(gProfile->settings());
  QObject::connect(gProfile, &QWebEngineProfile::downloadRequested, gProfile, [](QWebEngineDownloadRequest* d) {
    const QString what = QStringLiteral("download refused: ") + d->url().toString();
    qWarning("Web: %s", qPrintable(what));
    gProfileRefusals << what;
    if (gProfileRefusals.size() > 100) gProfileRefusals.removeFirst();
    d->cancel();
  });
  // qApp deletes the profile as its child, so the pointer is cleared to keep Profile() and
  // ClearCache from using a dead object.
  QObject::connect(qApp, &QObject::destroyed, [] { gProfile = nullptr; });
  return gProfile;
}

TWebBrowser::TWebBrowser(TComponent* AOwner) : TControl(AOwner), FHelper(std::make_unique<Helper>(this)) {
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
  Peer()->installEventFilter(FHelper.get());
}

// The order matters: the filter goes first so that no Show event can make a new view, then the
// view, then the page it displays. FHelper is a member and outlives this body; its end drops the
// signal connections and any queued single-shot timers that use it as context.
TWebBrowser::~TWebBrowser() {
  Peer()->removeEventFilter(FHelper.get());
  delete FView;
  if (FPage) {
    static_cast<TQvWebPage*>(FPage)->FBrowser = nullptr;
    delete FPage;
  }
}

// Makes the page once and connects its signals before returning, so the first load is already
// reported. FHelper is the context object of each connection, which ties the lambdas that capture
// `this` to the browser's lifetime.
QWebEnginePage* TWebBrowser::EnsurePage() {
  if (FPage) return FPage;
  auto* page = new TQvWebPage(Profile(), this);
  FPage = page;
  ApplySafeSettings(page->settings());
  QObject::connect(page, &QWebEnginePage::certificateError, FHelper.get(), [this](const QWebEngineCertificateError& error) {
    // The signal hands over a const reference, and rejectCertificate needs an object that can be
    // changed, hence the copy.
    QWebEngineCertificateError e = error;
    Refused(QStringLiteral("certificate error: ") + e.url().toString());
    e.rejectCertificate();
  });
  QObject::connect(page, &QWebEnginePage::featurePermissionRequested, FHelper.get(),
                   [this, page](const QUrl& origin, QWebEnginePage::Feature feature) {
                     Refused(QStringLiteral("permission %1 denied: %2").arg(int(feature)).arg(origin.toString()));
                     page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                   });
  QObject::connect(page, &QWebEnginePage::newWindowRequested, FHelper.get(), [this](QWebEngineNewWindowRequest& request) {
    // The address is copied out because the request must not be used after the signal returns,
    // while the load waits for the next turn of the event loop. It goes straight to the page, so
    // FURL keeps its old value.
    const QUrl url = request.requestedUrl();
    QPointer<Helper> alive(FHelper.get());
    QTimer::singleShot(0, FHelper.get(), [this, url, alive] {
      if (alive && FPage) FPage->load(url);
    });
  });
  QObject::connect(page, &QWebEnginePage::loadingChanged, FHelper.get(), [this](const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus: LoadStarted(info.url()); break;
      case QWebEngineLoadingInfo::LoadSucceededStatus: LoadFinished(info.url(), true, 0); break;
      case QWebEngineLoadingInfo::LoadFailedStatus: LoadFinished(info.url(), false, info.errorCode()); break;
      // A stopped load counts as a failure with code 0, which tells it apart from a failed one
      // that carries the engine's error code.
      case QWebEngineLoadingInfo::LoadStoppedStatus: LoadFinished(info.url(), false, 0); break;
    }
  });
  return FPage;
}

// Needs no earlier navigation: the page is made here if it is still missing. Later calls return at
// once, so both eventFilter and UpdatePeerVisibility may call it.
void TWebBrowser::EnsureView() {
  if (FView) return;
  EnsurePage();
  FView = new QWebEngineView(Peer());
  FView->setPage(FPage);
  // LocalRect is in the control's own coordinates, so it is mapped to the peer's and rounded to
  // whole pixels. Resize repeats the same mapping.
  FView->setGeometry(ToPeer().mapRect(LocalRect()).toRect());
  FView->show();
}

void TWebBrowser::Paint(QPainter& painter) {
  // Under the view; alone while no view exists (designing, or not shown yet).
  const QRectF r = LocalRect();
  painter.fillRect(r, Qt::white);
  painter.setPen(QColor(0xA0, 0xA0, 0xA0));
  // The half-unit inset keeps a one-unit pen inside the control: at 100 by 100 the line runs from
  // 0.5 to 99.5 and covers 0 to 1 and 99 to 100.
  painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  if (!FView) painter.drawText(r.adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, URL());
}

// Covers a page that was loaded before the control became visible. The base call comes first so
// that isVisible() gives the updated state.
void TWebBrowser::UpdatePeerVisibility() {
  TControl::UpdatePeerVisibility();
  if (FPage && Peer()->isVisible()) EnsureView();
}

void TWebBrowser::Resize() {
  TControl::Resize();
  if (FView) FView->setGeometry(ToPeer().mapRect(LocalRect()).toRect());
}

// Keeps the newest 100 entries: adding the 101st drops the oldest.
void TWebBrowser::Refused(const QString& what) {
  qWarning("Web: %s", qPrintable(what));
  FRefusals << what;
  if (FRefusals.size() > 100) FRefusals.removeFirst();
}

// The scheme rule of every navigation: true when it may load here.
bool TWebBrowser::SchemeAllowed(const QUrl& url, bool mainFrame) {
  const QString scheme = url.scheme().toLower();
  if (IsShellScheme(scheme)) {
    // Only the main frame may start the desktop's opener. A mailto: address in a subframe is
    // dropped without a log entry. Either way the result is false, since the page itself must stay
    // where it is.
    if (mainFrame) {
      QString error;
      if (!ShellOpen::Open(url.toString(), &error)) Refused(QStringLiteral("not opened: ") + error);
    }
    return false;
  }
  if (!IsAllowedScheme(scheme)) {
    Refused(QStringLiteral("scheme refused: ") + url.toString());
    return false;
  }
  return true;
}

// The scheme test runs first, so event handlers do not see addresses it refuses. Subframes stop
// after that test: BeforeNavigate and its events are for the main frame.
bool TWebBrowser::AcceptNavigation(const QUrl& url, bool mainFrame, bool /*userInitiated*/) {
  if (!SchemeAllowed(url, mainFrame)) return false;
  if (!mainFrame) return true;
  return BeforeNavigate(url);
}

// The event has no cancel parameter, so the base class always continues. An override can return
// false to stop the navigation.
bool TWebBrowser::BeforeNavigate(const QUrl& url) {
  OnShouldStartLoadWithRequest.Invoke(this, url.toString());
  return true;
}

void TWebBrowser::LoadStarted(const QUrl&) { OnDidStartLoad.Invoke(this); }

void TWebBrowser::LoadFinished(const QUrl&, bool ok, int) {
  if (ok)
    OnDidFinishLoad.Invoke(this);
  else
    OnDidFailLoadWithError.Invoke(this);
}

// The page's own address wins, so links and redirects show up here. After SetURL the old page's
// address is still returned until the page reports the new one.
QString TWebBrowser::URL() const {
  if (FPage && !FPage->url().isEmpty()) return FPage->url().toString();
  return FURL;
}

void TWebBrowser::SetURL(const QString& v) {
  FURL = v;
  // While the form is being loaded the address is only stored, and Loaded() navigates later. At
  // design time it is stored and never loaded.
  if (IsLoading() || IsDesigning()) return;
  // Navigates once the caller is done: "URL := x; Navigate" loads the page once.
  if (FNavigatePending) return;
  // One queued call serves several assignments: after "URL := a; URL := b" the timer runs once and
  // Navigate reads b from FURL.
  FNavigatePending = true;
  QPointer<Helper> alive(FHelper.get());
  QTimer::singleShot(0, FHelper.get(), [this, alive] {
    // A cleared flag means Navigate already ran in the meantime, so this call has nothing left to
    // do.
    if (!alive || !FNavigatePending) return;
    Navigate();
  });
}

void TWebBrowser::Loaded() {
  TControl::Loaded();
  if (!FURL.isEmpty() && !IsDesigning()) Navigate();
}

void TWebBrowser::Navigate() {
  // Cleared before the early returns, so an empty or refused address also uses up the queued call.
  FNavigatePending = false;
  if (FURL.trimmed().isEmpty()) return;
  // AssumeLocalFile turns text without a scheme into a file: address under the current directory,
  // so "page.html" opens a local file and a web address must bring its own http: or https:.
  const QUrl url = QUrl::fromUserInput(FURL.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
  if (!url.isValid()) {
    Refused(QStringLiteral("not an address: ") + FURL);
    return;
  }
  // Refused schemes never reach the engine (nor start it).
  if (!SchemeAllowed(url, true)) return;
  // Without caching the page itself comes from the server, never from the HTTP cache.
  const QString scheme = url.scheme().toLower();
  // The headers mean something only to an HTTP server; file:, data: and about: addresses take the
  // plain load below.
  if (!FEnableCaching && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    QWebEngineHttpRequest request(url);
    request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
    EnsurePage()->load(request);
    return;
  }
  EnsurePage()->load(url);
}

void TWebBrowser::Navigate(const QString& url) {
  // Writes the field directly, since SetURL would queue a second navigation.
  FURL = url;
  Navigate();
}

// Without a page there is no history, so this does nothing and does not start the engine.
// GoForward, Reload and Stop follow the same rule.
void TWebBrowser::GoBack() {
  if (FPage) FPage->triggerAction(QWebEnginePage::Back);
}
void TWebBrowser::GoForward() {
  if (FPage) FPage->triggerAction(QWebEnginePage::Forward);
}
void TWebBrowser::Reload() {
  // Without caching the page and everything it uses are fetched again.
  if (FPage) FPage->triggerAction(FEnableCaching ? QWebEnginePage::Reload : QWebEnginePage::ReloadAndBypassCache);
}
void TWebBrowser::Stop() {
  if (FPage) FPage->triggerAction(QWebEnginePage::Stop);
}
bool TWebBrowser::CanGoBack() const { return FPage && FPage->history()->canGoBack(); }
bool TWebBrowser::CanGoForward() const { return FPage && FPage->history()->canGoForward(); }

// Makes the page if needed and does not wait for a load: the script runs in whatever document the
// page holds at that time.
void TWebBrowser::EvaluateJavaScript(const QString& script) { EnsurePage()->runJavaScript(script); }

void TWebBrowser::EvaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done) {
  EnsurePage()->runJavaScript(script, [done = std::move(done)](const QVariant& v) {
    // An empty `done` is accepted, and the result is then dropped.
    if (done) done(v);
  });
}

QStringList TWebBrowser::ProfileRefusals() { return gProfileRefusals; }

// The limit applies to the encoded size, which can be far above the text's length: "<" becomes the
// three bytes %3C, so 700,000 of them give 2,100,000 bytes and exceed the 2,097,152 allowed. The
// exception is thrown before FURL or the page is touched.
void TWebBrowser::LoadFromStrings(const QString& html, const QString& baseUrl) {
  // The engine shows text through a data: address, which holds at most 2 MiB.
  if (html.toUtf8().toPercentEncoding().size() > kMaxHtmlBytes)
    throw EArgumentException(QStringLiteral("HTML text too large to show (more than %1 bytes encoded)").arg(kMaxHtmlBytes));
  const QUrl base = baseUrl.isEmpty() ? QUrl() : QUrl::fromUserInput(baseUrl, QDir::currentPath(), QUrl::AssumeLocalFile);
  // An empty base is fine and leaves relative links without a target. A mailto: base is refused
  // like any other unlisted scheme and is not passed to the desktop.
  if (!base.isEmpty() && !IsAllowedScheme(base.scheme().toLower())) {
    Refused(QStringLiteral("scheme refused: ") + baseUrl);
    return;
  }
  FURL = base.toString();
  EnsurePage()->setHtml(html, base);
}

void TWebBrowser::ClearCache() {
  // Only a profile that exists has a cache worth clearing; making one here would start the engine.
  if (gProfile) gProfile->clearHttpCache();
}

// The defaults given here repeat the starting values of FEnableCaching and FWindowsEngine in the
// class, so change both places together. qOverload is needed where a method name has more than one
// signature.
QV_CLASS(TWebBrowser, TControl)
  .Factory(ComponentFactory<TWebBrowser>())
  .Constructor("Create", [](TComponent* AOwner) { return new TWebBrowser(AOwner); }).Params({"AOwner"})
  .Property("URL", &TWebBrowser::URL, &TWebBrowser::SetURL).Published().Default("")
  .Property("EnableCaching", &TWebBrowser::EnableCaching, &TWebBrowser::SetEnableCaching).Published().Default(true)
  .Property("WindowsEngine", &TWebBrowser::WindowsEngine, &TWebBrowser::SetWindowsEngine).Published()
      .Default(int(TWindowsEngine::EdgeIfAvailable))
  .Property("CanGoBack", &TWebBrowser::CanGoBack)
  .Property("CanGoForward", &TWebBrowser::CanGoForward)
  .Property("OnDidStartLoad", &TWebBrowser::OnDidStartLoad, &TWebBrowser::OnDidStartLoad).Published()
  .Property("OnDidFinishLoad", &TWebBrowser::OnDidFinishLoad, &TWebBrowser::OnDidFinishLoad).Published()
  .Property("OnDidFailLoadWithError", &TWebBrowser::OnDidFailLoadWithError, &TWebBrowser::OnDidFailLoadWithError).Published()
  .Property("OnShouldStartLoadWithRequest", &TWebBrowser::OnShouldStartLoadWithRequest,
            &TWebBrowser::OnShouldStartLoadWithRequest).Published()
  .Method("Navigate", qOverload<const QString&>(&TWebBrowser::Navigate)).Params({"AURL"})
  .Method("GoBack", &TWebBrowser::GoBack)
  .Method("GoForward", &TWebBrowser::GoForward)
  .Method("Reload", &TWebBrowser::Reload)
  .Method("Stop", &TWebBrowser::Stop)
  .Method("EvaluateJavaScript", qOverload<const QString&>(&TWebBrowser::EvaluateJavaScript)).Params({"AJavaScript"})
  .Method("LoadFromStrings", &TWebBrowser::LoadFromStrings).Params({"AContent", "ABaseUrl"})
  .Method("ClearCache", &TWebBrowser::ClearCache)
QV_END_CLASS

// ---- Kit browser ----

TKitWebBrowser::TKitWebBrowser(TComponent* AOwner) : TWebBrowser(AOwner) {}
TKitWebBrowser::~TKitWebBrowser() = default;

// `cancel` starts as false, so the navigation goes on when no handler changes it. A handler that
// sets it to true makes AcceptNavigation return false. OnShouldStartLoadWithRequest fires first,
// even for a navigation that is then cancelled.
bool TKitWebBrowser::BeforeNavigate(const QUrl& url) {
  TWebBrowser::BeforeNavigate(url);
  bool cancel = false;
  OnBeforeNavigate.Invoke(this, url.toString(), cancel);
  return !cancel;
}

// The base class fires its finish or fail event first, then this one reports both outcomes. A
// stopped load arrives with `ok` false and `errorCode` 0.
void TKitWebBrowser::LoadFinished(const QUrl& url, bool ok, int errorCode) {
  TWebBrowser::LoadFinished(url, ok, errorCode);
  OnNavigateComplete.Invoke(this, url.toString(), ok, errorCode);
}

QV_CLASS(TKitWebBrowser, TWebBrowser)
  .Factory(ComponentFactory<TKitWebBrowser>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitWebBrowser(AOwner); }).Params({"AOwner"})
  .Property("OnBeforeNavigate", &TKitWebBrowser::OnBeforeNavigate, &TKitWebBrowser::OnBeforeNavigate).Published()
  .Property("OnNavigateComplete", &TKitWebBrowser::OnNavigateComplete, &TKitWebBrowser::OnNavigateComplete).Published()
QV_END_CLASS
