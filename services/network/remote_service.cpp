/*
 * Looks up a named remote service in the project's parameters, turns the stored text into
 * connection settings and passes calls on to the REST client held in FRest. RemoteExec needs a
 * successful Connect before it and then routes a command to Query or ExecProc; those two,
 * RefreshSession and Health go to the client without checking the flag here. After a client call,
 * CopyState brings the client's connected flag and message into FRemoteConnected and
 * FRemoteResult, where scripts read the outcome.
 */
#include "services/network/remote_service.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "scriptapi/hooks/runtime_hooks.h"

QString TqvRemoteService::NormaliseAddress(const QString& address) {
  QString a = address.trimmed();
  for (bool changed = true; changed;) {
    changed = false;
    while (a.endsWith(u'/')) {
      a.chop(1);
      changed = true;
    }
    for (const char* end : {"/soap/iqvremoteservice", "/qvrmsrvc.dll", "/api/remote/v2"}) {
      const QLatin1String e(end);
      // Lower case is used just for the comparison; the cut is made in the original text, so what
      // remains keeps its case. The break returns to the outer loop, which strips a slash
      // uncovered by the cut before trying the endings again.
      if (a.toLower().endsWith(e)) {
        a.chop(e.size());
        changed = true;
        break;
      }
    }
  }
  return a;
}

TQvRemoteDefinition TqvRemoteService::ReadDefinition(const QString& valueText) noexcept {
  TQvRemoteDefinition d;
  try {
    const QString text = valueText.trimmed();
    // A bare member list becomes a one-object array: "SingleToken":"x" turns into
    // [{"SingleToken":"x"}]. Empty text and text that already opens with a bracket or brace is
    // just trimmed.
    d.Params = text.isEmpty() || text.startsWith(u'[') || text.startsWith(u'{') ? text
                                                                              : QStringLiteral("[{") + valueText + QStringLiteral("}]");
    std::unique_ptr<JsonValue> json = ParseJson(d.Params);
    const JsonObject* o = nullptr;
    // An array counts by its first element; later ones are ignored. When no object comes out, the
    // early return leaves Parsed false but Params filled, so Connect still publishes the text it
    // found.
    if (json && json->AsArray() && json->AsArray()->Count() > 0) o = json->AsArray()->At(0)->AsObject();
    else if (json) o = json->AsObject();
    if (!o) return d;
    // Gives text whatever the JSON type, so the number 1 and the string "1" both switch a flag on,
    // while true reads as "true" and leaves it off. A missing member and a null both read as
    // empty.
    auto read = [&](const char* key) {
      const JsonValue* v = o->Find(QLatin1String(key));
      if (!v || v->IsNull()) return QString();
      if (v->Kind() == JsonKind::String) return v->AsString();
      return WriteJson(*v, JsonStyle::Raw);
    };
    d.Parsed = true;
    d.SingleToken = read("SingleToken");
    d.UseCryption = read("UseCryption") == u"1";
    d.UseZipCompress = read("UseZipCompress") == u"1";
    d.ServiceAddress = read("ServiceAddress");
    d.ClientSecret = read("ClientSecret");
    if (d.ClientSecret.isEmpty()) d.ClientSecret = read("clientSecret");
  } catch (...) {
    // Parsed was set before the members were read, so a throw in between has to take it back.
    // Nothing may leave this noexcept function, as that would terminate the program.
    d.Parsed = false;
  }
  return d;
}

// An empty client message leaves the previous FRemoteResult standing; a caller that must not show
// an old text clears it first, as Connect does.
void TqvRemoteService::CopyState() {
  FRemoteConnected = FRest.Connected();
  if (!FRest.LastResult().isEmpty()) FRemoteResult = FRest.LastResult();
}

bool TqvRemoteService::Connect() {
  // Reset before the first check, so an early return leaves the component disconnected even if an
  // earlier Connect succeeded.
  FRemoteConnected = false;
  const QString name = RemoteServiceName.trimmed().isEmpty() ? Name() : RemoteServiceName.trimmed();
  if (!GFetchProjectParamHook.Assigned()) {
    FRemoteResult = QStringLiteral(
        "TqvRemoteService: proje parametre servisine erisim yok (OnFetchProjectParam bagli degil - bu ortamda musteri "
        "paneli verisine ulasilamaz).");
    return false;
  }
  try {
    const TQvRemoteParamResult p = GFetchProjectParamHook.Call(TQvRemoteParamResult{}, kQvRemoteServiceModule, name);
    // A lookup that failed with a reason is reported apart from a service that is simply not
    // registered under this name.
    if (!p.Found && !p.ErrorMessage.isEmpty()) {
      FRemoteResult = QStringLiteral("TqvRemoteService: ") + p.ErrorMessage;
      return false;
    }
    if (!p.Found) {
      FRemoteResult = QStringLiteral("TqvRemoteService: \"") + name +
                      QStringLiteral("\" adinda panelde kayitli bir uzak servis bulunamadi.");
      return false;
    }
    const TQvRemoteDefinition d = ReadDefinition(p.ValueText);
    RemoteServiceParams = d.Params;
    RemoteServiceAddr = p.ValueStr;
    RemoteServiceIsRegistered = p.ValueInteger == 1;
    RemoteServiceRegisterDate = p.ValueDate;
    FSingleToken = d.SingleToken;
    if (d.Parsed) {
      RemoteServiceUseCryption = d.UseCryption;
      RemoteServiceUseZipCompress = d.UseZipCompress;
      // The definition's address wins over the parameter's ValueStr. Blank values replace nothing,
      // so a secret given through SetClientSecret stays in use when the definition has none.
      if (!d.ServiceAddress.trimmed().isEmpty()) RemoteServiceAddr = d.ServiceAddress;
      if (!d.ClientSecret.trimmed().isEmpty()) FClientSecret = d.ClientSecret;
    }
  } catch (const Exception& e) {
    FRemoteResult = QStringLiteral("TqvRemoteService.Connect: parametre okuma hatasi: ") + e.Message();
    return false;
  }
  // The fallback has to run before the secret check below, which then fails just when both the
  // secret and the token are blank.
  if (FClientSecret.trimmed().isEmpty()) FClientSecret = FSingleToken;
  // Normalising before the emptiness test means an address such as " / " is reported as empty
  // instead of reaching the client.
  RemoteServiceAddr = NormaliseAddress(RemoteServiceAddr);
  if (RemoteServiceName.trimmed().isEmpty()) RemoteServiceName = name;
  if (RemoteServiceAddr.isEmpty()) {
    FRemoteResult = QStringLiteral("TqvRemoteService: ServiceAddress / Value_Str bos.");
    return false;
  }
  if (FClientSecret.trimmed().isEmpty()) {
    FRemoteResult = QStringLiteral("TqvRemoteService: ClientSecret (veya SingleToken) panel JSON'unda yok.");
    return false;
  }
  FRest.BaseUrl = RemoteServiceAddr;
  FRest.ServiceName = RemoteServiceName;
  FRest.ClientSecret = FClientSecret;
  const bool ok = FRest.Connect();
  // Drops the text of an earlier attempt, since CopyState would keep it when the client has no
  // message. The success text is then added only if the client said nothing.
  FRemoteResult.clear();
  CopyState();
  if (ok && FRemoteResult.isEmpty()) FRemoteResult = QStringLiteral("TqvRemoteService: baglanti basarili.");
  return ok;
}

QString TqvRemoteService::Query(const QString& ASql) {
  const QString r = FRest.Query(ASql);
  CopyState();
  return r;
}

QString TqvRemoteService::ExecProc(const QString& AName, const QString& AData) {
  const QString r = FRest.ExecProc(AName, AData);
  CopyState();
  return r;
}

bool TqvRemoteService::RefreshSession() {
  const bool r = FRest.RefreshSession();
  CopyState();
  return r;
}

QString TqvRemoteService::Health() {
  const QString r = FRest.Health();
  CopyState();
  return r;
}

QString TqvRemoteService::RemoteExec(const QString& qvCommand, const QString& qvData) {
  if (!FRemoteConnected) {
    FRemoteResult = QStringLiteral("TqvRemoteService.RemoteExec: once Connect cagirin.");
    return QString();
  }
  const QString trimmed = qvCommand.trimmed();
  QString type, command;
  bool isCommand = false;
  // A cheap text test spares ordinary SQL the JSON parse.
  if (trimmed.toLower().contains(QStringLiteral("\"commandtype\""))) {
    const QString text = trimmed.startsWith(u'{') || trimmed.startsWith(u'[') ? trimmed : u'{' + trimmed + u'}';
    std::unique_ptr<JsonValue> json = ParseJson(text);
    const JsonObject* o = nullptr;
    if (json && json->AsArray() && json->AsArray()->Count() > 0) o = json->AsArray()->At(0)->AsObject();
    else if (json) o = json->AsObject();
    const JsonValue* t = o ? o->Find(QStringLiteral("commandtype")) : nullptr;
    // Text that mentions the marker without being a command object, such as SQL with a quoted
    // "commandtype" column, fails here and goes to Query unchanged.
    if (t && t->Kind() == JsonKind::String) {
      isCommand = true;
      type = t->AsString();
      command = o->GetString(QStringLiteral("command"));
    }
  }
  if (!isCommand) return Query(qvCommand);
  if (type.compare(QStringLiteral("COMPILE"), Qt::CaseInsensitive) == 0) {
    FRemoteResult = QStringLiteral("TqvRemoteService.RemoteExec: COMPILE REST kapisinda desteklenmiyor.");
    return QString();
  }
  // PROC passes qvData on as the procedure's data; GET ignores it and runs the command text as a
  // query.
  if (type.compare(QStringLiteral("PROC"), Qt::CaseInsensitive) == 0) return ExecProc(command, qvData);
  if (type.compare(QStringLiteral("GET"), Qt::CaseInsensitive) == 0) return Query(command);
  FRemoteResult = QStringLiteral("TqvRemoteService.RemoteExec: bilinmeyen commandtype \"") + type + QStringLiteral("\".");
  return QString();
}

// The secret and token getters return a mask, so a stored copy would hold "********" and loading
// it would overwrite the real value; Stored(false) goes with that. RemoteConnected and
// RemoteResult have no setter because CopyState and the methods above maintain them.
QV_CLASS(TqvRemoteService, TComponent)
  .Factory(ComponentFactory<TqvRemoteService>())
  .Property("RemoteServiceName", &TqvRemoteService::RemoteServiceName, &TqvRemoteService::RemoteServiceName).Published()
  .Property("RemoteServiceAddr", &TqvRemoteService::RemoteServiceAddr, &TqvRemoteService::RemoteServiceAddr).Published()
  .Property("RemoteConnected", &TqvRemoteService::RemoteConnected).Published()
  .Property("RemoteResult", &TqvRemoteService::RemoteResult).Published()
  .Property("RemoteServiceParams", &TqvRemoteService::RemoteServiceParams, &TqvRemoteService::RemoteServiceParams).Published()
  .Property("RemoteServiceIsRegistered", &TqvRemoteService::RemoteServiceIsRegistered, &TqvRemoteService::RemoteServiceIsRegistered).Published()
  .Property("RemoteServiceRegisterDate", &TqvRemoteService::RemoteServiceRegisterDate, &TqvRemoteService::RemoteServiceRegisterDate).Published()
  .Property("RemoteServiceSingleToken", &TqvRemoteService::RemoteServiceSingleToken, &TqvRemoteService::SetRemoteServiceSingleToken).Published().Stored(false)
  .Property("RemoteServiceActiveToken", &TqvRemoteService::RemoteServiceActiveToken).Published().Stored(false)
  .Property("RemoteServiceUseCryption", &TqvRemoteService::RemoteServiceUseCryption, &TqvRemoteService::RemoteServiceUseCryption).Published()
  .Property("RemoteServiceUseZipCompress", &TqvRemoteService::RemoteServiceUseZipCompress, &TqvRemoteService::RemoteServiceUseZipCompress).Published()
  .Property("ClientSecret", &TqvRemoteService::ClientSecret, &TqvRemoteService::SetClientSecret).Published().Stored(false)
  .Property("AllowPlainHttp", &TqvRemoteService::AllowPlainHttp, &TqvRemoteService::SetAllowPlainHttp).Published().Default(false)
  .Method("Connect", &TqvRemoteService::Connect)
  .Method("RemoteExec", &TqvRemoteService::RemoteExec).Params({"qvCommand", "qvData"})
  .Method("Query", &TqvRemoteService::Query).Params({"ASql"})
  .Method("ExecProc", &TqvRemoteService::ExecProc).Params({"AName", "AData"})
  .Method("RefreshSession", &TqvRemoteService::RefreshSession)
  .Method("Health", &TqvRemoteService::Health)
QV_END_CLASS
