#include "services/network/browser/qvwebbrowser.h"

#include "platform/typeinfo/builder.h"
#include "platform/ui/timer.h"

namespace {

QString TrimLow(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

}  // namespace

QString QvNormalizeBrowserUrl(const QString& text) {
  QString url = TrimLow(text);
  if (url.isEmpty()) return url;
  // "[text](address)": "](" after the first character, a ")" at the end.
  const qsizetype mid = url.indexOf(QLatin1String("]("), 1);
  if (url.startsWith(u'[') && mid > 0 && url.endsWith(u')') && mid + 2 <= url.size() - 1)
    url = TrimLow(url.mid(mid + 2, url.size() - 1 - (mid + 2)));
  if (!url.isEmpty() && !url.contains(QLatin1String("://"))) url = QStringLiteral("https://") + url;
  return url;
}

const char* const TQvWebBrowser::kNavigationFixScript =
    "(function(){var a=document.querySelectorAll('a[target=\"_blank\"]');for(var i=0;i<a.length;i++)"
    "{a[i].target='_self';}return true;})();";

TQvWebBrowser::TQvWebBrowser(TComponent* AOwner) : TWebBrowser(AOwner) {
  SetHitTest(true);
  SetEnabled(true);
  SetWindowsEngine(TWindowsEngine::EdgeIfAvailable);
  FNavigationFixTimer = new TTimer(this);
  FNavigationFixTimer->SetEnabled(false);
  FNavigationFixTimer->SetInterval(kNavigationFixDelayMs);
  static_cast<TMethod&>(FNavigationFixTimer->OnTimer) = TEventOf<TObject*>::Make(this, &NavigationFixTimerTick);
}

TQvWebBrowser::~TQvWebBrowser() {
  // A tick that is still due finds the browser going and does nothing.
  FDestroying = true;
  if (FNavigationFixTimer) FNavigationFixTimer->SetEnabled(false);
}

void TQvWebBrowser::LoadFinished(const QUrl& url, bool ok, int errorCode) {
  // The fix runs 100 ms after every finished load (the script's own OnDidFinishLoad stays free).
  if (ok && FNavigationFixTimer && !FDestroying) {
    FNavigationFixTimer->SetEnabled(false);
    FNavigationFixTimer->SetEnabled(true);
  }
  TWebBrowser::LoadFinished(url, ok, errorCode);
}

void TQvWebBrowser::NavigationFixTimerTick(void* self, TObject*) {
  auto* b = static_cast<TQvWebBrowser*>(self);
  b->FNavigationFixTimer->SetEnabled(false);
  if (b->FDestroying || b->ComponentState().Contains(csDestroying)) return;
  try {
    b->ApplyLegacyNavigationFix();
  } catch (...) {
    // A page without a document or links is left as it is.
  }
}

void TQvWebBrowser::ApplyLegacyNavigationFix() {
  if (!HasEngine()) return;
  EvaluateJavaScript(QLatin1String(kNavigationFixScript));
}

void TQvWebBrowser::SetURLWithoutNavigating(const QString& url) {
  // While loading, setting URL only stores it.
  const bool wasLoading = IsLoading();
  SetStateFlag(csLoading, true);
  SetURL(url);
  SetStateFlag(csLoading, wasLoading);
}

void TQvWebBrowser::ScriptNavigate(const QString& url) {
  const QString address = QvNormalizeBrowserUrl(url);
  if (address.isEmpty()) return;
  Navigate(address);
}

QV_CLASS(TQvWebBrowser, TWebBrowser)
  .Factory(ComponentFactory<TQvWebBrowser>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvWebBrowser(AOwner); }).Params({"AOwner"})
QV_END_CLASS
