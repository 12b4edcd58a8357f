/*
 * Keeps the session in process globals behind two locks and mirrors it to an ini file when
 * Remember is on. The store lock covers the file and the identity fields that are changed here;
 * the token lock covers the token and the expired-notice flag. Where both are needed, the store
 * lock is taken first. A new token re-arms the notice and is then written out.
 */
#include "runtime/cloud/app_session.h"

#include "platform/os/dataprotect.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"

#include <QFile>

#include <mutex>

QString GSessionToken;
QString GSessionMemberGuid;
QString GSessionEmail;
QString GRunUserGuid;
QString GRunUserName;
bool GSessionRemember = false;
std::function<void()> GSessionExpiredHandler;

namespace {

// Recursive because SetSessionRemember calls ClearSessionFile with the lock held, and a
// LockAppSession caller may call the functions here. The local static also makes it usable during
// static initialisation.
std::recursive_mutex& StoreLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::mutex& TokenLock() {
  static std::mutex lock;
  return lock;
}

// Guarded by the token lock, so that a token and its notice state change together.
bool GExpiredNoticeClaimed = false;

const QString kSection = QStringLiteral("Session");

}  // namespace

QString SessionToken() {
  std::lock_guard<std::mutex> guard(TokenLock());
  return GSessionToken;
}

QString SessionFilePath() { return Paths::Combine(Paths::DocumentsDir(), QStringLiteral("quorvel.session")); }

// Each call needs one UnlockAppSession on the same thread, since the mutex belongs to the thread
// that locked it.
void LockAppSession() { StoreLock().lock(); }
void UnlockAppSession() { StoreLock().unlock(); }

QString ProtectToken(const QString& token) {
  if (token.isEmpty())
    return QString();
  QString sealed = DataProtection::ProtectText(token);
  // An ini value must fit on one line, so line breaks in the sealed text are removed.
  sealed.remove(QLatin1Char('\r'));
  sealed.remove(QLatin1Char('\n'));
  return sealed;
}

void PersistSession() {
  std::lock_guard<std::recursive_mutex> guard(StoreLock());
  if (!GSessionRemember)
    return;
  const QString sealed = ProtectToken(SessionToken());
  // An empty token or a failed seal returns before the file is touched.
  if (sealed.isEmpty())
    return;
  TMemIniFile ini(SessionFilePath());
  ini.WriteString(kSection, QStringLiteral("TokenProtected"), sealed);
  // Removes any unsealed value so that the file keeps just the sealed one.
  ini.DeleteKey(kSection, QStringLiteral("Token"));
  ini.WriteString(kSection, QStringLiteral("Guid"), GSessionMemberGuid);
  ini.WriteString(kSection, QStringLiteral("Email"), GSessionEmail);
  ini.WriteBool(kSection, QStringLiteral("Remember"), true);
  ini.UpdateFile();
}

void SetSessionToken(const QString& token) {
  {
    // This scope must end before PersistSession, which takes the store lock and then this
    // non-recursive lock again through SessionToken(); still holding it would deadlock.
    std::lock_guard<std::mutex> guard(TokenLock());
    GSessionToken = token;
    GExpiredNoticeClaimed = false;
  }
  PersistSession();
}

bool ClaimSessionExpiredNotice() {
  std::lock_guard<std::mutex> guard(TokenLock());
  // Test and set happen under one lock: if two requests get a 401 together, one caller sees true
  // and the other false.
  const bool first = !GExpiredNoticeClaimed;
  GExpiredNoticeClaimed = true;
  return first;
}

// Turning it on writes nothing yet; the next PersistSession does. Turning it off deletes the file
// at once.
void SetSessionRemember(bool value) {
  std::lock_guard<std::recursive_mutex> guard(StoreLock());
  GSessionRemember = value;
  if (!value)
    ClearSessionFile();
}

void SetSessionUser(const QString& userGuid, const QString& displayName) {
  std::lock_guard<std::recursive_mutex> guard(StoreLock());
  GRunUserGuid = userGuid;
  GRunUserName = displayName;
}

void ClearSessionFile() {
  const QString path = SessionFilePath();
  std::lock_guard<std::recursive_mutex> guard(StoreLock());
  QFile file(path);
  if (file.exists() && !file.remove())
    throw EInOutError(QStringLiteral("Cannot delete file \"%1\". %2").arg(path, file.errorString()), 5);
}

// The session file and GSessionRemember stay as they are.
void ClearAppSession() {
  std::lock_guard<std::recursive_mutex> guard(StoreLock());
  {
    std::lock_guard<std::mutex> tokenGuard(TokenLock());
    GSessionToken.clear();
    GExpiredNoticeClaimed = false;
  }
  GSessionMemberGuid.clear();
  GSessionEmail.clear();
  GRunUserGuid.clear();
  GRunUserName.clear();
  GSessionExpiredHandler = nullptr;
}
