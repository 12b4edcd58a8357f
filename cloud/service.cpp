/*
 * Answers catalogue requests from an SQLite database and files in one data folder. Handle calls
 * Dispatch, which finds the row in the Routes table, parses the JSON body, checks the bearer token
 * and calls the handler with a TCall holding all of this. Handlers and helpers report a refusal by
 * throwing TCloudError, which Handle turns into a reply. FLock is recursive because Dispatch holds
 * it while calling Authenticate, which locks again for its callers outside Dispatch.
 */
#include "cloud/service.h"

#include "cloud/crypto.h"
#include "cloud/files.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace qvcloud {

namespace {
const QString kSessionExpired = QStringLiteral("Session expired. Please sign in again.");

// An exact match wins over one that differs in case: with {"guid":1,"Guid":2}, "Guid" finds 2 and
// "GUID" finds 1, the first in order. A null object, as with an empty or array body, simply has no
// members.
const JsonValue* FindMember(const JsonObject* obj, const QString& name) {
  if (!obj) return nullptr;
  if (const JsonValue* v = obj->Find(name)) return v;
  for (qsizetype i = 0; i < obj->Count(); ++i)
    if (obj->NameAt(i).compare(name, Qt::CaseInsensitive) == 0) return obj->ValueAt(i);
  return nullptr;
}

// Gives scalars a text form so that clients may send 5 or "5" alike. JSON null becomes an empty
// string, and arrays and objects come back as their JSON text.
QString ValueText(const JsonValue* v) {
  if (!v || v->IsNull()) return QString();
  if (v->IsString()) return v->AsString();
  if (v->IsBoolean()) return v->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
  if (v->IsNumber()) return v->ToJson();
  return v->ToJson();
}
}  // namespace

const JsonValue* TCall::Member_(const QString& name) const { return FindMember(Body, name); }

// Only an absent member is an error. An explicit null counts as present and gives an empty string,
// so a handler that needs content must test for that itself.
QString TCall::Str(const QString& name) const {
  const JsonValue* v = Member_(name);
  if (!v) throw TCloudError{400, QStringLiteral("Missing member \"%1\".").arg(name)};
  return ValueText(v);
}

// The default applies to an absent member only; an explicit null gives an empty string, not def.
QString TCall::OptStr(const QString& name, const QString& def) const {
  const JsonValue* v = Member_(name);
  return v ? ValueText(v) : def;
}

// Never throws: null, absent and unparsable values all give def. The string " 42 " gives 42, while
// "4.5" and true fall back to def because their text is not a whole number.
qint64 TCall::Int(const QString& name, qint64 def) const {
  const JsonValue* v = Member_(name);
  if (!v || v->IsNull()) return def;
  if (v->IsNumber()) return v->AsInteger(def);
  bool ok = false;
  const qint64 n = ValueText(v).trimmed().toLongLong(&ok);
  return ok ? n : def;
}

// The first match wins when a name is repeated. An absent item and one with an empty value look
// the same to the caller.
QString TCall::Query(const QString& name) const {
  for (const auto& [n, v] : QueryItems)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return QString();
}

// The steps build on each other: the private folder has to exist before the keys and the database
// are written into it. The path is made absolute so that a later change of working directory does
// not move the data.
TCloudService::TCloudService(const QString& dataDir) : FDataDir(QDir(dataDir).absolutePath()) {
  EnsurePrivateFolder(FDataDir);
  QDir(FDataDir).mkpath(QStringLiteral("projects"));
  QDir(FDataDir).mkpath(QStringLiteral("outbox"));
  FSigner = std::make_unique<TTokenSigner>(LoadOrCreateKey(FDataDir + QStringLiteral("/token.key"), kTokenKeyBytes));
  FStorageKey = LoadOrCreateKey(FDataDir + QStringLiteral("/storage.key"), 32);
  const QString dbPath = FDataDir + QStringLiteral("/cloud.db");
  // SQLite accepts an empty file as a new database. Creating it through WritePrivateFile first
  // means SQLite does not create it with its own default permissions.
  if (!QFile::exists(dbPath)) WritePrivateFile(dbPath, QByteArray());
  FDb.Open(dbPath);
  // SQLite leaves foreign keys off unless each connection turns them on, and the ON DELETE CASCADE
  // clauses of the schema do nothing without this. In WAL mode, synchronous=NORMAL can lose the
  // latest commits on a power cut but does not corrupt the database.
  FDb.Exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;"));
  CreateSchema();
}

TCloudService::~TCloudService() = default;

// Runs at each start and leaves existing tables as they are. A column added to this text therefore
// reaches new databases only; an existing one needs an ALTER TABLE.
void TCloudService::CreateSchema() {
  FDb.Exec(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS members(
  guid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, display_name TEXT NOT NULL,
  pw_salt BLOB, pw_hash BLOB, active INTEGER NOT NULL DEFAULT 0, gen INTEGER NOT NULL DEFAULT 1,
  rec_date INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS codes(
  member_guid TEXT NOT NULL REFERENCES members(guid) ON DELETE CASCADE, kind TEXT NOT NULL,
  code_hash BLOB NOT NULL, expires INTEGER NOT NULL, tries INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(member_guid, kind));
CREATE TABLE IF NOT EXISTS firms(
  guid TEXT PRIMARY KEY, name TEXT NOT NULL, activation_code TEXT NOT NULL DEFAULT '',
  package_type INTEGER NOT NULL DEFAULT 0, rec_date INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS firm_members(
  firm_guid TEXT NOT NULL REFERENCES firms(guid) ON DELETE CASCADE,
  member_guid TEXT NOT NULL REFERENCES members(guid) ON DELETE CASCADE,
  PRIMARY KEY(firm_guid, member_guid));
CREATE INDEX IF NOT EXISTS firm_members_member ON firm_members(member_guid);
CREATE TABLE IF NOT EXISTS projects(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT NOT NULL UNIQUE,
  firm_guid TEXT NOT NULL REFERENCES firms(guid) ON DELETE CASCADE,
  name TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', activation_code TEXT NOT NULL DEFAULT '',
  project_type TEXT NOT NULL DEFAULT 'Quorvel', join_group TEXT NOT NULL DEFAULT '',
  visibility INTEGER NOT NULL DEFAULT 0, traffic_bytes INTEGER NOT NULL DEFAULT 0,
  has_tables INTEGER NOT NULL DEFAULT 0,
  rec_date INTEGER NOT NULL, rec_update INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS projects_firm ON projects(firm_guid);
CREATE TABLE IF NOT EXISTS params(
  rec_id INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT NOT NULL UNIQUE,
  project_guid TEXT NOT NULL REFERENCES projects(guid) ON DELETE CASCADE,
  module_name TEXT NOT NULL, param_name TEXT NOT NULL, value_str TEXT NOT NULL DEFAULT '',
  value_text TEXT NOT NULL DEFAULT '', value_integer INTEGER NOT NULL DEFAULT 0,
  value_date TEXT NOT NULL DEFAULT '', rec_deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS params_project ON params(project_guid);
CREATE TABLE IF NOT EXISTS user_data(
  project_guid TEXT NOT NULL REFERENCES projects(guid) ON DELETE CASCADE, data_id TEXT NOT NULL,
  value TEXT, PRIMARY KEY(project_guid, data_id));
CREATE TABLE IF NOT EXISTS assets(
  rec_id INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT NOT NULL UNIQUE,
  project_guid TEXT NOT NULL REFERENCES projects(guid) ON DELETE CASCADE,
  file_name TEXT NOT NULL, logical_path TEXT NOT NULL, physical_path TEXT NOT NULL DEFAULT '',
  file_type TEXT NOT NULL DEFAULT '', file_size INTEGER NOT NULL DEFAULT 0,
  storage_type INTEGER NOT NULL DEFAULT 0, bytes INTEGER NOT NULL DEFAULT 0,
  access_key TEXT NOT NULL DEFAULT '', rec_date INTEGER NOT NULL, rec_update INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS assets_project ON assets(project_guid);
CREATE TABLE IF NOT EXISTS list_rows(
  rec_id INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT NOT NULL UNIQUE,
  project_guid TEXT NOT NULL REFERENCES projects(guid) ON DELETE CASCADE, list_name TEXT NOT NULL,
  data TEXT NOT NULL, rec_deleted INTEGER NOT NULL DEFAULT 0, rec_date INTEGER NOT NULL,
  rec_update INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS list_rows_project ON list_rows(project_guid, list_name);
CREATE TABLE IF NOT EXISTS notices(
  guid TEXT PRIMARY KEY, project_guid TEXT NOT NULL REFERENCES projects(guid) ON DELETE CASCADE,
  from_member TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, rec_date INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notice_recipients(
  notice_guid TEXT NOT NULL REFERENCES notices(guid) ON DELETE CASCADE, member_guid TEXT NOT NULL,
  PRIMARY KEY(notice_guid, member_guid));
CREATE INDEX IF NOT EXISTS notice_recipients_member ON notice_recipients(member_guid);
CREATE TABLE IF NOT EXISTS device_tokens(
  member_guid TEXT NOT NULL REFERENCES members(guid) ON DELETE CASCADE, device_id TEXT NOT NULL,
  token TEXT NOT NULL, app_type TEXT NOT NULL, rec_date INTEGER NOT NULL,
  PRIMARY KEY(member_guid, device_id));
CREATE TABLE IF NOT EXISTS crash_reports(
  id INTEGER PRIMARY KEY AUTOINCREMENT, firm_guid TEXT NOT NULL, project_guid TEXT NOT NULL,
  member_guid TEXT NOT NULL, body TEXT NOT NULL, rec_date INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS crash_reports_project ON crash_reports(project_guid);
)SQL"));
}

// Seconds since the epoch, moved by the admin offset. Tokens are issued and verified against this
// value, so an offset of 3600 makes existing tokens look an hour older. The offset is atomic and
// needs no lock.
qint64 TCloudService::Now() const { return QDateTime::currentSecsSinceEpoch() + FClockOffset.load(); }

// The first flag lets a request in without a token; the second, where given, makes the handler
// take FLock itself. Dispatch takes the first row that fits both path and method, so a fixed path
// must stand above a pattern that would also match it. Paths match in any letter case, but methods
// must be upper case here.
const std::vector<TCloudService::TRoute>& TCloudService::Routes() {
  static const std::vector<TRoute> routes = {
      {"POST", "auth/login", &TCloudService::Login, true, true},
      {"POST", "auth/memberregister", &TCloudService::MemberRegister, true, true},
      {"POST", "auth/valmemresendactcode", &TCloudService::ResendActCode, true},
      {"POST", "auth/valmemactcode", &TCloudService::ActivateCode, true},
      {"POST", "auth/recoverpassword", &TCloudService::RecoverPassword, true},
      {"POST", "auth/changepassword", &TCloudService::ChangePassword, true, true},
      {"POST", "auth/googlelogin", &TCloudService::ExternalLogin, true},
      {"POST", "auth/applelogin", &TCloudService::ExternalLogin, true},
      {"GET", "auth/getmemberprofile", &TCloudService::MemberProfile, false},
      {"GET", "auth/kontrol", &TCloudService::Kontrol, false},
      {"GET", "auth/sessionkontrol", &TCloudService::SessionKontrol, false},
      {"GET", "firms", &TCloudService::ListFirms, false},
      {"POST", "firms/updatefirm", &TCloudService::UpdateFirm, false},
      {"POST", "projects/getprojectsbyfirm", &TCloudService::ProjectsByFirm, false},
      {"POST", "projects/addnewproject", &TCloudService::AddNewProject, false},
      {"PUT", "projects/updateproject", &TCloudService::UpdateProject, false},
      {"DELETE", "projects/*/*", &TCloudService::DeleteProject, false},
      {"POST", "projects/getprojectlasterror", &TCloudService::ProjectLastError, false},
      {"POST", "projects/projectistable", &TCloudService::ProjectIsTable, false},
      {"POST", "params/listoffirmprojectparams", &TCloudService::ListParams, false},
      {"POST", "params/memberlistoffirmprojectparams", &TCloudService::ListParams, false},
      {"POST", "params/unit", &TCloudService::InsertUnit, false},
      {"PUT", "params/unit", &TCloudService::UpdateUnit, false},
      {"DELETE", "params/unit", &TCloudService::DeleteUnit, false},
      {"GET", "params/projectuserdata", &TCloudService::ProjectUserData, false},
      {"POST", "template/projecttables", &TCloudService::ProjectTables, false},
      {"POST", "template/tableschema", &TCloudService::TableSchema, false},
      {"POST", "template/executequery", &TCloudService::ExecuteQuery, false},
      {"POST", "assets/getassets", &TCloudService::GetAssets, false},
      {"POST", "assets/postasset", &TCloudService::PostAsset, false},
      {"PUT", "assets/putasset", &TCloudService::PutAsset, false},
      {"DELETE", "assets/delasset", &TCloudService::DelAsset, false},
      {"POST", "assets/inspecturl", &TCloudService::InspectUrl, false},
      {"POST", "*/listof", &TCloudService::ListRows, false},
      {"POST", "*/listoff", &TCloudService::ListRows, false},
      {"POST", "*/insertupdate", &TCloudService::SaveRows, false},
      {"POST", "mail/sendnoreplay", &TCloudService::SendNoReplay, false},
      {"POST", "notification/sendtoproject", &TCloudService::SendNotification, false},
      {"POST", "notification/sendtoprojectexcept", &TCloudService::SendNotification, false},
      {"POST", "notification/sendtouser", &TCloudService::SendNotification, false},
      {"POST", "notification/registerdevicetoken", &TCloudService::DeviceToken, false},
      {"POST", "notification/unregisterdevicetoken", &TCloudService::DeviceToken, false},
      {"GET", "notification/getnotifications", &TCloudService::GetNotifications, false},
      {"POST", "diagnostics/crashreport", &TCloudService::CrashReport, false},
  };
  return routes;
}

// Nothing may escape, as an exception leaving a noexcept function ends the process. A TCloudError
// was meant for the client and keeps its status and message; for other exceptions the details go
// to stderr and the client sees a plain 500. Seal is inside the try so that its failures are
// covered as well.
TCloudReply TCloudService::Handle(const TCloudRequest& request) noexcept {
  try {
    TCloudReply reply = Dispatch(request);
    reply.Seal();
    return reply;
  } catch (const TCloudError& e) {
    return ErrorReply(e.Status, e.Message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel-cloud: %s %s failed: %s\n", qPrintable(request.Method),
                 qPrintable(request.Path.left(200)), e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvel-cloud: %s %s failed\n", qPrintable(request.Method),
                 qPrintable(request.Path.left(200)));
  }
  return ErrorReply(500, QStringLiteral("Internal error."));
}

// The order matters: routing and the body checks need no lock, so a malformed request is turned
// away without waiting for others. The lock is then taken once and covers both the token check and
// the handler.
TCloudReply TCloudService::Dispatch(const TCloudRequest& request) {
  // "/services/<segments>"; an empty segment (a doubled or trailing "/") matches nothing.
  QString path = request.Path;
  if (!path.startsWith(u'/')) return ErrorReply(404, QStringLiteral("Not found."));
  // Storage paths skip the route table, the JSON body limit and the bearer check below; Storage
  // receives the raw request and runs under the lock.
  if (path.startsWith(QStringLiteral("/storage/"))) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return Storage(request);
  }
  QStringList parts = path.mid(1).split(u'/');
  // "/services/firms" gives "services" and "firms", the least that can name a route; "/services"
  // alone has one part and ends here. With the prefix removed, the segments line up with the paths
  // of the table.
  if (parts.size() < 2 || parts[0].compare(QStringLiteral("services"), Qt::CaseInsensitive) != 0)
    return ErrorReply(404, QStringLiteral("Not found."));
  parts.removeFirst();
  for (const QString& p : parts)
    if (p.isEmpty()) return ErrorReply(404, QStringLiteral("Not found."));

  const TRoute* route = nullptr;
  bool pathKnown = false;
  // Split once and kept, with the same index as Routes(). Several threads can get here together
  // without the lock, which is fine because C++ initialises a function-local static exactly once.
  static const std::vector<QStringList> routePaths = [] {
    std::vector<QStringList> out;
    for (const TRoute& r : Routes()) out.push_back(QString::fromLatin1(r.Path).split(u'/'));
    return out;
  }();
  for (size_t ri = 0; ri < Routes().size(); ++ri) {
    const TRoute& r = Routes()[ri];
    const QStringList& rp = routePaths[ri];
    if (rp.size() != parts.size()) continue;
    bool match = true;
    for (int i = 0; i < rp.size() && match; ++i)
      match = (rp[i] == u"*" && (rp.size() != 2 || ListName(parts[i]))) ||
              rp[i].compare(parts[i], Qt::CaseInsensitive) == 0;
    if (!match) continue;
    // A fixed path wins over a pattern of the same length ("Params/Unit" over "Projects/*/*").
    pathKnown = true;
    // A match on the path with another method does not end the search, because "params/unit" has a
    // row for each of its methods. If none fits, as with GET, the remembered match turns the
    // answer from 404 into 405.
    if (request.Method == QLatin1String(r.Method)) {
      route = &r;
      break;
    }
  }
  if (!route) {
    return pathKnown ? ErrorReply(405, QStringLiteral("Method not allowed."))
                     : ErrorReply(404, QStringLiteral("Not found."));
  }

  TCall call(request);
  call.Segments = parts;
  call.QueryItems = ParseQuery(request.Query);
  // Checked before parsing, so an oversized body costs no parse.
  if (request.Body.size() > kMaxJsonBodyBytes) return ErrorReply(413, QStringLiteral("Request body too large."));
  // A GET body is ignored, and an empty body is no error: the handler then finds each member
  // absent. Body and BodyArray point into the tree held by call.Json, so they are valid only as
  // long as call is. A bare number or string as the body sets neither.
  if (request.Method != u"GET" && !request.Body.trimmed().isEmpty()) {
    JsonParseError err;
    call.Json = ParseJson(request.Body, &err);
    if (!call.Json) return ErrorReply(400, QStringLiteral("Invalid JSON body."));
    call.Body = call.Json->AsObject();
    call.BodyArray = call.Json->AsArray();
  }

  // Such a handler starts without the lock and with call.Member not filled in, so it has to lock
  // around its own database work and identify the member itself.
  if (route->SelfLocked) return (this->*route->Handler)(call);
  // Held until the handler returns, so the member accepted by Authenticate cannot be changed by
  // another locked request in between. It also means that a slow handler delays all the others.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!route->Anonymous) {
    if (!Authenticate(request.Header("authorization"), call.Member, &call.Claims))
      return ErrorReply(401, kSessionExpired);
  }
  return (this->*route->Handler)(call);
}

// The token must verify and its member must still exist, be active and have the same gen as the
// token. Raising gen in the database thus ends all tokens issued before, without keeping a list of
// them. The output arguments are written only on success.
bool TCloudService::Authenticate(const QByteArray& authorization, TMember& member, TTokenClaims* claimsOut) {
  const QByteArray h = authorization.trimmed();
  // "bearer " is 7 characters, so 8 is the shortest header that can hold a token at all. The
  // scheme is compared without regard to case.
  if (h.size() < 8 || qstrnicmp(h.constData(), "bearer ", 7) != 0) return false;
  TTokenClaims claims;
  // Done before the lock and the query, so a token that fails here costs no database access.
  if (!FSigner->Verify(h.mid(7).trimmed(), Now(), claims)) return false;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TStatement st(FDb.Handle(),
                QStringLiteral("SELECT guid, email, display_name, gen FROM members WHERE guid = ? AND active = 1"));
  st.Bind(1, claims.Sub);
  if (!st.Step() || st.Int(3) != claims.Gen) return false;
  member.Guid = st.Text(0);
  member.Email = st.Text(1);
  member.DisplayName = st.Text(2);
  member.Gen = st.Int(3);
  if (claimsOut) *claimsOut = claims;
  return true;
}

// Asks for no password, so the caller must have settled who may have the token. It carries the
// member's current gen and therefore passes Authenticate until gen changes. An unknown or inactive
// e-mail gives an empty array.
QByteArray TCloudService::IssueTokenFor(const QString& email) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, email, gen FROM members WHERE email = ? AND active = 1"));
  st.Bind(1, email.trimmed());
  if (!st.Step()) return QByteArray();
  return FSigner->Issue(st.Text(0), st.Text(1), st.Int(2), Now());
}

// Handlers should use the returned, normalised GUID in their queries rather than the text the
// client sent. A firm that does not exist and one the member does not belong to get the same 403,
// so the reply does not tell them apart.
QString TCloudService::CheckFirm(const TCall& call, const QString& firmText) {
  const QString firm = NormalizeGuid(firmText);
  const TSqlValue v = FDb.Scalar(QStringLiteral("SELECT 1 FROM firm_members WHERE firm_guid = ? AND member_guid = ?"),
                                 {firm, call.Member.Guid});
  if (v.isNull()) throw TCloudError{403, QStringLiteral("Firm ID is invalid for this member.")};
  return firm;
}

// Membership of the firm is checked first, then that the project belongs to that firm. Without the
// firm_guid condition a member could pair their own firm with a project of another one.
QString TCloudService::CheckProject(const TCall& call, const QString& firmText, const QString& projectText) {
  const QString firm = CheckFirm(call, firmText);
  const QString project = NormalizeGuid(projectText);
  const TSqlValue v =
      FDb.Scalar(QStringLiteral("SELECT 1 FROM projects WHERE guid = ? AND firm_guid = ?"), {project, firm});
  if (v.isNull()) throw TCloudError{403, QStringLiteral("Project ID is invalid.")};
  return project;
}

// Sends nothing: the mail is left as a JSON file in the outbox folder. Its date follows the
// shifted clock of Now, while the file name uses real time.
void TCloudService::WriteMail(const QString& to, const QString& subject, const QString& text) {
  JsonObject mail;
  mail.AddString(QStringLiteral("to"), to);
  mail.AddString(QStringLiteral("subject"), subject);
  mail.AddString(QStringLiteral("text"), text);
  mail.AddString(QStringLiteral("date"), FormatUtc(Now()));
  // Two mails can fall in the same millisecond. The zero-padded counter, such as 00000003, keeps
  // their names in writing order, and being atomic it needs no lock.
  static std::atomic<qint64> counter{0};
  const QString name = QStringLiteral("%1-%2-%3.json")
                           .arg(QDateTime::currentMSecsSinceEpoch())
                           .arg(++counter, 8, 10, QChar(u'0'))
                           .arg(NewGuid());
  WritePrivateFile(FDataDir + QStringLiteral("/outbox/") + name, mail.ToJson(JsonStyle::Pretty).toUtf8());
}

// Needs at least 8 UTF-16 units with an upper-case letter, a lower-case letter and a digit:
// "Passw0rd" passes, "password1" fails for want of an upper-case letter. The tests are
// Unicode-aware, so "Ä" counts as upper case.
bool TCloudService::IsStrongPassword(const QString& password) {
  bool up = false, low = false, dig = false;
  for (QChar c : password) {
    up |= c.isUpper();
    low |= c.isLower();
    dig |= c.isDigit();
  }
  return password.size() > 7 && up && low && dig;
}

// Looks at members only, so a store with other rows but no member still counts as empty.
bool TCloudService::IsEmpty() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FDb.Scalar(QStringLiteral("SELECT count(*) FROM members")).toLongLong() == 0;
}

// Rows go before the rows they refer to, so the order holds up without relying on the cascades. A
// table added to the schema must be added here too. The keys and the outbox files stay, and
// AUTOINCREMENT numbers carry on from where they were.
void TCloudService::Reset() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FDb.Exec(QStringLiteral(
      "DELETE FROM crash_reports; DELETE FROM notice_recipients; DELETE FROM notices; DELETE FROM device_tokens; "
      "DELETE FROM list_rows; DELETE FROM assets; DELETE FROM user_data; DELETE FROM params; "
      "DELETE FROM projects; DELETE FROM firm_members; DELETE FROM firms; DELETE FROM codes; DELETE FROM members;"));
  QDir(FDataDir + QStringLiteral("/projects")).removeRecursively();
  // The constructor creates this folder only once at start, so it has to be put back here for
  // later writes.
  QDir(FDataDir).mkpath(QStringLiteral("projects"));
  // These live in memory and not in the database, so the deletes above do not reach them. Left in
  // place, old entries would carry over to members seeded afterwards.
  FFailures.clear();
  FLockedUntil.clear();
}

}  // namespace qvcloud
