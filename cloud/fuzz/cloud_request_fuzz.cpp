// Fuzz target: bytes -> one request through the dispatcher of a seeded service.
//
// Input: line 1 "METHOD /path?query", line 2 the caller ("0" none, "1" Alice, "2" Bob,
// anything else is sent as the bearer token itself), the rest is the body. The answer must be
// a well-formed envelope with one of the statuses the service gives; 500 means a handler
// failed unexpectedly and is a finding.
#include "cloud/files.h"
#include "cloud/service.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qvcloud;

namespace {
// Two firms with one member each let an input try one member's token on the other firm's data.
// Alice's project has a script, a list row and a table, so requests can reach stored content.
const char* const kSeed = R"({
 "members": [
  {"guid": "A0000000-0000-4000-8000-000000000001", "email": "alice@example.test", "displayName": "Alice", "password": "Alice-Pass1"},
  {"guid": "B0000000-0000-4000-8000-000000000002", "email": "bob@example.test", "displayName": "Bob", "password": "Bob-Pass22"}],
 "firms": [
  {"guid": "F0000000-0000-4000-8000-00000000000A", "name": "A", "members": ["A0000000-0000-4000-8000-000000000001"],
   "projects": [{"guid": "P0000000-0000-4000-8000-0000000000A1", "name": "Shop",
     "params": [{"moduleName": "PROJECT.SCRIPT", "paramName": "MAIN", "valueStr": "WyxCode", "valueText": "x"}],
     "lists": {"Products": [{"Name": "Tea"}]},
     "tables": "CREATE TABLE T (Id INTEGER PRIMARY KEY, V TEXT); INSERT INTO T VALUES (1, 'a');"}]},
  {"guid": "F0000000-0000-4000-8000-00000000000B", "name": "B", "members": ["B0000000-0000-4000-8000-000000000002"],
   "projects": [{"guid": "P0000000-0000-4000-8000-0000000000B1", "name": "Other"}]}]})";

// The seeded service and the two tokens that all inputs share. What one input changes stays for
// the next, so a finding may depend on the inputs before it. Dir is declared before Svc and so
// destroyed after it, when the service no longer uses the folder.
struct TWorld {
  QTemporaryDir Dir;
  std::unique_ptr<TCloudService> Svc;
  QByteArray Alice, Bob;
  TWorld() {
    Svc = std::make_unique<TCloudService>(Dir.path() + QStringLiteral("/data"));
    Svc->SeedFromJson(*ParseJsonObject(QByteArray(kSeed)));
    Alice = Svc->IssueTokenFor(QStringLiteral("alice@example.test"));
    Bob = Svc->IssueTokenFor(QStringLiteral("bob@example.test"));
  }
};

// Built at the first call and kept, because seeding for every input would be slow. The exit
// handler calls World() again, gets the same pointer and deletes it, which removes the temporary
// folder.
TWorld& World() {
  static TWorld* world = [] {
    auto* w = new TWorld;
    std::atexit([] { delete &World(); });
    return w;
  }();
  return *world;
}

// Checks the shape of an answer: exactly status, message and data, in this order.
bool ValidEnvelope(const TCloudReply& r) {
  auto o = ParseJsonObject(r.Body);
  if (!o || o->Count() != 3 || o->NameAt(0) != u"status" || o->NameAt(1) != u"message" || o->NameAt(2) != u"data")
    return false;
  if (!o->ValueAt(0)->IsBoolean() || !o->ValueAt(1)->IsString()) return false;
  const JsonValue* data = o->ValueAt(2);
  const bool ok = o->ValueAt(0)->AsBoolean();
  // A refusal must carry an empty array and an error status, so a false status sent with 200
  // counts as a finding.
  if (!ok) return data->IsArray() && data->AsArray()->Count() == 0 && r.Status >= 400;
  return data->IsArray() || data->IsNull() || data->IsString();  // ProjectUserData gives its value
}
}  // namespace

// Splits the input at its first two newlines. "GET /a?b=1", "1" and "{}" on three lines become
// method GET, path /a, query b=1, Alice's token and the body {}. A missing part gets a default
// instead of ending the run, so short inputs still reach the dispatcher.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWorld& w = World();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const int nl1 = bytes.indexOf('\n');
  // Without a newline there is no caller line, and the input is skipped.
  if (nl1 < 0) return 0;
  const int nl2 = bytes.indexOf('\n', nl1 + 1);
  const QByteArray line = bytes.left(nl1);
  // With a single newline all the rest is the caller and the body stays empty.
  const QByteArray who = nl2 < 0 ? bytes.mid(nl1 + 1) : bytes.mid(nl1 + 1, nl2 - nl1 - 1);
  TCloudRequest q;
  const int sp = line.indexOf(' ');
  q.Method = QString::fromLatin1(sp < 0 ? line : line.left(sp)).toUpper();
  // A first line without a space is all method, and the path becomes "/".
  const QByteArray target = sp < 0 ? QByteArray("/") : line.mid(sp + 1);
  const int qm = target.indexOf('?');
  // The path is decoded here; the query is passed on as it came.
  q.Path = PercentDecode(qm < 0 ? target : target.left(qm), false);
  if (qm >= 0) q.Query = target.mid(qm + 1);
  q.Body = nl2 < 0 ? QByteArray() : bytes.mid(nl2 + 1);
  q.Origin = QStringLiteral("https://127.0.0.1:1");
  // "0" and an empty line send no header, which exercises the answers to callers who aren't signed
  // in.
  if (who == "1") q.SetHeader("Authorization", "Bearer " + w.Alice);
  else if (who == "2") q.SetHeader("Authorization", "Bearer " + w.Bob);
  else if (who != "0" && !who.isEmpty()) q.SetHeader("Authorization", "Bearer " + who);
  const TCloudReply r = w.Svc->Handle(q);
  static const int kAllowed[] = {200, 400, 401, 403, 404, 405, 409, 413, 429};
  bool allowed = false;
  for (int s : kAllowed) allowed |= r.Status == s;
  // A stored file is answered with its own bytes, not an envelope. The exception holds for status
  // 200 alone, so errors under this path are still checked.
  const bool raw = r.Status == 200 && q.Path.startsWith(QStringLiteral("/storage/a/"));
  if (!allowed || (!raw && !ValidEnvelope(r))) {
    std::fprintf(stderr, "bad answer %d to %s %s: %s\n", r.Status, qPrintable(q.Method), qPrintable(q.Path),
                 r.Body.left(300).constData());
    // The abort is what makes the fuzzer record the input as a crash.
    std::abort();
  }
  return 0;
}
