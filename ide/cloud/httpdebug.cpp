/*
 * Turns a completed request into display text with its secrets masked, and passes it to a
 * presenter. ShowHttpDebugIfEnabled checks the setting, builds the view on the calling thread and
 * presents it on the UI thread. Masking works in two ways: by name, for JSON members and query
 * parameters, and by value, for the current bearer token wherever it occurs in the text. The
 * presenter is shared between threads and guarded by gPresenterLock.
 */
#include "ide/cloud/httpdebug.h"

#include "ide/cloud/httpdebugwindow.h"
#include "ide/model/apiconfig.h"
#include "ide/model/applog.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"

#include <QUrl>
#include <QUrlQuery>

#include <mutex>

namespace {

const QString kMask = QStringLiteral("***");

// Entries must be in lower case without spaces: IsSecretMemberName trims and lowers the name it is
// given, not this list.
const QStringList& SecretNames()
{
  static const QStringList names = {
      QStringLiteral("password"),     QStringLiteral("newpassword"),   QStringLiteral("renewpassword"),
      QStringLiteral("jwttoken"),     QStringLiteral("newjwttoken"),   QStringLiteral("accesstoken"),
      QStringLiteral("refreshtoken"), QStringLiteral("confirmcode"),   QStringLiteral("activationcode"),
      QStringLiteral("authorization"), QStringLiteral("accesstokenprotected"), QStringLiteral("clientsecret")};
  return names;
}

QString WithoutToken(QString AText, const QString& AToken)
{
  // Replacing an empty string would put the mask between all characters of the text.
  if (!AToken.isEmpty())
    AText.replace(AToken, kMask);
  return AText;
}

std::mutex gPresenterLock;
HttpDebug::TPresenter gPresenter;

}  // namespace

bool IsSecretMemberName(const QString& AName) { return SecretNames().contains(AName.trimmed().toLower()); }

// Works in place and keeps the spelling of the names: {"a":1,"Password":"x","b":2} becomes
// {"a":1,"b":2,"Password":"***"}. A secret member loses its whole value, also when that is an
// object or array.
void MaskSecrets(JsonValue& AValue)
{
  if (JsonArray* a = AValue.AsArray()) {
    for (qsizetype i = 0; i < a->Count(); ++i)
      MaskSecrets(*a->At(i));
    return;
  }
  JsonObject* o = AValue.AsObject();
  if (!o)
    return;
  QStringList secret;
  for (qsizetype i = 0; i < o->Count(); ++i)
    if (IsSecretMemberName(o->NameAt(i)))
      secret << o->NameAt(i);
  // Every member of a secret name goes; one "***" member per name found takes its place at the end.
  JsonObject rebuilt;
  for (qsizetype i = 0; i < o->Count(); ++i) {
    if (IsSecretMemberName(o->NameAt(i)))
      continue;
    std::unique_ptr<JsonValue> v = o->ValueAt(i)->Clone();
    // Masks the copy, so the original stays whole until the new object is complete.
    MaskSecrets(*v);
    rebuilt.Add(o->NameAt(i), std::move(v));
  }
  for (const QString& name : secret)
    rebuilt.AddString(name, kMask);
  // The caller holds a reference to this object, so it is refilled rather than replaced. The names
  // and values come from rebuilt, which Clear does not touch.
  o->Clear();
  for (qsizetype i = 0; i < rebuilt.Count(); ++i)
    o->Add(rebuilt.NameAt(i), rebuilt.ValueAt(i)->Clone());
}

QString PrepareDebugText(const QString& AText, const QString& ABearerToken)
{
  if (AText.trimmed().isEmpty())
    return QStringLiteral("(empty)");
  std::unique_ptr<JsonValue> json = ParseJson(QStringView(AText));
  if (!json)
    return WithoutToken(AText, ABearerToken);
  // Names first, then the token in the written text, which also catches a token stored under an
  // ordinary name. Text that is not JSON gets only the second step.
  MaskSecrets(*json);
  return WithoutToken(WriteJson(*json, JsonStyle::Pretty), ABearerToken);
}

QString MaskDebugUrl(const QString& AUrl, const QString& ABearerToken)
{
  const qsizetype q = AUrl.indexOf(QLatin1Char('?'));
  QString out = AUrl;
  if (q >= 0) {
    QStringList pairs = AUrl.mid(q + 1).split(QLatin1Char('&'));
    for (QString& pair : pairs) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      const QString name = eq >= 0 ? pair.left(eq) : pair;
      // The name is decoded for the test only and written back as it came: "pass%77ord=a&n=1"
      // becomes "pass%77ord=***&n=1". A part without "=" has no value to mask and stays as it is.
      if (eq >= 0 && IsSecretMemberName(QUrl::fromPercentEncoding(name.toUtf8())))
        pair = name + QLatin1Char('=') + kMask;
    }
    out = AUrl.left(q + 1) + pairs.join(QLatin1Char('&'));
  }
  return WithoutToken(out, ABearerToken);
}

THttpDebugView PrepareHttpDebugView(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                                    const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus,
                                    bool AHttpOk, const QString& ABearerToken)
{
  THttpDebugView view;
  view.Title = WithoutToken(ATitle, ABearerToken);
  const QString outcome = (AHttpOk ? QStringLiteral("OK  HTTP %1") : QStringLiteral("FAIL  HTTP %1")).arg(AHttpStatus);
  // All three values go in with one arg call. With chained calls a "%20" in the address would be
  // taken for a place marker by the next one.
  view.Meta = QStringLiteral("%1  %2\r\n%3").arg(AMethod, outcome, MaskDebugUrl(AUrl, ABearerToken));
  view.Request = PrepareDebugText(ARequestBody, ABearerToken);
  view.Response = PrepareDebugText(AResponseBody, ABearerToken);
  return view;
}

namespace HttpDebug {

void SetPresenter(TPresenter APresenter)
{
  std::lock_guard<std::mutex> lock(gPresenterLock);
  gPresenter = std::move(APresenter);
}

void Present(const THttpDebugView& AView)
{
  // The presenter is copied under the lock and called outside it. A debug window can stay open for
  // long, and a presenter that calls SetPresenter would otherwise deadlock on this mutex.
  TPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(gPresenterLock);
    presenter = gPresenter;
  }
  if (presenter) {
    presenter(AView);
    return;
  }
  TFrmHttpDebug::ShowView(AView);
}

}  // namespace HttpDebug

void ShowHttpDebugIfEnabled(const QString& ATitle, const QString& AMethod, const QString& AUrl,
                            const QString& ARequestBody, const QString& AResponseBody, int AHttpStatus, bool AHttpOk,
                            const QString& ABearerToken)
{
  if (!SettingsDebugHttp())
    return;
  const THttpDebugView view =
      PrepareHttpDebugView(ATitle, AMethod, AUrl, ARequestBody, AResponseBody, AHttpStatus, AHttpOk, ABearerToken);
  // The view is captured by reference, which works because Synchronize returns only after the
  // lambda has run.
  MainQueue::Synchronize([&view] {
    // Caught inside the lambda, on the UI thread, so the failure ends here and the request goes
    // on.
    try {
      HttpDebug::Present(view);
    } catch (const std::exception& e) {
      LogWarn(QStringLiteral("API debug view failed: ") + QString::fromUtf8(e.what()));
    }
  });
}
