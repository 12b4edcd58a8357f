/*
 * Fetches the parameter rows of a cloud project and turns them into a project to build, a single
 * parameter or the user data as JSON text. FetchModule makes the request for rows and
 * ReadParamRows converts the reply; BuildProject and FetchParam then work on those rows.
 * BuildProject chains two such requests and sends the second only once the first has given a main
 * source. User data takes a separate GET request, whose raw failure text stays in
 * GLastUserDataError so that errors about a wrong member, firm or project can be recognised and
 * shown as one access-denied message.
 */
#include "runtime/cloud/project_script_service.h"

#include "platform/json/json.h"
#include "platform/net/urlbuilder.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/cloud_texts.h"

namespace {

// Raw text of the last user data failure: the whole reply object when the server answered but
// refused, otherwise the error text that came from the API client. FetchProjectUserData empties it
// at the start of each request.
QString GLastUserDataError;  // touched on the UI thread only

// A unit row carries its kind in ValueStr. CollectUnits drops rows of a kind not listed here, so a
// new kind has to be added before its units reach a project.
const char* const kAcceptedKinds[] = {"WyxFormDesign", "WyxFormCode", "WyxObject", "WyxLibrary", "WyxClass", "WyxClassCode"};

bool IsAcceptedKind(const QString& kind) {
  for (const char* k : kAcceptedKinds)
    if (kind.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Decides which half of a unit a row fills: this kind gives the design resource, the other
// accepted kinds give source code.
bool IsFormDesign(const QString& kind) { return kind.compare(QLatin1String("WyxFormDesign"), Qt::CaseInsensitive) == 0; }

QString ConnectText() {
  return CloudText("Could not connect to the server. Check your connection.|Sunucuya bağlanılamadı. Bağlantınızı kontrol edin.");
}

QString UserDataFailedText() { return CloudText("Could not load project user data.|Proje kullanıcı bilgisi alınamadı."); }

// Returns an empty string unless the text is a JSON object whose "message" is a string:
// {"message":"No access"} gives "No access", {"message":5} gives nothing. Callers take the empty
// string as the sign to use their own wording.
QString MessageOfJsonText(const QString& text) {
  const std::unique_ptr<JsonValue> v = ParseJson(text);
  const JsonObject* o = v ? v->AsObject() : nullptr;
  if (!o)
    return QString();
  const JsonValue* m = o->Find(QStringLiteral("message"));
  return m && m->IsString() ? m->AsString() : QString();
}

}  // namespace

// Sets *ok on every call, so ok must not be null. It is true when the reply is an object with a
// good status and a data list; only then do the returned rows mean anything, since an empty vector
// alone does not show a failure.
QVector<TParamRow> TProjectScriptService::ReadParamRows(const JsonValue* reply, bool* ok) {
  QVector<TParamRow> rows;
  const TApiEnvelope envelope = ReadApiEnvelope(reply);
  *ok = envelope.IsObject && envelope.Status && envelope.Data;
  if (!*ok)
    return rows;
  for (qsizetype i = 0; i < envelope.Data->Count(); ++i) {
    TParamRow row;
    // An element that is not an object still adds a default-built row, so the rows keep the count
    // and positions of the data list.
    if (const JsonObject* o = envelope.Data->At(i)->AsObject()) {
      row.ParamGuid = JsonValueAsText(o->Find(QStringLiteral("Param_GUID")));
      row.ParamName = JsonValueAsText(o->Find(QStringLiteral("Param_Name")));
      row.ValueStr = JsonValueAsText(o->Find(QStringLiteral("Value_Str")));
      row.ValueText = JsonValueAsText(o->Find(QStringLiteral("Value_Text")));
      row.ValueInteger = int(JsonValueAsInteger(o->Find(QStringLiteral("Value_Integer")), false));
      row.ValueDate = JsonValueAsText(o->Find(QStringLiteral("Value_Date")));
      row.RecDeleted = int(JsonValueAsInteger(o->Find(QStringLiteral("Rec_Deleted")), true));
    }
    rows.append(row);
  }
  return rows;
}

void TProjectScriptService::FetchModule(const QString& firmGuid, const QString& projectGuid, const QString& moduleName,
                                        const QString& clientName, TParamRowsSuccess onSuccess, TProjectParamError onError) {
  auto body = std::make_unique<JsonObject>();
  body->AddString(QStringLiteral("firmGuid"), firmGuid);
  body->AddString(QStringLiteral("projectGuid"), projectGuid);
  body->AddString(QStringLiteral("moduleName"), moduleName);
  // Sent empty even on behalf of FetchParam: the request covers the whole module, and FindParam
  // picks the row afterwards.
  body->AddString(QStringLiteral("paramName"), QString());
  body->AddString(QStringLiteral("client"), clientName);
  // An answered request can still end in onError, when the envelope reports a failure or has no
  // data list. That is why both callbacks hold a copy of onError.
  TApiSuccess ok = [onSuccess, onError, moduleName](const JsonValue* reply) {
    bool good = false;
    const QVector<TParamRow> rows = ReadParamRows(reply, &good);
    if (good) {
      if (onSuccess)
        onSuccess(rows);
      return;
    }
    QString message = ReadApiEnvelope(reply).Message;
    // The bar splits the two languages before the module name is added, so each half ends at the
    // open bracket and the shared ending closes it.
    if (message.isEmpty())
      message = CloudText("Could not load project script parameters (|Proje script parametreleri alınamadı (") + moduleName +
                QStringLiteral(").");
    if (onError)
      onError(message);
  };
  TApiError err = [onError, moduleName](const QString& message, int status) {
    QString text;
    // Status 0 is treated as no connection, and the client's own text is dropped. With any other
    // status, message is searched as a JSON reply for the server's wording before the general text
    // is used.
    if (status == 0) {
      text = ConnectText();
    } else {
      text = MessageOfJsonText(message);
      if (text.isEmpty())
        text = CloudText("An error occurred while loading project script parameters (|Proje script parametreleri alınırken bir hata oluştu (") +
               moduleName + QStringLiteral(").");
    }
    if (onError)
      onError(text);
  };
  TApiClient::PostJson(QStringLiteral("Params/MemberListOfFirmProjectParams"), std::move(body), std::move(ok), std::move(err));
}

// Prefers a live row named MAIN in any letter case, as long as its text is not blank. The text is
// returned untrimmed; an empty result means that no live row has any text.
QString TProjectScriptService::MainSource(const QVector<TParamRow>& rows) {
  for (const TParamRow& r : rows)
    if (r.ParamName.trimmed().compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0 && r.RecDeleted == 0 &&
        !r.ValueText.trimmed().isEmpty())
      return r.ValueText;
  // Falls back to the first live row with text, whatever its name. With rows Helper ("x") and MAIN
  // (blank), the first loop finds nothing and this one returns "x".
  for (const TParamRow& r : rows)
    if (r.RecDeleted == 0 && !r.ValueText.trimmed().isEmpty())
      return r.ValueText;
  return QString();
}

// Gives the design row and the code row of one form the same name, so that CollectUnits can join
// them. With guid "G1", the design row "g1_Form1.dfm" loses its prefix and then its ending and
// becomes "Form1"; a code row that carries its own guid as prefix, or none, comes out as "Form1"
// too.
QString TProjectScriptService::UnitNameFromParam(const TParamRow& row) {
  QString name = row.ParamName.trimmed();
  const QString guid = row.ParamGuid.trimmed();
  if (!guid.isEmpty()) {
    const QString prefix = guid + QLatin1Char('_');
    if (name.startsWith(prefix, Qt::CaseInsensitive))
      name = name.mid(prefix.size());
  }
  // Only design rows lose the ending; a row of another kind keeps ".dfm" as part of its name.
  if (IsFormDesign(row.ValueStr) && name.endsWith(QLatin1String(".dfm"), Qt::CaseInsensitive))
    name.chop(4);
  return name;
}

// Units come out in the order in which their names first appear. A design row and a code row named
// "Form1" fill one unit; if two rows fill the same half, the later one wins. A unit may end up
// with only one half.
QVector<TQvScriptUnit> TProjectScriptService::CollectUnits(const QVector<TParamRow>& rows) {
  QVector<TQvScriptUnit> units;
  for (const TParamRow& r : rows) {
    if (r.RecDeleted != 0 || r.ValueText.trimmed().isEmpty() || !IsAcceptedKind(r.ValueStr))
      continue;
    const QString name = UnitNameFromParam(r);
    if (name.isEmpty())
      continue;
    auto it = std::find_if(units.begin(), units.end(), [&](const TQvScriptUnit& u) { return u.UnitName == name; });
    if (it == units.end()) {
      units.append(TQvScriptUnit{name, QString(), QString()});
      // Appending can move the vector's storage and make the old iterator invalid, so it is taken
      // again from the end.
      it = units.end() - 1;
    }
    if (IsFormDesign(r.ValueStr))
      it->DesignResource = r.ValueText;
    else
      it->SourceCode = r.ValueText;
  }
  return units;
}

void TProjectScriptService::BuildProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                                         TProjectBuildSuccess onSuccess, TProjectParamError onError) {
  const QString client = QString::fromLatin1(kProjectClientName);
  // The lambdas copy what they use, because this function has returned by the time the replies
  // arrive. If either request fails, onError is called and no partial project is handed over.
  FetchModule(firmGuid, projectGuid, QString::fromLatin1(kProjectScriptModule), client,
              [=](const QVector<TParamRow>& mainRows) {
                const QString main = MainSource(mainRows);
                // Stops before the second request, since without a main source there is nothing to
                // build.
                if (main.isEmpty()) {
                  if (onError)
                    onError(CloudText("This project has no MAIN script.|Bu projenin ana scripti (MAIN) bulunamadı."));
                  return;
                }
                FetchModule(firmGuid, projectGuid, QString::fromLatin1(kProjectUnitModule), client,
                            [=](const QVector<TParamRow>& unitRows) {
                              TQvProject project;
                              project.Guid = projectGuid;
                              project.FirmGuid = firmGuid;
                              project.Name = projectName;
                              // Main always comes first and bears this fixed name, even when
                              // MainSource fell back to a row with another name.
                              project.Units.append(TQvScriptUnit{QStringLiteral("Main"), main, QString()});
                              // MAIN is the project's Main: a collected unit of that name would
                              // stand beside it under the same name, so it is left out.
                              for (const TQvScriptUnit& u : CollectUnits(unitRows))
                                if (u.UnitName.compare(QLatin1String("Main"), Qt::CaseInsensitive) != 0)
                                  project.Units.append(u);
                              if (onSuccess)
                                onSuccess(project);
                            },
                            onError);
              },
              onError);
}

// The first live row with the name wins, in any letter case. The row's name is trimmed but
// paramName is compared as given, so a stored "Rate " answers to "rate".
TQvProjectParam TProjectScriptService::FindParam(const QVector<TParamRow>& rows, const QString& paramName) {
  TQvProjectParam result;
  for (const TParamRow& r : rows) {
    if (r.RecDeleted == 0 && r.ParamName.trimmed().compare(paramName, Qt::CaseInsensitive) == 0) {
      result.Found = true;
      result.ValueStr = r.ValueStr;
      result.ValueText = r.ValueText;
      result.ValueInteger = r.ValueInteger;
      result.ValueDate = r.ValueDate;
      break;
    }
  }
  return result;
}

void TProjectScriptService::FetchParam(const QString& firmGuid, const QString& projectGuid, const QString& moduleName,
                                       const QString& paramName, TProjectParamSuccess onSuccess, TProjectParamError onError) {
  FetchModule(firmGuid, projectGuid, moduleName, QString::fromLatin1(kProjectClientName),
              [onSuccess, paramName](const QVector<TParamRow>& rows) {
                // A parameter that does not exist is still a success, with Found left unset by
                // FindParam; onError is kept for requests that failed.
                if (onSuccess)
                  onSuccess(FindParam(rows, paramName));
              },
              std::move(onError));
}

void TProjectScriptService::FetchProjectUserData(const QString& firmGuid, const QString& projectGuid, const QString& dataId,
                                                 TProjectUserDataSuccess onSuccess, TProjectParamError onError) {
  // Must be emptied before the request, because IsIdentityError also looks at this text and would
  // otherwise judge a new failure by an old one.
  GLastUserDataError.clear();
  // The values are encoded so that a character such as & inside an id cannot start a new query
  // parameter.
  const QString path = QStringLiteral("Params/ProjectUserData?firmGuid=") + Url::EncodeQueryValue(firmGuid) +
                       QStringLiteral("&projectGuid=") + Url::EncodeQueryValue(projectGuid) + QStringLiteral("&dataId=") +
                       Url::EncodeQueryValue(dataId);
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const JsonObject* o = reply ? reply->AsObject() : nullptr;
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    // Looked up directly and not through envelope.Data, which serves as a list in ReadParamRows;
    // here the value is passed on as JSON text whatever its shape.
    const JsonValue* data = o ? o->Find(QStringLiteral("data")) : nullptr;
    if (envelope.Status && data) {
      if (onSuccess)
        onSuccess(data->ToJson(JsonStyle::Escaped));
      return;
    }
    // Has to come before the IsIdentityError check below, which reads it. The reason may stand in
    // a field other than the message, and the whole object is searched for it.
    if (o)
      GLastUserDataError = o->ToJson(JsonStyle::Escaped);
    QString message = envelope.Message;
    if (message.isEmpty())
      message = UserDataFailedText();
    if (IsIdentityError(message))
      message = AccessDeniedMessage();
    if (onError)
      onError(message);
  };
  TApiError err = [onError](const QString& message, int status) {
    // Worked out even when there is no onError, because the call also stores the raw error text.
    const QString text = UserDataErrorMessage(message, status);
    if (onError)
      onError(text);
  };
  TApiClient::GetJson(path, std::move(ok), std::move(err));
}

QString TProjectScriptService::AccessDeniedMessage() {
  return CloudText("This project is not available right now. Refresh the list and try again.|Bu projeye şu an erişilemiyor. Listeyi yenileyip tekrar deneyin.");
}

bool TProjectScriptService::IsIdentityError(const QString& message) {
  return IsIdentityErrorText(message) || IsIdentityErrorText(GLastUserDataError);
}

QString TProjectScriptService::LastUserDataErrorRaw() { return GLastUserDataError; }

bool TProjectScriptService::IsIdentityErrorText(const QString& text) {
  // ASCII upper-casing only: a locale's own rules (Turkish dotted i) must not hide "ID".
  QString upper = text;
  // Subtracting 32 turns an ASCII small letter into its capital: i is 105 and becomes 73, which is
  // I. "Member id" is thus found as "MEMBER ID".
  for (QChar& c : upper)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  const auto has = [&](const char* s) { return upper.contains(QLatin1String(s)); };
  // The phrases must be in capitals to match the converted text. "MEMBER ID" is enough by itself,
  // while a firm or project id also needs "INVALID" somewhere, before or after: "Invalid firm id"
  // matches, "Firm id missing" does not.
  return has("MEMBER ID") || has("PROJECT ID IS INVALID") || (has("FIRM ID") && has("INVALID")) ||
         (has("PROJECT ID") && has("INVALID"));
}

// Besides choosing the text to show, it records rawError as the last user data error, and does so
// first so that a lost connection is recorded as well.
QString TProjectScriptService::UserDataErrorMessage(const QString& rawError, int status) {
  GLastUserDataError = rawError;
  if (status == 0)
    return ConnectText();
  QString message = MessageOfJsonText(rawError);
  if (message.trimmed().isEmpty())
    message = rawError;
  // Both texts are searched, since the identity wording may stand in a part of the reply other
  // than its message.
  if (IsIdentityErrorText(message) || IsIdentityErrorText(rawError))
    return AccessDeniedMessage();
  // Plain wording is shown as it came, but text that opens with a brace is raw JSON and unfit for
  // the user. "Bad gateway" passes through; {"code":5} has no message, falls back to the raw text
  // and ends in the general message.
  if (!message.trimmed().isEmpty() && !message.trimmed().startsWith(QLatin1Char('{')))
    return message;
  return UserDataFailedText();
}
