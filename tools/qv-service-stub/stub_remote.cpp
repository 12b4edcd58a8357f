// The remote data service of the stub (api/remote/v2) on a fresh SQLite file: connect with the
// client secret, bearer tokens ("T1", "T2", ... with --fixed-tokens), session refresh, SQL
// queries (no ATTACH, PRAGMA or extensions), a procedure that echoes, health.
#include "tools/qv-service-stub/stub_server.h"

#include "cloud/sqlite.h"
#include "platform/json/json.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <mutex>

namespace qvstub {

namespace {

// One instance serves the whole process and requests may arrive on several threads, so
// RemoteAnswer holds Lock while it uses the rest. There is a single Token: issuing another makes
// the previous one useless. Dir stands before Db because members are destroyed in reverse order,
// so the database goes before its folder is deleted.
struct TRemoteState {
  std::mutex Lock;
  std::unique_ptr<QTemporaryDir> Dir;
  qvcloud::TDatabase Db;
  QString Token;
  int Issued = 0;
};

TRemoteState& State() {
  static TRemoteState s;
  return s;
}

// SQLite asks this while it compiles a statement, so a denied action fails before that statement
// runs.
int Authorise(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// The HTTP status and the ok flag are separate: a refused secret or a failing query travels as
// HTTP 200 with status false. Without data the member is left out, not sent as null.
TStubReply Envelope(int status, bool ok, const QString& message, std::unique_ptr<JsonValue> data = nullptr) {
  JsonObject o;
  o.AddBoolean(QStringLiteral("status"), ok);
  o.AddString(QStringLiteral("message"), message);
  if (data) o.Add(QStringLiteral("data"), std::move(data));
  TStubReply r;
  r.Status = status;
  r.Body = WriteJsonUtf8(o, JsonStyle::Escaped);
  return r;
}

// The counter rises before use, so the first fixed token is T1; it rises for random tokens too.
QString NewToken(TRemoteState& s, bool fixed) {
  ++s.Issued;
  s.Token = fixed ? QStringLiteral("T%1").arg(s.Issued)
                  : QString::number(QRandomGenerator::system()->generate64(), 36) +
                        QString::number(QRandomGenerator::system()->generate64(), 36);
  return s.Token;
}

std::unique_ptr<JsonValue> TokenData(const QString& token) {
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("accessToken"), token);
  return o;
}

// The first query opens the database and later ones reuse it, so a table made by one query is
// there for the next, even after a new connect.
std::unique_ptr<JsonValue> RunSql(TRemoteState& s, const QString& sql) {
  if (!s.Db.IsOpen()) {
    s.Dir = std::make_unique<QTemporaryDir>();
    s.Db.Open(s.Dir->filePath(QStringLiteral("remote.db")));
    // Authorise lets function calls pass, so load_extension() has to be switched off here.
    sqlite3_db_config(s.Db.Handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_set_authorizer(s.Db.Handle(), &Authorise, nullptr);
  }
  qvcloud::TStatement st(s.Db.Handle(), sql);
  auto rows = std::make_unique<JsonArray>();
  while (st.Step()) {
    JsonObject* row = rows->AddObject();
    for (int i = 0; i < st.ColumnCount(); ++i) {
      const QVariant v = st.Column(i);
      // NULL is tested before the type, so it goes out as JSON null; what is neither integer nor
      // double becomes a string.
      if (st.IsNull(i)) row->AddNull(st.ColumnName(i));
      else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) row->AddInteger(st.ColumnName(i), v.toLongLong());
      else if (v.typeId() == QMetaType::Double) row->AddFloat(st.ColumnName(i), v.toDouble());
      else row->AddString(st.ColumnName(i), v.toString());
    }
  }
  return rows;
}

}  // namespace

TStubReply RemoteAnswer(const TStubOptions& options, const TStubRequest& q) {
  const QString base = QStringLiteral("/api/remote/v2/");
  if (!q.Path.startsWith(base)) return Envelope(404, false, QStringLiteral("Not found."));
  const QString op = q.Path.mid(base.size());
  TRemoteState& s = State();
  // Held until the answer is built, so queries run one at a time.
  std::lock_guard<std::mutex> lock(s.Lock);
  if (op == u"health" && q.Method == u"GET") return Envelope(200, true, QString(), std::make_unique<JsonString>(QStringLiteral("up")));
  if (q.Method != u"POST") return Envelope(405, false, QStringLiteral("Method not allowed."));
  std::unique_ptr<JsonObject> body = q.Body.isEmpty() ? std::make_unique<JsonObject>() : ParseJsonObject(q.Body);
  if (!body) return Envelope(400, false, QStringLiteral("Invalid JSON body."));
  if (op == u"connect") {
    // With no key configured every connect is refused, even one that sends an empty secret.
    if (options.Key.isEmpty() || body->GetString(QStringLiteral("clientSecret")) != options.Key)
      return Envelope(200, false, QStringLiteral("Invalid client secret."));
    return Envelope(200, true, QString(), TokenData(NewToken(s, options.FixedTokens)));
  }
  const QByteArray auth = q.Header("authorization");
  if (s.Token.isEmpty() || auth != "Bearer " + s.Token.toUtf8()) return Envelope(401, false, QStringLiteral("Unauthorized."));
  // With fixed tokens, T1 is exchanged for T2 here, and a later request with T1 gets 401.
  if (op == u"session") return Envelope(200, true, QString(), TokenData(NewToken(s, options.FixedTokens)));
  if (op == u"query") {
    try {
      return Envelope(200, true, QString(), RunSql(s, body->GetString(QStringLiteral("sql"))));
    } catch (const std::exception& e) {
      return Envelope(200, false, QString::fromUtf8(e.what()));
    }
  }
  if (op == u"proc") {
    auto data = std::make_unique<JsonObject>();
    data->AddString(QStringLiteral("name"), body->GetString(QStringLiteral("name")));
    data->AddString(QStringLiteral("data"), body->GetString(QStringLiteral("data")));
    return Envelope(200, true, QString(), std::move(data));
  }
  return Envelope(404, false, QStringLiteral("Not found."));
}

}  // namespace qvstub
