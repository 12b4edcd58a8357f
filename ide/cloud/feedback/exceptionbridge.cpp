/*
 * Catches what event handlers let escape and turns it into a log line and a toast. One bridge
 * object serves the whole process: installing creates it and points the application's event at it,
 * and uninstalling undoes both. The log line is written before the toast, so a failing toast does
 * not lose the error. The legal addresses and the button walk are independent of it.
 */
#include "ide/cloud/feedback/exceptionbridge.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"

#include <QUrl>

#include <memory>

namespace {
std::unique_ptr<TAppExceptionBridge> gBridge;

// A setting that must be an https address; anything else falls back to the shipped page.
QString LegalUrl(const char* AVariable, const char* AFile)
{
  const QString overridden = qEnvironmentVariable(AVariable).trimmed();
  const QUrl url(overridden);
  if (!overridden.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
    return overridden;
  return QUrl::fromLocalFile(Paths::Combine(Paths::Combine(ExeDir(), QStringLiteral("legal")), QString::fromLatin1(AFile)))
      .toString();
}
}  // namespace

void TAppExceptionBridge::Handle(TObject*, const Exception* AE)
{
  // An exception that arrives while another is being handled, for example from the toast code, is
  // dropped here, which prevents endless recursion.
  if (FHandling)
    return;
  FHandling = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FHandling};
  if (!AE)
    return;
  const QString name = AE->ClassName();
  const QString text = AE->Message().isEmpty() ? name : AE->Message();
  LogError(name + QStringLiteral(": ") + text);
  try {
    // These two kinds show their own message unchanged; others get a general sentence in front.
    if (name == QLatin1String("EAppGitError") || dynamic_cast<const EQuorvelException*>(AE))
      AppToastService().Error(text);
    else
      AppToastService().Error(Tr(QStringLiteral("Something went wrong.|Bir hata olustu.")) + QLatin1Char(' ') + text);
  } catch (...) {
    LogWarn(QStringLiteral("Exception toast failed: ") + ExceptionMessage(std::current_exception()));
  }
}

void InstallExceptionBridge()
{
  // A second install keeps the existing bridge and sets the event again.
  if (!gBridge)
    gBridge = std::make_unique<TAppExceptionBridge>();
  static_cast<TMethod&>(Application()->OnException) =
      TEventOf<TObject*, Exception*>::Make(gBridge.get(), [](void* d, TObject* s, Exception* e) {
        static_cast<TAppExceptionBridge*>(d)->Handle(s, e);
      });
  LogInfo(QStringLiteral("Exception handler installed"));
}

void UninstallExceptionBridge()
{
  // The event holds a bare pointer to the bridge, so it is cleared before the bridge is freed.
  if (TApplication* app = ExistingApplication())
    app->OnException = TExceptionEvent();
  gBridge.reset();
}

TAppExceptionBridge* ExceptionBridge() { return gBridge.get(); }

QString PrivacyPolicyUrl() { return LegalUrl("QUORVEL_PRIVACY_URL", "privacy.html"); }
QString TermsOfServiceUrl() { return LegalUrl("QUORVEL_TERMS_URL", "terms.html"); }

void ForEachButtonWithTag(TFmxObject* ARoot, qint64 ATag, const std::function<void(TCustomButton*)>& AProc)
{
  if (!ARoot || !AProc)
    return;
  if (auto* button = dynamic_cast<TCustomButton*>(ARoot); button && button->Tag() == ATag)
    AProc(button);
  // The child count is read afresh on each turn, so AProc must not add, remove or free controls in
  // the tree.
  for (int i = 0; i < ARoot->ChildrenCount(); ++i)
    ForEachButtonWithTag(ARoot->Children(i), ATag, AProc);
}

void ForEachCardButtonWithTag(TFmxObject* AGrid, qint64 ATag, const std::function<void(TCustomButton*)>& AProc)
{
  ForEachButtonWithTag(AGrid, ATag, AProc);
}
