/*
 * Keeps the sign-in between runs as one JSON object. SaveSession seals the token through
 * ProtectSessionToken, builds the whole object in memory and only then replaces the file;
 * LoadSession reverses this through UnprotectSessionToken and calls SaveSession itself when it
 * meets an unsealed token. A token that cannot be unsealed comes back empty, so it counts as no
 * session rather than as an error.
 */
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
#include "platform/os/paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBase64LineLength = 76;
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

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
  // An upper bound for the CR LF pairs: 200 characters make lines of 76, 76 and 48, so 200 + 2 * 2
  // = 204.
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
  // Qt's default decoding skips characters outside the Base64 alphabet, so the CR LF breaks need
  // no removal first.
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
  // Sealing can raise here, before the write below, which leaves a file already on disk as it was.
  obj.AddString(QStringLiteral("accessTokenProtected"), ProtectSessionToken(AToken));
  obj.AddString(QStringLiteral("email"), AEmail);
  obj.AddString(QStringLiteral("displayName"), ADisplayName);
  Paths::WritePrivateFileAtomic(SessionJsonPath(), kUtf8Bom + WriteJsonUtf8(obj, JsonStyle::Escaped));
}

bool LoadSession(QString& AToken, QString& AEmail, QString& ADisplayName)
{
  // Cleared first, so no value of the caller survives an early return.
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
  // The sealed field wins whenever it is present: if it cannot be unsealed, the plain one is not
  // tried.
  if (sealed)
    AToken = UnprotectSessionToken(sealed->AsString());
  else if (plain)
    AToken = plain->AsString();
  AEmail = obj->GetString(QStringLiteral("email"));
  ADisplayName = obj->GetString(QStringLiteral("displayName"));
  // With a blank token the result is false, though the e-mail and display name may be filled.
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
