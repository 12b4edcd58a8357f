// qv-ide-cloud: the IDE's cloud API client from the command line.
//
//   qv-ide-cloud [--lang en|tr] [--restore] [--remember] [--batch] STEP [-- STEP]...
//
// A step is `Sub.Operation` and its arguments in the operation's order (Auth.Login USER PASSWORD,
// Firm.List, Project.ListByFirm FIRM, Param.UpdateUnit FIRM PROJECT MODULE NAME KIND GUID TEXT, ...),
// Asset.PostAsset FIRM PROJECT FILE PATH STORAGE TYPE SIZE, Template.ExecuteQuery FIRM PROJECT SQL, ...),
// or Session.Load, Session.Clear. The data folder is QUORVEL_DATA_DIR, the service
// QUORVEL_API_BASE_URL, its CA QUORVEL_CA_BUNDLE.
//
//   --restore   sign in from the remembered session first, as the shell does at start
//   --remember  Auth.Login remembers the session
//   --batch     every step starts in one turn of the UI queue (they then run side by side)
//   --debug-texts  every completed request's debug view (masked) to stderr
//
// `Mask FILE` prints the file's text as the debug view prepares it (JSON string).
//
// Each step prints one line: "NAME ok RESULT" (RESULT: compact JSON, tokens as "***") or
// "NAME error ENDPOINT STATUS MESSAGE | USERMESSAGE"; a reply that ends the session prints
// "unauthorized". Exit 0, 1 when a step failed, 3 for usage.
#include "ide/cloud/apiasset.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/apifirm.h"
#include "ide/cloud/apiparam.h"
#include "ide/cloud/httpdebug.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/sessionstore.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 3;
// Limit for one wait on the queue: a single step normally, all steps together with --batch.
constexpr int kStepTimeoutMs = 120000;
// Also written directly into results in place of a token, so those fields do not depend on the
// text replacement in Masked.
const QString kMask = QStringLiteral("***");

QStringList gIssuedTokens;  // every token seen, masked wherever it would appear

// Empty tokens are kept out because replacing an empty string would put the mask between all
// characters of a line. Duplicates would only repeat the same replacement.
void Remember(const QString& AToken)
{
  if (!AToken.isEmpty() && !gIssuedTokens.contains(AToken))
    gIssuedTokens << AToken;
}

// Picks up the client's current token first, so one that no callback reported is masked too.
// Earlier tokens stay in the list, since a later text may still quote them. With "abc" known, "got
// abc" becomes "got ***".
QString Masked(QString AText)
{
  Remember(QuorvelApiClient().BearerToken());
  for (const QString& t : gIssuedTokens)
    AText.replace(t, kMask);
  return AText;
}

// Flushes after each line, so a program reading through a pipe gets a result as soon as its step
// ends.
void PrintLine(const QString& ALine)
{
  const QByteArray bytes = (Masked(ALine) + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

// One step of the command line and its outcome. Done turns true with the first answer, and a step
// still without it after the waiting counts as timed out. The finish callbacks hold references to
// these objects, so the vector must not grow or move once a step has started.
struct TStep {
  QString Name;
  QStringList Args;
  bool Done = false;
  bool Ok = false;
};

using TFinish = std::function<void(bool ok, const QString& line)>;
using TRunner = std::function<void(const QStringList& args, const TFinish& finish)>;

QString Raw(const JsonValue& AValue) { return WriteJson(AValue, JsonStyle::Raw); }

// Turns an API error into a failed step. AFinish is copied because the event fires after the
// runner has returned. Both messages go in through a single arg call, so a "%4" inside Message
// stays literal instead of being filled with the user message.
TQuorvelApiErrorEvent ErrorTo(const TFinish& AFinish)
{
  return [AFinish](TObject*, const TQuorvelApiError& e) {
    AFinish(false, QStringLiteral("error %1 %2 %3 | %4").arg(e.Endpoint).arg(e.HttpStatus).arg(e.Message, e.UserMessage()));
  };
}

// The JSON is turned into text before this returns, so callers may pass a local object.
void OkTo(const TFinish& AFinish, const JsonValue& AResult) { AFinish(true, QStringLiteral("ok ") + Raw(AResult)); }

// For replies whose only content is a message: "Saved" becomes {"message":"Saved"}.
std::unique_ptr<JsonObject> MessageJson(const QString& AMessage)
{
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("message"), AMessage);
  return o;
}

// The new object stays in AOut, which is why the pointer is not freed here.
void AddFirm(JsonArray& AOut, const TAppFirm& f)
{
  JsonObject* o = AOut.AddObject();
  o->AddString(QStringLiteral("guid"), f.GUID);
  o->AddString(QStringLiteral("name"), f.Name);
  o->AddString(QStringLiteral("activationCode"), f.ActivationCode);
  o->AddString(QStringLiteral("packageType"), f.PackageType);
}

// Shared by the project list and the reply to a new project, so both print a project with the same
// keys.
void AddProject(JsonArray& AOut, const TAppProject& p)
{
  JsonObject* o = AOut.AddObject();
  o->AddString(QStringLiteral("guid"), p.GUID);
  o->AddString(QStringLiteral("firmGuid"), p.FirmGUID);
  o->AddString(QStringLiteral("name"), p.Name);
  o->AddString(QStringLiteral("title"), p.Title);
  o->AddInteger(QStringLiteral("units"), p.Units);
  o->AddInteger(QStringLiteral("members"), p.Members);
  o->AddString(QStringLiteral("recDate"), p.RecDate);
  o->AddBoolean(QStringLiteral("isTable"), p.IsTable);
  o->AddInteger(QStringLiteral("diskBytes"), p.DiskBytes);
}

// Rows are not filtered by RecDeleted; the number is passed on for the reader to judge.
void AddParam(JsonArray& AOut, const TQuorvelParamItem& p)
{
  JsonObject* o = AOut.AddObject();
  o->AddString(QStringLiteral("paramGuid"), p.ParamGuid);
  o->AddString(QStringLiteral("moduleName"), p.ModuleName);
  o->AddString(QStringLiteral("paramName"), p.ParamName);
  o->AddString(QStringLiteral("valueStr"), p.ValueStr);
  o->AddString(QStringLiteral("valueText"), p.ValueText);
  o->AddInteger(QStringLiteral("recDeleted"), p.RecDeleted);
}

void AddAsset(JsonArray& AOut, const TQuorvelProjectAsset& a)
{
  JsonObject* o = AOut.AddObject();
  o->AddString(QStringLiteral("assetGuid"), a.AssetGuid);
  o->AddString(QStringLiteral("fileName"), a.FileName);
  o->AddString(QStringLiteral("logicalPath"), a.LogicalPath);
  o->AddString(QStringLiteral("physicalPath"), a.PhysicalPath);
  o->AddInteger(QStringLiteral("storageType"), a.StorageType);
  o->AddString(QStringLiteral("signedUploadUrl"), a.SignedUploadUrl);
  o->AddString(QStringLiteral("mimeType"), a.MimeType);
  o->AddInteger(QStringLiteral("contentLength"), a.ContentLength);
}

// Builds a one-element array just to reuse AddAsset, then prints the element alone, so a single
// asset appears as an object and not as a list.
TQuorvelAssetSuccessEvent AssetTo(const TFinish& AFinish)
{
  return [AFinish](TObject*, const TQuorvelProjectAsset& a) {
    JsonArray arr;
    AddAsset(arr, a);
    OkTo(AFinish, *arr.At(0));
  };
}

// Column names appear once and cells follow by position, always as strings. Columns id and name
// with one row 7, Ada give {"columns":["id","name"],"rows":[["7","Ada"]]}; a result without rows
// keeps its columns and an empty "rows".
void AddQueryTable(JsonArray& AOut, const TCloudQueryTable& t)
{
  JsonObject* o = AOut.AddObject();
  JsonArray* columns = o->AddArray(QStringLiteral("columns"));
  for (const QString& c : t.Columns)
    columns->AddString(c);
  JsonArray* rows = o->AddArray(QStringLiteral("rows"));
  for (const QStringList& r : t.Rows) {
    JsonArray* row = rows->AddArray();
    for (const QString& cell : r)
      row->AddString(cell);
  }
}

// Serves inserting, updating and deleting a unit, which all answer with the same result type.
TQuorvelParamInsertSuccessEvent UnitTo(const TFinish& AFinish)
{
  return [AFinish](TObject*, const TQuorvelParamInsertResult& r) {
    JsonObject o;
    o.AddString(QStringLiteral("paramGuid"), r.ParamGuid);
    o.AddString(QStringLiteral("message"), r.Message);
    o.AddInteger(QStringLiteral("resultId"), r.ResultId);
    o.AddString(QStringLiteral("description"), r.Description);
    OkTo(AFinish, o);
  };
}

TQuorvelAuthMessageSuccessEvent AuthMessageTo(const TFinish& AFinish)
{
  return [AFinish](TObject*, const TQuorvelAuthMessageResult& r) {
    // Recorded before anything is printed, so the new token is masked even if the message quotes
    // it.
    Remember(r.NewJwtToken);
    JsonObject o;
    o.AddString(QStringLiteral("message"), r.Message);
    // Empty means that no new token came; the mask tells that one did, without showing it.
    o.AddString(QStringLiteral("newJwtToken"), r.NewJwtToken.isEmpty() ? QString() : kMask);
    o.AddBoolean(QStringLiteral("refreshStatus"), r.RefreshStatus);
    OkTo(AFinish, o);
  };
}

// Prints an array even for no rows, so an empty list is "ok []" and not an error.
TQuorvelParamListSuccessEvent ParamsTo(const TFinish& AFinish)
{
  return [AFinish](TObject*, const QList<TQuorvelParamItem>& rows) {
    JsonArray a;
    for (const TQuorvelParamItem& p : rows)
      AddParam(a, p);
    OkTo(AFinish, a);
  };
}

// Set while the options are parsed and read when Auth.Login runs, not when the table is built.
bool gRemember = false;

// Arity is the exact argument count. main checks it before any step runs, so runners index their
// arguments without a test of their own; an entry that reads a[6] needs an arity of at least 7.
struct TOperation {
  int Arity;
  TRunner Run;
};

// Builds the table from step name to runner. Each runner starts one operation and reports through
// finish, either later from a callback or, for the local steps, before it returns. The API runners
// hold a reference to the shared client, so they must not run after it is shut down.
std::map<QString, TOperation> Operations()
{
  TQuorvelApiClient& api = QuorvelApiClient();
  std::map<QString, TOperation> ops;
  ops[QStringLiteral("Auth.Login")] = {2, [&api](const QStringList& a, const TFinish& f) {
    // The callback copies f, because the reply comes when this runner's parameters are gone.
    api.Auth().Login(a[0], a[1], [f](TObject*, const TQuorvelLoginResult& r) {
      Remember(r.JwtToken);
      JsonObject o;
      o.AddString(QStringLiteral("jwtToken"), kMask);
      OkTo(f, o);
    }, ErrorTo(f), gRemember);
  }};
  ops[QStringLiteral("Auth.MemberRegister")] = {4, [&api](const QStringList& a, const TFinish& f) {
    api.Auth().MemberRegister(a[0], a[1], a[2], [f](TObject*, const TQuorvelRegisterResult& r) {
      OkTo(f, *MessageJson(r.Message));
    }, ErrorTo(f), a[3]);
  }};
  ops[QStringLiteral("Auth.GetMemberProfile")] = {0, [&api](const QStringList&, const TFinish& f) {
    api.Auth().GetMemberProfile([f](TObject*, const TQuorvelMemberProfile& p) {
      JsonObject o;
      o.AddString(QStringLiteral("memberGuid"), p.MemberGuid);
      o.AddString(QStringLiteral("displayName"), p.DisplayName);
      o.AddString(QStringLiteral("email"), p.Email);
      OkTo(f, o);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.ValMemResendActCode")] = {1, [&api](const QStringList& a, const TFinish& f) {
    api.Auth().ValMemResendActCode(a[0], AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.ValMemActCode")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Auth().ValMemActCode(a[0], a[1], AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.RecoverPassword")] = {1, [&api](const QStringList& a, const TFinish& f) {
    api.Auth().RecoverPassword(a[0], AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.ChangePassword")] = {4, [&api](const QStringList& a, const TFinish& f) {
    api.Auth().ChangePassword(a[0], a[1], a[2], a[3], AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.Kontrol")] = {0, [&api](const QStringList&, const TFinish& f) {
    api.Auth().Kontrol(AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Auth.SessionKontrol")] = {0, [&api](const QStringList&, const TFinish& f) {
    api.Auth().SessionKontrol(AuthMessageTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Firm.List")] = {0, [&api](const QStringList&, const TFinish& f) {
    api.Firm().List([f](TObject*, const QList<TAppFirm>& firms) {
      JsonArray a;
      for (const TAppFirm& x : firms)
        AddFirm(a, x);
      OkTo(f, a);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Firm.UpdateFirm")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Firm().UpdateFirm(a[0], a[1], [f](TObject*, const TQuorvelFirmMessageResult& r) {
      OkTo(f, *MessageJson(r.Message));
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Project.ListByFirm")] = {1, [&api](const QStringList& a, const TFinish& f) {
    api.Project().ListByFirm(a[0], [f](TObject*, const QList<TAppProject>& projects) {
      JsonArray arr;
      for (const TAppProject& p : projects)
        AddProject(arr, p);
      OkTo(f, arr);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Project.AddNewProject")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Project().AddNewProject(a[0], a[1], [f](TObject*, const TAppProject& p) {
      // One-element array again, so that AddProject can fill the object that is printed.
      JsonArray arr;
      AddProject(arr, p);
      OkTo(f, *arr.At(0));
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Project.UpdateProject")] = {5, [&api](const QStringList& a, const TFinish& f) {
    api.Project().UpdateProject(a[0], a[1], a[2], [f](TObject*, const TQuorvelProjectMessageResult& r) {
      // The last argument goes through toInt, which yields 0 for text that is not a number.
      OkTo(f, *MessageJson(r.Message));
    }, ErrorTo(f), a[3], a[4].toInt());
  }};
  ops[QStringLiteral("Project.DeleteProject")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Project().DeleteProject(a[0], a[1], [f](TObject*, const TQuorvelProjectMessageResult& r) {
      OkTo(f, *MessageJson(r.Message));
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Project.GetProjectLastError")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Project().GetProjectLastError(a[0], a[1], [f](TObject*, const QList<TQuorvelProjectLastError>& items) {
      // Each entry keeps its own date, and a project without errors prints an empty array.
      JsonArray arr;
      for (const TQuorvelProjectLastError& e : items) {
        JsonObject* o = arr.AddObject();
        o->AddString(QStringLiteral("projectError"), e.ProjectError);
        o->AddString(QStringLiteral("projectDateTime"), e.ProjectDateTime);
      }
      OkTo(f, arr);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Param.ListofFirmProjectParams")] = {4, [&api](const QStringList& a, const TFinish& f) {
    api.Param().ListofFirmProjectParams(a[0], a[1], a[2], a[3], ParamsTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Param.ListProjectScripts")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Param().ListProjectScripts(a[0], a[1], ParamsTo(f), ErrorTo(f));
  }};
  // Takes one argument fewer than updating or deleting a unit; UnitTo prints all three results
  // alike.
  ops[QStringLiteral("Param.InsertUnit")] = {6, [&api](const QStringList& a, const TFinish& f) {
    api.Param().InsertUnit(a[0], a[1], a[2], a[3], a[4], a[5], UnitTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Param.UpdateUnit")] = {7, [&api](const QStringList& a, const TFinish& f) {
    api.Param().UpdateUnit(a[0], a[1], a[2], a[3], a[4], a[5], a[6], UnitTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Param.DeleteUnit")] = {7, [&api](const QStringList& a, const TFinish& f) {
    api.Param().DeleteUnit(a[0], a[1], a[2], a[3], a[4], a[5], a[6], UnitTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.GetAssets")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Asset().GetAssets(a[0], a[1], [f](TObject*, const QList<TQuorvelProjectAsset>& assets) {
      JsonArray arr;
      for (const TQuorvelProjectAsset& x : assets)
        AddAsset(arr, x);
      OkTo(f, arr);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.PostAsset")] = {7, [&api](const QStringList& a, const TFinish& f) {
    // The size is read as a 64-bit number: 3000000000 bytes would not fit into a 32-bit int. The
    // storage type is a plain int.
    api.Asset().PostAsset(a[0], a[1], a[2], a[3], a[4].toInt(), a[5], a[6].toLongLong(), AssetTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.PutAsset")] = {8, [&api](const QStringList& a, const TFinish& f) {
    // One argument more than PostAsset, so the numbers sit at index 5 and 7 here instead of 4 and
    // 6.
    api.Asset().PutAsset(a[0], a[1], a[2], a[3], a[4], a[5].toInt(), a[6], a[7].toLongLong(), AssetTo(f), ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.DeleteAsset")] = {3, [&api](const QStringList& a, const TFinish& f) {
    api.Asset().DeleteAsset(a[0], a[1], a[2], [f](TObject*, const QString& m) { OkTo(f, *MessageJson(m)); },
                            ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.InspectUrl")] = {1, [&api](const QStringList& a, const TFinish& f) {
    api.Asset().InspectUrl(a[0], [f](TObject*, const TQuorvelInspectUrlResult& r) {
      JsonObject o;
      o.AddString(QStringLiteral("mimeType"), r.MimeType);
      o.AddInteger(QStringLiteral("contentLength"), r.ContentLength);
      o.AddString(QStringLiteral("fileName"), r.FileName);
      o.AddString(QStringLiteral("message"), r.Message);
      OkTo(f, o);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Asset.PutFileToSignedUrl")] = {3, [&api](const QStringList& a, const TFinish& f) {
    // Success brings no data, and the empty object keeps the line in the usual "ok RESULT" form.
    api.Asset().PutFileToSignedUrl(a[0], a[1], a[2], [f](TObject*) { OkTo(f, JsonObject()); }, ErrorTo(f));
  }};
  ops[QStringLiteral("Template.ProjectIsTable")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Template().ProjectIsTable(a[0], a[1], [f](TObject*, bool t) {
      JsonObject o;
      o.AddBoolean(QStringLiteral("isTable"), t);
      OkTo(f, o);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Template.ProjectTables")] = {2, [&api](const QStringList& a, const TFinish& f) {
    api.Template().ProjectTables(a[0], a[1], [f](TObject*, const QList<TCloudTableInfo>& tables) {
      // Each table carries its fields in a nested array, so one step shows the whole structure
      // without a call per table.
      JsonArray arr;
      for (const TCloudTableInfo& t : tables) {
        JsonObject* o = arr.AddObject();
        o->AddInteger(QStringLiteral("id"), t.Id);
        o->AddString(QStringLiteral("tableName"), t.TableName);
        JsonArray* fields = o->AddArray(QStringLiteral("fields"));
        for (const TCloudTableField& x : t.Fields) {
          JsonObject* fo = fields->AddObject();
          fo->AddString(QStringLiteral("name"), x.Name);
          fo->AddString(QStringLiteral("type"), x.FieldType);
        }
      }
      OkTo(f, arr);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Template.ExecuteQuery")] = {3, [&api](const QStringList& a, const TFinish& f) {
    api.Template().ExecuteQuery(a[0], a[1], a[2], [f](TObject*, const QList<TCloudQueryTable>& sets) {
      // A query can return several result sets, so even a single one is wrapped in an array;
      // Template.TableSchema prints its one table bare.
      JsonArray arr;
      for (const TCloudQueryTable& t : sets)
        AddQueryTable(arr, t);
      OkTo(f, arr);
    }, ErrorTo(f));
  }};
  ops[QStringLiteral("Template.TableSchema")] = {3, [&api](const QStringList& a, const TFinish& f) {
    api.Template().TableSchema(a[0], a[1], a[2], [f](TObject*, const TCloudQueryTable& t) {
      JsonArray arr;
      AddQueryTable(arr, t);
      OkTo(f, *arr.At(0));
    }, ErrorTo(f));
  }};
  // Only reports what is stored: the token is not handed to the client, so later steps are not
  // signed in by this one. Having no session is still "ok", with "loaded" false, and does not
  // change the exit code.
  ops[QStringLiteral("Session.Load")] = {0, [](const QStringList&, const TFinish& f) {
    QString token, email, name;
    const bool loaded = LoadSession(token, email, name);
    // Makes the token known to the mask although this step does not print it.
    Remember(token);
    JsonObject o;
    o.AddBoolean(QStringLiteral("loaded"), loaded);
    o.AddString(QStringLiteral("email"), email);
    o.AddString(QStringLiteral("displayName"), name);
    OkTo(f, o);
  }};
  ops[QStringLiteral("Mask")] = {1, [](const QStringList& a, const TFinish& f) {
    QFile file(a[0]);
    if (!file.open(QIODevice::ReadOnly)) {
      // Status 0 stands where an HTTP status would be, as no request was made. One arg call fills
      // both places marked %1.
      f(false, QStringLiteral("error Mask 0 %1 | %1").arg(file.errorString()));
      return;
    }
    // Uses the token the client holds at this moment, which after --restore is the remembered one.
    // PrintLine then masks the other known tokens as well.
    const QString prepared = PrepareDebugText(QString::fromUtf8(file.readAll()), QuorvelApiClient().BearerToken());
    JsonString text(prepared);
    OkTo(f, text);
  }};
  ops[QStringLiteral("Session.Clear")] = {0, [](const QStringList&, const TFinish& f) {
    // Acts on the stored session; this step makes no call on the client itself.
    ClearStoredSession();
    OkTo(f, JsonObject());
  }};
  return ops;
}

// Returns the exit code, so a caller can report and leave in one statement.
int Usage(const QString& AWhy)
{
  std::fprintf(stderr, "%s\nusage: qv-ide-cloud [--lang en|tr] [--restore] [--remember] [--batch] [--debug-texts] STEP [-- STEP]...\n",
               AWhy.toUtf8().constData());
  return kExitUsage;
}

}  // namespace

// Reads the options, splits the rest into steps and checks them all against the table before the
// first one starts. A mistake in the last step therefore ends the program with the usage code
// before any request is sent.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString lang;
  bool restore = false, batch = false, debugTexts = false;
  // Options end at the first word without a leading "--". A lone "--" is left in place because it
  // separates steps, and anything after a step's name is an argument even if it looks like an
  // option.
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--")) && args.first() != QLatin1String("--")) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("--lang")) {
      if (args.isEmpty())
        return Usage(QStringLiteral("--lang needs en or tr"));
      lang = args.takeFirst();
      if (lang != QLatin1String("en") && lang != QLatin1String("tr"))
        return Usage(QStringLiteral("--lang needs en or tr"));
    } else if (opt == QLatin1String("--restore")) {
      restore = true;
    } else if (opt == QLatin1String("--remember")) {
      gRemember = true;
    } else if (opt == QLatin1String("--batch")) {
      batch = true;
    } else if (opt == QLatin1String("--debug-texts")) {
      debugTexts = true;
    } else {
      return Usage(QStringLiteral("unknown option ") + opt);
    }
  }
  std::vector<TStep> steps;
  TStep current;
  // The first word of a step is its name and the rest are arguments: "Auth.Login u p -- Firm.List"
  // gives Auth.Login with two arguments and Firm.List with none.
  for (const QString& a : args) {
    if (a == QLatin1String("--")) {
      steps.push_back(current);
      current = TStep();
    } else if (current.Name.isEmpty()) {
      current.Name = a;
    } else {
      current.Args << a;
    }
  }
  // The last step has no separator behind it, so it is added here. An empty command line or a
  // trailing "--" adds a step without a name, which the check below rejects.
  steps.push_back(current);
  const std::map<QString, TOperation> ops = Operations();
  for (const TStep& s : steps) {
    auto it = ops.find(s.Name);
    if (s.Name.isEmpty())
      return Usage(QStringLiteral("a step is missing"));
    if (it == ops.end())
      return Usage(QStringLiteral("unknown step ") + s.Name);
    // Too many arguments are refused as well as too few, so a forgotten "--" between two steps is
    // noticed here.
    if (it->second.Arity != s.Args.size())
      return Usage(QStringLiteral("%1 takes %2 argument(s)").arg(s.Name).arg(it->second.Arity));
  }

  if (!lang.isEmpty())
    AppContext().SetLanguage(lang);
  if (debugTexts) {
    SetSettingsDebugHttp(true);
    // Goes to stderr, so stdout keeps only the result lines. The text passes through Masked
    // because it holds whole requests and responses.
    HttpDebug::SetPresenter([](const THttpDebugView& v) {
      const QByteArray bytes =
          Masked(QStringLiteral("== %1\n%2\n-- request\n%3\n-- response\n%4\n").arg(v.Title, v.Meta, v.Request, v.Response))
              .toUtf8();
      std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    });
  }
  TQuorvelApiClient& api = QuorvelApiClient();
  api.SetBaseUrl(ApiBaseUrl());
  // Prints a line of its own without a step name and does not mark anything as failed; that is
  // left to the step's own error event.
  api.SetOnUnauthorized([](TObject*) { PrintLine(QStringLiteral("unauthorized")); });
  if (restore) {
    QString token, email, name;
    // Without a stored session the steps simply run signed out. Otherwise the token goes both to
    // the client, for its requests, and to the application context.
    if (LoadSession(token, email, name)) {
      Remember(token);
      api.SetBearerToken(token);
      AppContext().SetSession(token, QString(), 0, email, name, true);
    }
  }

  bool failed = false;
  // Starts a step without waiting for it. The finish callback refers to the step and to failed, so
  // both must outlive every pending request.
  auto start = [&](TStep& s) {
    const TFinish finish = [&s, &failed](bool ok, const QString& line) {
      // The first outcome counts. A second call, for example from an exception thrown after the
      // runner had already answered, is dropped.
      if (s.Done)
        return;
      s.Done = true;
      s.Ok = ok;
      failed = failed || !ok;
      PrintLine(s.Name + QLatin1Char(' ') + line);
    };
    try {
      ops.at(s.Name).Run(s.Args, finish);
    } catch (const std::exception& e) {
      finish(false, QStringLiteral("error %1 0 %2 | %2").arg(s.Name, QString::fromUtf8(e.what())));
    }
  };
  if (batch) {
    // All requests are started before the queue is pumped, so no callback delivered by the queue
    // runs in between. Result lines then appear in the order of the answers, which may differ from
    // the command line.
    for (TStep& s : steps)
      start(s);
    MainQueue::PumpUntil([&] { return std::all_of(steps.begin(), steps.end(), [](const TStep& s) { return s.Done; }); },
                         kStepTimeoutMs, 10);
  } else {
    // Each step waits for the one before, so Firm.List can use the sign-in of a preceding
    // Auth.Login. A failure or a timeout does not stop the sequence.
    for (TStep& s : steps) {
      start(s);
      MainQueue::PumpUntil([&] { return s.Done; }, kStepTimeoutMs, 10);
    }
  }
  // Checked only after all waiting: a step that ran out of time may still have been answered while
  // a later one was pumping, and then it keeps its real result.
  for (const TStep& s : steps)
    if (!s.Done) {
      PrintLine(s.Name + QStringLiteral(" error - 0 timed out | timed out"));
      failed = true;
    }
  if (debugTexts)
    SetSettingsDebugHttp(false);
  // Comes after the last step, since the runners use the client by reference, and before the wait
  // for the workers.
  ShutdownQuorvelApiClient();
  // Workers still finishing must not outlive the program's static state: they are detached, and
  // one that has handed back its answer still runs its thread's exit (TLS state) for a moment.
  THttpClient::WaitForAsyncIdle(10000);
  // Runs what the workers have left for the main thread while steps and failed still exist, as
  // late finish callbacks refer to both.
  MainQueue::CheckSynchronize();
  return failed ? kExitFailed : kExitOk;
}
