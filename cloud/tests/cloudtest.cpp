/*
 * Runs the cloud service inside the test process, with no sockets, on a private copy of a seeded
 * store. The first SetUp builds a template folder, and each SetUp copies it and opens a service on
 * the copy, so tests do not see one another's writes. Call builds a request, hands it straight to
 * the service and checks that the answer is JSON. LoginToken goes through Call, while LastMailText
 * reads the outbox folder on disk.
 */
#include "cloudtest.h"

#include "cloud/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace qvcloud::test {

namespace {
// The seeded store, made once per process (password hashing is slow on purpose).
QString TemplateDir() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TCloudService svc(dir.path() + QStringLiteral("/data"));
    QByteArray text;
    ReadWholeFile(QStringLiteral(QV_TEST_DATA_DIR "/seed.json"), text);
    auto seed = ParseJsonObject(text);
    svc.SeedFromJson(*seed);
  }
  return dir.path() + QStringLiteral("/data");
}

void CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  // The service refuses a data folder that its group can read, so the copy is closed to all but
  // the owner before it is used.
  QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    // The rest of the path keeps its leading slash: from "/t/data", the file
    // "/t/data/outbox/1.json" becomes to + "/outbox/1.json".
    const QString dst = to + src.mid(from.size());
    if (it.fileInfo().isDir())
      QDir().mkpath(dst);
    else
      QFile::copy(src, dst);
  }
}
}  // namespace

const JsonObject* TAnswer::First() const {
  const JsonArray* d = Data();
  return d && d->Count() > 0 ? d->At(0)->AsObject() : nullptr;
}

void CloudTest::SetUp() {
  const QString from = TemplateDir();
  Dir = std::make_unique<QTemporaryDir>();
  CopyTree(from, Dir->path() + QStringLiteral("/data"));
  Svc = std::make_unique<TCloudService>(Dir->path() + QStringLiteral("/data"));
}

void CloudTest::TearDown() {
  // The service goes first, because it works on files inside the folder that the next line
  // deletes.
  Svc.reset();
  Dir.reset();
}

TAnswer CloudTest::Call(const QString& method, const QString& path, const QByteArray& body, const QByteArray& token,
                        const QByteArray& query) {
  TCloudRequest q;
  q.Method = method;
  q.Path = path.startsWith(u'/') ? path : QStringLiteral("/services/") + path;
  q.Query = query;
  q.Body = body;
  q.Origin = QStringLiteral("https://127.0.0.1:1");
  if (!token.isEmpty()) q.SetHeader("Authorization", "Bearer " + token);
  TCloudReply r = Svc->Handle(q);
  TAnswer a;
  a.Status = r.Status;
  a.Body = r.Body;
  a.Json = ParseJsonObject(r.Body);
  EXPECT_EQ(r.ContentType, QByteArray("application/json; charset=utf-8"));
  EXPECT_TRUE(a.Json) << r.Body.constData();
  return a;
}

QByteArray CloudTest::LoginToken(const QString& email, const QString& password) {
  JsonObject o;
  o.AddString(QStringLiteral("user"), email);
  o.AddString(QStringLiteral("password"), password);
  TAnswer a = Post(QStringLiteral("Auth/Login"), o.ToJson().toUtf8());
  // A refused login gives an empty token, and Call sends no Authorization header for one.
  return a.First() ? a.First()->GetString(QStringLiteral("jwtToken")).toLatin1() : QByteArray();
}

QString CloudTest::LastMailText() {
  QDir outbox(Svc->DataDir() + QStringLiteral("/outbox"));
  // Sorted by name, so the last file is the newest only as long as outbox names sort in the order
  // of sending.
  const QStringList files = outbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) return QString();
  QByteArray text;
  ReadWholeFile(outbox.filePath(files.last()), text);
  auto o = ParseJsonObject(text);
  return o ? o->GetString(QStringLiteral("text")) : QString();
}

QByteArray Body(std::initializer_list<std::pair<const char*, QString>> members) {
  JsonObject o;
  for (const auto& [n, v] : members) o.AddString(QString::fromLatin1(n), v);
  return o.ToJson().toUtf8();
}

}  // namespace qvcloud::test
