/*
 * Wraps a TWebBrowser in a visual control and hands the page work to it: the URL and history state
 * are read from it on demand and navigation calls go straight through, so no page state is kept
 * here. Events travel the other way: the constructor hooks four inner events to static handlers,
 * which raise the control's own events. The constructor creates FBrowser, and the methods rely on
 * it without a null check.
 */
#include "components/pro/pro_webbrowser.h"

#include "components/pro/pro_htmlfile.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/typeinfo/rtti.h"

#include <exception>

TQVProWebBrowser::TQVProWebBrowser(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  // Passing this as owner ties the inner browser's lifetime to the control, which is why the
  // destructor deletes nothing.
  FBrowser = new TWebBrowser(this);
  FBrowser->SetParent(this);
  FBrowser->SetAlign(TAlignLayout::Client);
  FBrowser->Margins()->SetLeft(1);
  FBrowser->Margins()->SetTop(1);
  FBrowser->Margins()->SetRight(1);
  FBrowser->Margins()->SetBottom(1);
  using TSenderEvent = TEventOf<TObject*>;
  // Assigning through TMethod bypasses the event's own type, so the compiler does not check the
  // handler against it. The parameter list given to TEventOf must match what the inner browser
  // passes. The handlers get this back as self.
  static_cast<TMethod&>(FBrowser->OnDidStartLoad) = TSenderEvent::Make(this, &TQVProWebBrowser::InnerStarted);
  static_cast<TMethod&>(FBrowser->OnDidFinishLoad) = TSenderEvent::Make(this, &TQVProWebBrowser::InnerFinished);
  static_cast<TMethod&>(FBrowser->OnDidFailLoadWithError) = TSenderEvent::Make(this, &TQVProWebBrowser::InnerFailed);
  static_cast<TMethod&>(FBrowser->OnShouldStartLoadWithRequest) =
      TEventOf<TObject*, QString>::Make(this, &TQVProWebBrowser::InnerBeforeNavigate);
  // The inner browser is built and wired before the flag is set and the settings are first
  // applied; keep this order.
  FPartsReady = true;
  ApplySettings();
}

TQVProWebBrowser::~TQVProWebBrowser() = default;

void TQVProWebBrowser::InnerStarted(void* self, TObject*) {
  auto* b = static_cast<TQVProWebBrowser*>(self);
  b->OnDidStartLoad.Invoke(b);
}

void TQVProWebBrowser::InnerFinished(void* self, TObject*) {
  auto* b = static_cast<TQVProWebBrowser*>(self);
  // One finished load raises two events, in this order. A failed load raises only
  // OnDidFailLoadWithError, so code waiting for OnNavigateComplete has to handle that one too.
  b->OnDidFinishLoad.Invoke(b);
  b->OnNavigateComplete.Invoke(b);
}

void TQVProWebBrowser::InnerFailed(void* self, TObject*) {
  auto* b = static_cast<TQVProWebBrowser*>(self);
  b->OnDidFailLoadWithError.Invoke(b);
}

// Navigation is always allowed (the inner browser's own scheme and safety checks still apply).
void TQVProWebBrowser::InnerBeforeNavigate(void* self, TObject*, QString) {
  // The address argument is dropped because OnBeforeNavigate is a plain notify event, but the
  // parameter must stay to match the hooked signature.
  auto* b = static_cast<TQVProWebBrowser*>(self);
  b->OnBeforeNavigate.Invoke(b);
}

QString TQVProWebBrowser::URL() const { return FBrowser->URL(); }
void TQVProWebBrowser::SetURL(const QString& v) { FBrowser->SetURL(v); }
bool TQVProWebBrowser::CanGoBack() const { return FBrowser->CanGoBack(); }
bool TQVProWebBrowser::CanGoForward() const { return FBrowser->CanGoForward(); }
void TQVProWebBrowser::Navigate(const QString& AURL) { FBrowser->Navigate(AURL); }
void TQVProWebBrowser::GoBack() { FBrowser->GoBack(); }
void TQVProWebBrowser::GoForward() { FBrowser->GoForward(); }
void TQVProWebBrowser::Reload() { FBrowser->Reload(); }
void TQVProWebBrowser::EvaluateJavaScript(const QString& AJavaScript) { FBrowser->EvaluateJavaScript(AJavaScript); }
void TQVProWebBrowser::LoadHTML(const QString& AHTML) { FBrowser->LoadFromStrings(AHTML, QString()); }

void TQVProWebBrowser::LoadFile(const QString& AFileName) {
  // The file is decoded before the browser is touched, so an exception for a missing file leaves
  // the current page in place.
  FBrowser->LoadFromStrings(LoadHtmlFileAsPage(AFileName), QString());
}

void TQVProWebBrowser::ClearCache() {
  try {
    // Caching is off and the cache cleared before the reload is requested. With a blank URL there
    // is nothing to reload.
    FBrowser->Stop();
    FBrowser->SetEnableCaching(false);
    FBrowser->ClearCache();
    if (!FBrowser->URL().trimmed().isEmpty()) FBrowser->Reload();
  } catch (const std::exception&) {
  }
  // A separate try block, so caching is switched back on even when an earlier step threw.
  try {
    FBrowser->SetEnableCaching(true);
  } catch (const std::exception&) {
  }
}

// CanGoBack and CanGoForward have no setter and are not stored, as they are computed from the
// browser's history.
QV_CLASS(TQVProWebBrowser, TQvProVisualControl)
  .Factory(ComponentFactory<TQVProWebBrowser>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVProWebBrowser(AOwner); }).Params({"AOwner"})
  .Property("URL", &TQVProWebBrowser::URL, &TQVProWebBrowser::SetURL).Published().Default("")
  .Property("CanGoBack", &TQVProWebBrowser::CanGoBack, nullptr).Published().Stored(false)
  .Property("CanGoForward", &TQVProWebBrowser::CanGoForward, nullptr).Published().Stored(false)
  .Property("OnDidStartLoad", &TQVProWebBrowser::OnDidStartLoad, &TQVProWebBrowser::OnDidStartLoad).Published()
  .Property("OnDidFinishLoad", &TQVProWebBrowser::OnDidFinishLoad, &TQVProWebBrowser::OnDidFinishLoad).Published()
  .Property("OnDidFailLoadWithError", &TQVProWebBrowser::OnDidFailLoadWithError, &TQVProWebBrowser::OnDidFailLoadWithError).Published()
  .Property("OnBeforeNavigate", &TQVProWebBrowser::OnBeforeNavigate, &TQVProWebBrowser::OnBeforeNavigate).Published()
  .Property("OnNavigateComplete", &TQVProWebBrowser::OnNavigateComplete, &TQVProWebBrowser::OnNavigateComplete).Published()
  .Method("Navigate", &TQVProWebBrowser::Navigate).Params({"AURL"})
  .Method("GoBack", &TQVProWebBrowser::GoBack)
  .Method("GoForward", &TQVProWebBrowser::GoForward)
  .Method("Reload", &TQVProWebBrowser::Reload)
  .Method("LoadFile", &TQVProWebBrowser::LoadFile).Params({"AFileName"})
  .Method("ClearCache", &TQVProWebBrowser::ClearCache)
  .Method("EvaluateJavaScript", &TQVProWebBrowser::EvaluateJavaScript).Params({"AJavaScript"})
  .Method("LoadHTML", &TQVProWebBrowser::LoadHTML).Params({"AHTML"})
QV_END_CLASS
