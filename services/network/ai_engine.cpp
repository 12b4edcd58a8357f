/*
 * Sends one user message to a chat-completions endpoint and returns the reply text, blocking the
 * caller until the exchange ends. SendAIMessage checks the key and the address, posts what
 * RequestBody builds, and passes the answer to ReadReply. FLastError carries the outcome: it is
 * cleared at the start and filled in on each failure path. Scripts reach the engine through the
 * class registration at the end.
 */
#include "services/network/ai_engine.h"

#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"
#include "services/network/service_settings.h"
#include "services/network/transport.h"

QByteArray TqvOpenAIEngine::RequestBody(const QString& AText) const {
  // The body holds just this one message, so the model sees nothing of earlier calls. Widening the
  // float keeps its rounding: 0.7f is passed on as roughly 0.69999999.
  JsonObject o;
  o.AddString(QStringLiteral("model"), FModel);
  o.AddFloat(QStringLiteral("temperature"), double(FTemperature));
  JsonObject* m = o.AddArray(QStringLiteral("messages"))->AddObject();
  m->AddString(QStringLiteral("role"), QStringLiteral("user"));
  m->AddString(QStringLiteral("content"), AText);
  return WriteJsonUtf8(o, JsonStyle::Escaped);
}

// Returns an empty string on failure, but a reply may be empty too, so callers must look at
// LastError to tell them apart. NewMessageContent changes only on success and otherwise keeps the
// previous reply.
QString TqvOpenAIEngine::SendAIMessage(const QString& AText) {
  FLastError.clear();
  if (FToken.trimmed().isEmpty()) {
    FLastError = QStringLiteral("SetToken ile bir OpenAI API anahtari verilmeden SendAIMessage cagrilamaz.");
    return QString();
  }
  const TQvServiceSettings settings = TQvServiceSettings::Load();
  QString url;
  // A refused address raises, and the message is turned into LastError here. An empty result is a
  // different case: no endpoint is configured.
  try {
    url = QvServiceAddress(settings.AiEndpoint, AllowPlainHttp, QStringLiteral("TqvOpenAIEngine"));
  } catch (const Exception& e) {
    FLastError = e.Message();
    return QString();
  }
  if (url.isEmpty()) {
    FLastError = QStringLiteral("SendAIMessage: the AI endpoint (aiEndpoint) is not configured.");
    return QString();
  }
  THttpClient client;
  client.SetConnectTimeout(kQvAiConnectTimeoutMs);
  client.SetResponseTimeout(kQvAiSilenceTimeoutMs);
  THttpRequest r;
  r.Method = THttpMethod::Post;
  r.Url = url;
  r.Body = RequestBody(AText);
  r.MaxBodyBytes = kQvServiceMaxAnswerBytes;
  r.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  r.Headers.Set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken.trimmed());
  const THttpResponse answer = client.Execute(r);
  // Only failures of the transport stop here. An HTTP error status goes on to ReadReply, which
  // reports the service's own answer.
  if (answer.IsTransportError()) {
    FLastError = QStringLiteral("Istek hatasi: ") + answer.ErrorMessage;
    return QString();
  }
  QString reply;
  if (!ReadReply(answer.Body, reply, FLastError)) return QString();
  NewMessageContent = reply;
  return NewMessageContent;
}

// Writes reply only on success and error only on failure, so the caller can pass FLastError
// directly.
bool TqvOpenAIEngine::ReadReply(const QByteArray& data, QString& reply, QString& error) {
  std::unique_ptr<JsonValue> json = ParseJson(data);
  const JsonObject* o = json ? json->AsObject() : nullptr;
  if (!o) {
    error = QStringLiteral("OpenAI yaniti ayristirilamadi.");
    return false;
  }
  const JsonArray* choices = o->GetArray(QStringLiteral("choices"));
  // Error answers usually have no choices: a body such as {"error":{...}} is put whole into the
  // message, so the service's reason is kept.
  if (!choices || choices->Count() == 0) {
    error = QStringLiteral("OpenAI hatasi: ") + QString::fromUtf8(data);
    return false;
  }
  // Each step passes null on, so a missing entry, message or content ends in the one check below.
  // A content of JSON null fails there too, because its kind is not String.
  const JsonObject* first = choices->At(0) ? choices->At(0)->AsObject() : nullptr;
  const JsonObject* message = first ? first->GetObject(QStringLiteral("message")) : nullptr;
  const JsonValue* content = message ? message->Find(QStringLiteral("content")) : nullptr;
  if (!content || content->Kind() != JsonKind::String) {
    error = QStringLiteral("OpenAI yaniti ayristirilamadi.");
    return false;
  }
  reply = content->AsString();
  return true;
}

// The key has a setter method but no property, so scripts can set it and not read it back.
// LastError has only a getter.
QV_CLASS(TqvOpenAIEngine, TComponent)
  .Factory(ComponentFactory<TqvOpenAIEngine>())
  .Property("Temperature", &TqvOpenAIEngine::Temperature, &TqvOpenAIEngine::SetTemperature).Published()
  .Property("LastError", &TqvOpenAIEngine::LastError).Published()
  .Property("ChatId", &TqvOpenAIEngine::ChatId, &TqvOpenAIEngine::ChatId).Published()
  .Property("NewMessageContent", &TqvOpenAIEngine::NewMessageContent, &TqvOpenAIEngine::NewMessageContent).Published()
  .Property("OnNewMessageEvent", &TqvOpenAIEngine::OnNewMessageEvent, &TqvOpenAIEngine::OnNewMessageEvent).Published()
  .Property("OnOpenAIExceptionEvent", &TqvOpenAIEngine::OnOpenAIExceptionEvent, &TqvOpenAIEngine::OnOpenAIExceptionEvent).Published()
  .Property("OnExceptionEvent", &TqvOpenAIEngine::OnExceptionEvent, &TqvOpenAIEngine::OnExceptionEvent).Published()
  .Property("AllowPlainHttp", &TqvOpenAIEngine::AllowPlainHttp, &TqvOpenAIEngine::AllowPlainHttp).Published().Default(false)
  .Method("SetToken", &TqvOpenAIEngine::SetToken).Params({"AToken"})
  .Method("SetTemperature", &TqvOpenAIEngine::SetTemperature).Params({"AValue"})
  .Method("SetModel", &TqvOpenAIEngine::SetModel).Params({"AValue"})
  .Method("SendAIMessage", &TqvOpenAIEngine::SendAIMessage).Params({"AText"})
QV_END_CLASS
