// TWebBrowser and TKitWebBrowser: web pages in a control, on QtWebEngine. The page (and the
// engine's processes) are made on first use: a navigation, an HTML load, or the control
// being shown; creating and freeing a browser starts nothing.
//
// Safety, for every page:
// - certificate errors are refused; permission requests (location, camera, microphone,
//   notifications, screen capture, ...) are denied; the clipboard is closed to scripts;
// - downloads are refused with a log line;
// - new windows and target="_blank" links load in the same browser;
// - local pages cannot reach remote URLs;
// - only http, https, file, data and about are navigated; mailto:, tel: and sms: go to the
//   desktop's checked opener (ShellOpen), every other scheme is refused.
// All browsers share one profile stored in the data folder's "WebEngine" folder; ClearCache
// clears its HTTP cache.
#pragma once

#include "platform/ui/control.h"

#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

enum class TWindowsEngine { IEOnly, EdgeOnly, EdgeIfAvailable };
QV_ENUM(TWindowsEngine, "IEOnly", "EdgeOnly", "EdgeIfAvailable")

// procedure(ASender: TObject)
struct TWebBrowserDidStartLoad : TEventOf<TObject*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TWebBrowserDidStartLoad")); }
};
struct TWebBrowserDidFinishLoad : TEventOf<TObject*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TWebBrowserDidFinishLoad")); }
};
struct TWebBrowserDidFailLoadWithError : TEventOf<TObject*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TWebBrowserDidFailLoadWithError")); }
};
// procedure(ASender: TObject; const URL: string)
struct TWebBrowserShouldStartLoadWithRequest : TEventOf<TObject*, QString> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TWebBrowserShouldStartLoadWithRequest")); }
};
// procedure(Sender: TObject; const URL: string; var Cancel: Boolean)
struct TKitWebBrowserBeforeNavigateEvent : TEventOf<TObject*, QString, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitWebBrowserBeforeNavigateEvent")); }
};
// procedure(Sender: TObject; const URL: string; Success: Boolean; ErrorCode: Integer)
struct TKitWebBrowserNavigateCompleteEvent : TEventOf<TObject*, QString, bool, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitWebBrowserNavigateCompleteEvent")); }
};

class TWebBrowser : public TControl {
  QV_OBJECT(TWebBrowser)
  static constexpr qint64 kMaxHtmlBytes = qint64(2) << 20;

  explicit TWebBrowser(TComponent* AOwner = nullptr);
  ~TWebBrowser() override;

  // The page's address (the one asked for while nothing is loaded yet). Setting it navigates
  // when control returns to the event loop, unless Navigate runs first (then once).
  QString URL() const;
  void SetURL(const QString& v);
  void Navigate();
  void Navigate(const QString& url);
  void GoBack();
  void GoForward();
  void Reload();
  void Stop();
  bool CanGoBack() const;
  bool CanGoForward() const;
  // Runs script in the page; the result is dropped.
  void EvaluateJavaScript(const QString& script);
  // For C++ callers: the result (converted to a QVariant) reaches `done` on the UI thread.
  void EvaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done);
  // Shows `html` as if it had been loaded from `baseUrl` (relative links resolve there).
  // EArgumentException over kMaxHtmlBytes (the engine's limit for text it is handed).
  void LoadFromStrings(const QString& html, const QString& baseUrl);
  void ClearCache();
  // Off: Navigate asks the server for the page itself (no-cache), Reload fetches the page and
  // everything it uses again. The shared cache is kept for the other browsers.
  bool EnableCaching() const { return FEnableCaching; }
  void SetEnableCaching(bool v) { FEnableCaching = v; }
  TWindowsEngine WindowsEngine() const { return FWindowsEngine; }
  void SetWindowsEngine(TWindowsEngine v) { FWindowsEngine = v; }

  // True once the page exists (tests: creating and freeing makes none).
  bool HasEngine() const { return FPage != nullptr; }
  // The page and the view (null until made).
  QWebEnginePage* Page() const { return FPage; }
  QWebEngineView* View() const { return FView; }
  // What was refused or denied lately (downloads, permissions, schemes), for tests and logs.
  QStringList Refusals() const { return FRefusals; }

  TWebBrowserDidStartLoad OnDidStartLoad;
  TWebBrowserDidFinishLoad OnDidFinishLoad;
  TWebBrowserDidFailLoadWithError OnDidFailLoadWithError;
  TWebBrowserShouldStartLoadWithRequest OnShouldStartLoadWithRequest;

  void Loaded() override;
  void Resize() override;
  void Paint(QPainter& painter) override;

  // The shared profile (made with the first page); for tests.
  static QWebEngineProfile* Profile();
  // What the profile refused lately (downloads).
  static QStringList ProfileRefusals();

  struct Helper;  // Qt-side glue (internal)

protected:
  // A main-frame navigation is about to start: false cancels it.
  virtual bool BeforeNavigate(const QUrl& url);
  virtual void LoadStarted(const QUrl& url);
  virtual void LoadFinished(const QUrl& url, bool ok, int errorCode);
  void UpdatePeerVisibility() override;

private:
  friend struct Helper;
  friend class TQvWebPage;
  QWebEnginePage* EnsurePage();
  void EnsureView();
  void Refused(const QString& what);
  bool SchemeAllowed(const QUrl& url, bool mainFrame);
  bool AcceptNavigation(const QUrl& url, bool mainFrame, bool userInitiated);

  QWebEnginePage* FPage = nullptr;
  QWebEngineView* FView = nullptr;
  std::unique_ptr<Helper> FHelper;
  QString FURL;
  bool FNavigatePending = false;
  bool FEnableCaching = true;
  TWindowsEngine FWindowsEngine = TWindowsEngine::EdgeIfAvailable;
  QStringList FRefusals;
};

class TKitWebBrowser : public TWebBrowser {
  QV_OBJECT(TKitWebBrowser)
  explicit TKitWebBrowser(TComponent* AOwner = nullptr);
  ~TKitWebBrowser() override;

  TKitWebBrowserBeforeNavigateEvent OnBeforeNavigate;
  TKitWebBrowserNavigateCompleteEvent OnNavigateComplete;

protected:
  bool BeforeNavigate(const QUrl& url) override;
  void LoadFinished(const QUrl& url, bool ok, int errorCode) override;
};
