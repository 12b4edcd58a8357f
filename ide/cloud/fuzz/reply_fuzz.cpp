// Fuzz target: bytes (after a status byte) as the reply of every operation's completion and as
// session.json. Nothing may crash, leak or hang; the token a reply hands out never reaches the log.
#include "ide/cloud/apiasset.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/apifirm.h"
#include "ide/cloud/apiparam.h"
#include "ide/cloud/httpdebug.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/sessionstore.h"
#include "ide/model/appcontext.h"
#include "ide/model/apppaths.h"
#include "platform/json/json.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// The first input byte picks one of these 12 by remainder: byte 13 gives index 1, status 200.
// Adding or removing an entry changes what the existing inputs mean.
const int kStatuses[] = {0, 200, 201, 202, 204, 302, 400, 401, 403, 404, 500, 503};

// Points the data and config directories at a temporary one before any path is asked for, so a run
// works on its own files. Both statics are set up on the first call only; dir comes first because
// the lambda reads it, and it lasts until the process ends.
void Setup()
{
  static QTemporaryDir dir;
  static const bool once = [] {
    qputenv("QUORVEL_DATA_DIR", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("QUORVEL_CONFIG_DIR", (dir.path() + QStringLiteral("/config")).toUtf8());
    return true;
  }();
  (void)once;
}

// Every member of a secret name holds "***".
void CheckMasked(const JsonValue* AValue)
{
  if (!AValue)
    return;
  // Numbers, strings and other plain values match neither branch and end the recursion.
  if (const JsonArray* a = AValue->AsArray())
    for (qsizetype i = 0; i < a->Count(); ++i)
      CheckMasked(a->At(i));
  if (const JsonObject* o = AValue->AsObject())
    for (qsizetype i = 0; i < o->Count(); ++i) {
      // Uses the same name test as MaskSecrets, so a name added to that list is checked here as
      // well. A secret member that held an object or array must also have become the string.
      if (IsSecretMemberName(o->NameAt(i)) && o->ValueAt(i)->AsString() != QStringLiteral("***"))
        std::abort();
      CheckMasked(o->ValueAt(i));
    }
}

// Makes a success callback that ignores its result, for completions where only the parsing is of
// interest.
template <typename... A>
auto Any()
{
  return [](TObject*, const A&...) {};
}

}  // namespace

// Uses one input in three ways: as the reply of each completion, as text for the debug view and as
// the stored session. A broken rule ends in abort, which the fuzzer reports as a crash; the rest
// is left to the parsers and the sanitizers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  // An empty input has no status byte to read, and size - 1 below would wrap around.
  if (size == 0)
    return 0;
  const int status = kStatuses[data[0] % (sizeof(kStatuses) / sizeof(kStatuses[0]))];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString text = QString::fromUtf8(bytes);
  // Null for empty text or text that is not JSON, so the completions also meet replies without a
  // parsed value. j only borrows from json, which lives to the end of the function.
  const std::unique_ptr<JsonValue> json = text.isEmpty() ? nullptr : ParseJson(QStringView(text));
  // Of the statuses in the table only 200 and 201 count as ok; 202 and 204 are passed with ok
  // false.
  const bool ok = status == 200 || status == 201;
  const JsonValue* j = json.get();

  TQuorvelApiClient client;
  // A known starting token lets the log check further down tell a token taken from the reply from
  // this one.
  client.SetBearerToken(QStringLiteral("fuzz-token"));
  // Whatever the reply holds, an error that reaches the user must have a text.
  TQuorvelApiErrorEvent err = [](TObject*, const TQuorvelApiError& e) {
    if (e.UserMessage().isEmpty())
      std::abort();
  };
  TQuorvelApiAuth& auth = client.Auth();
  // The completions are called directly, without a request, and share one client, so state set by
  // one is seen by those after it.
  auth.LoginDone(QStringLiteral("u"), false, Any<TQuorvelLoginResult>(), err, ok, status, text, j);
  auth.RegisterDone(Any<TQuorvelRegisterResult>(), err, ok, status, text, j);
  auth.ProfileDone(Any<TQuorvelMemberProfile>(), err, ok, status, text, j);
  auth.MessageDone(QStringLiteral("Auth/Kontrol"), Any<TQuorvelAuthMessageResult>(), err, ok, status, text, j);
  auth.SessionKontrolDone(Any<TQuorvelAuthMessageResult>(), err, ok, status, text, j);
  client.Firm().ListDone(Any<QList<TAppFirm>>(), err, ok, status, text, j);
  client.Firm().UpdateFirmDone(Any<TQuorvelFirmMessageResult>(), err, ok, status, text, j);
  TQuorvelApiProject& project = client.Project();
  project.ListByFirmDone(QStringLiteral("F"), Any<QList<TAppProject>>(), err, ok, status, text, j);
  project.AddNewProjectDone(QStringLiteral("F"), QStringLiteral("N"), Any<TAppProject>(), err, ok, status, text, j);
  project.MessageDone(QStringLiteral("Projects/UpdateProject"), QStringLiteral("Update failed"),
                      Any<TQuorvelProjectMessageResult>(), err, ok, status, text, j);
  project.LastErrorDone(Any<QList<TQuorvelProjectLastError>>(), err, ok, status, text, j);
  TQuorvelApiParam& param = client.Param();
  // Rows read from any reply must give valid JSON when written back as an array.
  param.ListDone([](TObject*, const QList<TQuorvelParamItem>& rows) {
    const QString array = TQuorvelApiParam::ParamsToJsonArray(rows);
    if (!ParseJson(QStringView(array)))
      std::abort();
  }, err, ok, status, text, j);
  param.UnitDone(true, QString(), QStringLiteral("Unit insert failed"), Any<TQuorvelParamInsertResult>(), err, ok,
                 status, text, j);
  param.UnitDone(false, QStringLiteral("G"), QStringLiteral("Unit update failed"), Any<TQuorvelParamInsertResult>(),
                 err, ok, status, text, j);
  TQuorvelApiAsset& asset = client.Asset();
  asset.GetAssetsDone(Any<QList<TQuorvelProjectAsset>>(), err, ok, status, text, j);
  asset.PostAssetDone(QStringLiteral("f"), QString(), 2, QStringLiteral("t"), 1, Any<TQuorvelProjectAsset>(), err, ok,
                      status, text, j);
  asset.PutAssetDone(QStringLiteral("G"), Any<TQuorvelProjectAsset>(), err, ok, status, text, j);
  asset.InspectUrlDone(Any<TQuorvelInspectUrlResult>(), err, ok, status, text, j);
  // This data is the JSON array handed over by the completion and hides the fuzz bytes of the same
  // name. Each table, the schema included, must have rows exactly as wide as its column list.
  client.Template().TemplateDone(QStringLiteral("Template/TableSchema"), [](const JsonArray* data) {
    const TCloudQueryTable schema = ParseTableSchema(data);
    for (const TCloudQueryTable& t : ParseQueryResults(data) + QList<TCloudQueryTable>{schema})
      for (const QStringList& row : t.Rows)
        if (row.size() != t.Columns.size())
          std::abort();
    ParseProjectTables(data);
    ParseProjectIsTable(data);
  }, err, ok, status, text, j);
  // Runs the two parsers on a top-level array whatever the status, so an array sent with status
  // 500 reaches them too.
  if (j && j->IsArray()) {
    ParseTableSchema(j->AsArray());
    ParseQueryResults(j->AsArray());
  }

  // A token the reply handed out is never written to the log.
  const QString issued = client.BearerToken();
  // Short tokens are left out, as a few characters could turn up in ordinary log text by chance.
  if (issued.size() >= 16 && issued != QStringLiteral("fuzz-token")) {
    QFile log(AppLogPath());
    if (log.open(QIODevice::ReadOnly) && log.readAll().contains(issued.toUtf8()))
      std::abort();
  }

  // The same bytes as a debug text: JSON stays JSON, with no secret value left.
  const QString prepared = PrepareDebugText(text, QString());
  if (json) {
    const std::unique_ptr<JsonValue> back = ParseJson(QStringView(prepared));
    if (!back)
      std::abort();
    CheckMasked(back.get());
  }

  // The same bytes as session.json.
  {
    // Writes the raw bytes, not the decoded text, so invalid UTF-8 reaches the loader. The block
    // closes the file before LoadSession reads it.
    QFile f(SessionJsonPath());
    EnsureDataDir();
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      f.write(bytes);
  }
  QString token, email, name;
  LoadSession(token, email, name);
  // The fuzzer runs many inputs in one process; the stored session and the context are reset so
  // that one input does not affect the next.
  ClearStoredSession();
  ResetAppContextForTesting();
  return 0;
}
