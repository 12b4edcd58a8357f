/*
 * Talks to the remote data service over JSON: opens a session, renews it, and runs queries and
 * procedures with its token. Send makes every exchange, and Read unpacks the answer into an
 * envelope of status, message and data. Connect must succeed before Query or ExecProc, which both
 * go through DataCall; that renews the session after a 401 and repeats the call once. The public
 * calls catch Exception and leave the outcome in FLastResult.
 */
#include "services/network/remote_rest.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "services/network/ai_engine.h"
#include "services/network/transport.h"

namespace {

// Must stay lower case, as it is compared with the lowered address.
const QString kSuffix = QStringLiteral("/api/remote/v2");

QString Code(const THttpResponse& a) { return QString::number(a.StatusCode); }

}  // namespace

QString TqvRemoteRestService::NormalisedBase() const {
  QString url = BaseUrl.trimmed();
  while (url.endsWith(u'/')) url.chop(1);
  if (url.toLower().endsWith(kSuffix)) url.chop(kSuffix.size());
  while (url.endsWith(u'/')) url.chop(1);
  return QvServiceAddress(url, AllowPlainHttp, QStringLiteral("TqvRemoteService"));
}

// Throws when the address is empty or no answer arrives. HTTP error codes come back as normal
// answers for the caller to judge.
THttpResponse TqvRemoteRestService::Send(THttpMethod method, const QString& path, const QByteArray& body,
                                         bool authorised) {
  const QString base = NormalisedBase();
  if (base.isEmpty()) throw Exception(QStringLiteral("the service address is empty."));
  THttpClient client;
  client.SetConnectTimeout(kQvRemoteConnectTimeoutMs);
  client.SetResponseTimeout(kQvRemoteReadTimeoutMs);
  THttpRequest r;
  r.Method = method;
  r.Url = base + QStringLiteral("/api/remote/v2/") + path;
  r.MaxBodyBytes = kQvServiceMaxAnswerBytes;
  // One Content-Type per request, whether or not a body goes with it.
  r.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
  // A blank token sends no Authorization header, even when the call asks for one.
  if (authorised && !AccessToken.trimmed().isEmpty())
    r.Headers.Set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AccessToken.trimmed());
  if (method != THttpMethod::Get) r.Body = body;
  const THttpResponse answer = client.Execute(r);
  if (answer.IsTransportError()) throw Exception(answer.ErrorMessage);
  return answer;
}

// Anything but a JSON object comes back with Valid false.
TqvRemoteRestService::TEnvelope TqvRemoteRestService::Read(const QByteArray& body) {
  TEnvelope e;
  e.Root = ParseJson(body);
  const JsonObject* o = e.Root ? e.Root->AsObject() : nullptr;
  if (!o) return e;
  e.Valid = true;
  const JsonValue* status = o->Find(QStringLiteral("status"));
  // Only a JSON boolean true counts; the string "true" or the number 1 reads as false.
  e.Status = status && status->Kind() == JsonKind::Boolean && status->AsBoolean();
  e.Message = o->GetString(QStringLiteral("message"));
  // Points into the tree owned by e.Root, so the data may be used only while the envelope lives.
  e.Data = o->Find(QStringLiteral("data"));
  return e;
}

// Missing data and JSON null both give an empty text, the same as an empty string does.
QString TqvRemoteRestService::DataText(const JsonValue* data) {
  if (!data || data->IsNull()) return QString();
  if (data->Kind() == JsonKind::String) return data->AsString();
  // Non-string data as compact JSON, characters kept as they are.
  return WriteJson(*data, JsonStyle::Raw);
}

bool TqvRemoteRestService::Connect() {
  // The old session is dropped first, so a failed Connect leaves no token and DataCall refuses
  // until one succeeds.
  FConnected = false;
  AccessToken.clear();
  try {
    JsonObject o;
    o.AddString(QStringLiteral("serviceName"), ServiceName);
    o.AddString(QStringLiteral("clientSecret"), ClientSecret);
    const THttpResponse a = Send(THttpMethod::Post, QStringLiteral("connect"), WriteJsonUtf8(o, JsonStyle::Escaped), false);
    const TEnvelope e = Read(a.Body);
    if (!e.Valid) {
      FLastResult = QStringLiteral("Connect: invalid response (HTTP ") + Code(a) + QStringLiteral("): ") + QString::fromUtf8(a.Body);
      return false;
    }
    const JsonObject* data = e.Data ? e.Data->AsObject() : nullptr;
    const QString token = data ? data->GetString(QStringLiteral("accessToken")) : QString();
    // Success needs both a true status and a non-blank token; the HTTP code appears only in
    // failure messages.
    if (e.Status && !token.trimmed().isEmpty()) {
      AccessToken = token;
      FConnected = true;
      FLastResult = e.Message.isEmpty() ? QStringLiteral("Connected.") : e.Message;
      return true;
    }
    FLastResult = e.Message.isEmpty() ? QStringLiteral("Connect failed (HTTP ") + Code(a) + QStringLiteral(").") : e.Message;
    return false;
  } catch (const Exception& ex) {
    FLastResult = QStringLiteral("Connect: ") + ex.Message();
    return false;
  }
}

// Exchanges the current token for a new one. A new token alone decides success, whatever the
// envelope's status says.
bool TqvRemoteRestService::RefreshSession() {
  if (AccessToken.trimmed().isEmpty()) {
    FLastResult = QStringLiteral("RefreshSession: call Connect first.");
    return false;
  }
  try {
    const THttpResponse a = Send(THttpMethod::Post, QStringLiteral("session"), QByteArray(), true);
    const TEnvelope e = Read(a.Body);
    QString token;
    if (e.Valid) {
      const JsonObject* data = e.Data ? e.Data->AsObject() : nullptr;
      token = data ? data->GetString(QStringLiteral("accessToken")) : QString();
      // The token may also stand at the top level, beside "data". Valid guarantees that the root
      // is an object here.
      if (token.isEmpty()) token = e.Root->AsObject()->GetString(QStringLiteral("accessToken"));
    }
    if (!token.trimmed().isEmpty()) {
      AccessToken = token;
      FConnected = true;
      FLastResult = e.Message.isEmpty() ? QStringLiteral("Session refreshed.") : e.Message;
      return true;
    }
    // A true status without a token keeps the session marked as connected, yet the method returns
    // false, so DataCall goes on to Connect.
    FConnected = e.Valid && e.Status;
    FLastResult = e.Message.isEmpty() ? QStringLiteral("Session refresh failed (HTTP ") + Code(a) + QStringLiteral(").")
                                      : e.Message;
    return false;
  } catch (const Exception& ex) {
    FLastResult = QStringLiteral("RefreshSession: ") + ex.Message();
    return false;
  }
}

// Makes one attempt and reports the HTTP code through status. A 401 returns before the body is
// read and leaves FLastResult alone, so DataCall can decide what to do.
QString TqvRemoteRestService::DataCallOnce(const QString& path, const QByteArray& body, int& status) {
  const THttpResponse a = Send(THttpMethod::Post, path, body, true);
  status = a.StatusCode;
  if (status == 401) return QString();
  const TEnvelope e = Read(a.Body);
  if (!e.Valid) {
    FLastResult = QStringLiteral("Request invalid response (HTTP ") + Code(a) + QStringLiteral("): ") + QString::fromUtf8(a.Body);
    return QString();
  }
  // Set on success too, so it may be empty then; a failure without a message gets a text with the
  // HTTP code below.
  FLastResult = e.Message;
  if (e.Status) return DataText(e.Data);
  if (e.Message.isEmpty()) FLastResult = QStringLiteral("Request failed (HTTP ") + Code(a) + QStringLiteral(").");
  return QString();
}

// An empty result can mean failure or a success without data; FLastResult helps tell them apart.
QString TqvRemoteRestService::DataCall(const QString& path, const QByteArray& body) {
  if (!FConnected) {
    FLastResult = QStringLiteral("Call Connect first.");
    return QString();
  }
  try {
    int status = 0;
    QString result = DataCallOnce(path, body, status);
    if (status != 401) return result;
    FLastResult.clear();
    // Connect runs only if the refresh fails. Either one stores a new token, which the repeated
    // call picks up through Send.
    if (RefreshSession() || Connect()) {
      result = DataCallOnce(path, body, status);  // once more; a second 401 is not retried
      if (status == 401) FLastResult = QStringLiteral("Unauthorized (401).");
      return status == 401 ? QString() : result;
    }
    if (FLastResult.isEmpty()) FLastResult = QStringLiteral("Unauthorized (401).");
    return QString();
  } catch (const Exception& ex) {
    FLastResult = ex.Message();
    return QString();
  }
}

QString TqvRemoteRestService::Query(const QString& sql) {
  // The text travels as a JSON string value, so the writer takes care of quotes and line breaks in
  // it.
  JsonObject o;
  o.AddString(QStringLiteral("sql"), sql);
  return DataCall(QStringLiteral("query"), WriteJsonUtf8(o, JsonStyle::Escaped));
}

QString TqvRemoteRestService::ExecProc(const QString& name, const QString& data) {
  JsonObject o;
  o.AddString(QStringLiteral("name"), name);
  // The data goes in as a string: JSON passed here arrives as quoted text, not as a nested object.
  o.AddString(QStringLiteral("data"), data);
  return DataCall(QStringLiteral("proc"), WriteJsonUtf8(o, JsonStyle::Escaped));
}

// Needs no session and does not change one. The raw body is returned even when it is no valid
// envelope; only an exception gives an empty text.
QString TqvRemoteRestService::Health() {
  try {
    const THttpResponse a = Send(THttpMethod::Get, QStringLiteral("health"), QByteArray(), false);
    const TEnvelope e = Read(a.Body);
    const QString body = QString::fromUtf8(a.Body);
    if (!e.Valid) {
      FLastResult = QStringLiteral("Health: invalid response (HTTP ") + Code(a) + QStringLiteral(").");
      return body;
    }
    // The service's own message comes first; without one, the status chooses between the two fixed
    // texts.
    FLastResult = !e.Message.isEmpty() ? e.Message : e.Status ? QStringLiteral("OK") : QStringLiteral("Health failed.");
    return body;
  } catch (const Exception& ex) {
    FLastResult = QStringLiteral("Health: ") + ex.Message();
    return QString();
  }
}
