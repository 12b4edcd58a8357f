/*
 * Gives the cloud tests a temporary root folder and one shared local cloud. The static initializer
 * writes the folder variables into the environment, and the path helpers build their results from
 * the same root. The root and the cloud are function-local statics, made on first use and kept
 * until the process ends.
 */
#include "runtime/cloud/tests/test_env.h"

#include "platform/os/mainqueue.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <cstdlib>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace rtcloudtest {

namespace {

// Being local to the function, the folder exists as soon as the static initializer below asks for
// it; QTemporaryDir removes it at exit.
QTemporaryDir& Root() {
  static QTemporaryDir dir;
  return dir;
}

// Runs before any test: points the documents and configuration folders into the temporary root.
// A child started by a test with QV_KEEP_FOLDERS keeps the folders of its parent.
const bool kFoldersSet = [] {
  if (qEnvironmentVariableIsSet("QV_KEEP_FOLDERS"))
    return true;
  qputenv("QUORVEL_DOCUMENTS_DIR", (Root().path() + QStringLiteral("/documents")).toUtf8());
  qputenv("QUORVEL_CONFIG_DIR", (Root().path() + QStringLiteral("/config")).toUtf8());
  qputenv("QUORVEL_DATA_DIR", (Root().path() + QStringLiteral("/data")).toUtf8());
  qputenv("QUORVEL_CRASH_UPLOAD", "1");
  return true;
}();

}  // namespace

QString TestRootDir() { return Root().path(); }
QString DocumentsDir() { return Root().path() + QStringLiteral("/documents"); }

qvcloud::TLocalCloud* Cloud() {
  // The lambda runs once, so a failed start is remembered as well: later calls return nullptr
  // without another try.
  static std::unique_ptr<qvcloud::TLocalCloud> cloud = [] {
    auto c = std::make_unique<qvcloud::TLocalCloud>();
    if (!c->Start(QStringLiteral(QV_TEST_DATA_DIR "/seed.json"))) {
      fprintf(stderr, "local cloud did not start: %s\n", qPrintable(c->Error()));
      c.reset();
    }
    return c;
  }();
  return cloud.get();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  return MainQueue::PumpUntil(done, timeoutMs, 10);
}

std::vector<const JsonObject*> RequestsTo(const JsonObject& log, const QString& pathSuffix) {
  std::vector<const JsonObject*> out;
  const JsonArray* items = log.GetArray(QStringLiteral("requests"));
  // A log without a "requests" array gives an empty result. The pointers handed back belong to the
  // log, so it has to outlive them.
  for (qsizetype i = 0; items && i < items->Count(); ++i) {
    const JsonObject* r = items->At(i)->AsObject();
    if (r && r->GetString(QStringLiteral("path")).endsWith(pathSuffix, Qt::CaseInsensitive))
      out.push_back(r);
  }
  return out;
}

QString MaskedBearer(const QString& token) {
  // Keeps the first 16 of the 64 hex digits of the hash.
  return QStringLiteral("Bearer sha256:") +
         QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace rtcloudtest
