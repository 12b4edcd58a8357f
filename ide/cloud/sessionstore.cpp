#include "ide/cloud/sessionstore.h"

#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/json/json.h"
#include "platform/os/dataprotect.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBase64LineLength = 76;
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Writes the bytes to a fresh 0600 file beside the target, then moves it over the target.
void WriteSessionFile(const QString& APath, const QByteArray& AData)
{
  const QByteArray target = QFile::encodeName(APath);
  const QByteArray temp = target + ".tmp" + QByteArray::number(static_cast<qint64>(::getpid()));
  ::unlink(temp.constData());
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(APath, QString::fromLocal8Bit(std::strerror(errno))));
  ::fchmod(fd, 0600);
  qsizetype done = 0;
  bool ok = true;
  while (done < AData.size()) {
    const ssize_t n = ::write(fd, AData.constData() + done, static_cast<size_t>(AData.size() - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  const QString reason = ok ? QString() : QString::fromLocal8Bit(std::strerror(errno));
  if (ok && ::fsync(fd) != 0)
    ok = false;
  ::close(fd);
  if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
    const QString why = reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : reason;
    ::unlink(temp.constData());
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(APath, why));
  }
  SyncFolder(QFileInfo(APath).absolutePath());
}

}  // namespace

QString ProtectSessionToken(const QString& AToken)
{
  if (AToken.isEmpty())
    return QString();
  QByteArray sealed;
  if (!DataProtection::Protect(AToken.toUtf8(), sealed))
    throw EQuorvelException(QStringLiteral("Could not protect session token"));
  const QString base64 = QString::fromLatin1(sealed.toBase64());
  QString out;
  out.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
  for (qsizetype i = 0; i < base64.size(); i += kBase64LineLength) {
    if (i > 0)
      out += QStringLiteral("\r\n");
    out += base64.mid(i, kBase64LineLength);
  }
  return out;
}

QString UnprotectSessionToken(const QString& AText)
{
  const QString trimmed = AText.trimmed();
  if (trimmed.isEmpty())
    return QString();
  const QByteArray sealed = QByteArray::fromBase64(trimmed.toLatin1());
  if (sealed.isEmpty())
    return QString();
  QByteArray plain;
  if (!DataProtection::Unprotect(sealed, plain))
    return QString();
  return QString::fromUtf8(plain);
}

void SaveSession(const QString& AToken, const QString& AEmail, const QString& ADisplayName)
{
  if (AToken.trimmed().isEmpty()) {
    ClearStoredSession();
    return;
  }
  EnsureDataDir();
  JsonObject obj;
  obj.AddInteger(QStringLiteral("v"), 2);
  obj.AddString(QStringLiteral("accessTokenProtected"), ProtectSessionToken(AToken));
  obj.AddString(QStringLiteral("email"), AEmail);
  obj.AddString(QStringLiteral("displayName"), ADisplayName);
  WriteSessionFile(SessionJsonPath(), kUtf8Bom + WriteJsonUtf8(obj, JsonStyle::Escaped));
}

bool LoadSession(QString& AToken, QString& AEmail, QString& ADisplayName)
{
  AToken.clear();
  AEmail.clear();
  ADisplayName.clear();
  QFile file(SessionJsonPath());
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return false;
  QByteArray bytes = file.readAll();
  file.close();
  if (bytes.startsWith(kUtf8Bom))
    bytes.remove(0, kUtf8Bom.size());
  const std::unique_ptr<JsonValue> value = ParseJson(bytes);
  const JsonObject* obj = value ? value->AsObject() : nullptr;
  if (!obj)
    return false;
  const JsonValue* plain = obj->Find(QStringLiteral("accessToken"));
  const JsonValue* sealed = obj->Find(QStringLiteral("accessTokenProtected"));
  if (sealed)
    AToken = UnprotectSessionToken(sealed->AsString());
  else if (plain)
    AToken = plain->AsString();
  AEmail = obj->GetString(QStringLiteral("email"));
  ADisplayName = obj->GetString(QStringLiteral("displayName"));
  const bool result = !AToken.trimmed().isEmpty();
  if (result && !sealed && plain) {
    try {
      SaveSession(AToken, AEmail, ADisplayName);
    } catch (const std::exception& e) {
      LogWarn(QStringLiteral("Session re-protect failed: ") + QString::fromUtf8(e.what()));
      // No plain token stays at rest: the file goes; the token still serves this run.
      ClearStoredSession();
    }
  }
  return result;
}

void ClearStoredSession()
{
  const QString path = SessionJsonPath();
  if (!QFileInfo::exists(path))
    return;
  QFile file(path);
  if (!file.remove())
    LogWarn(QStringLiteral("Session clear failed: ") + file.errorString());
}
