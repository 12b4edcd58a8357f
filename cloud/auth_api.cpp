// Sign-in, registration, activation and password codes, profile and session checks.
#include "cloud/crypto.h"
#include "cloud/service.h"

namespace qvcloud {

namespace {
// Shared between handlers so that different causes read alike: an unknown address and a wrong
// password both give kBadLogin, and kCodeSent is returned whether or not a code was made.
const QString kBadLogin = QStringLiteral("E-mail or password is incorrect.");
const QString kNotActive = QStringLiteral("Account is not activated.");
const QString kBadCode = QStringLiteral("The code is invalid or has expired.");
const QString kCodeSent = QStringLiteral("If the account exists, a code has been sent.");
const QString kWeak = QStringLiteral("At least 8 characters, with uppercase, lowercase, and a number.");
// The two kinds are stored in the codes table, so a code made for one purpose cannot be found when
// checking the other.
const QString kActivation = QStringLiteral("activation");
const QString kRecovery = QStringLiteral("recovery");

// A fixed salt and hash that a sign-in for an unknown e-mail is checked against, so that both
// cases take the same time.
const QByteArray& DummySalt() {
  // Made on the first call and kept for the life of the process; C++ guarantees that concurrent
  // first calls initialize it once.
  static const QByteArray s = RandomBytes(kSaltBytes);
  return s;
}
}  // namespace

// Removes a lock that has run out as it looks it up, so no separate cleanup is needed. The key is
// trimmed and lowered exactly as in NoteLoginFailure; otherwise a different spelling of the
// address would miss the lock.
bool TCloudService::IsLocked(const QString& email) {
  const QString key = email.trimmed().toLower();
  auto it = FLockedUntil.find(key);
  if (it == FLockedUntil.end()) return false;
  if (Now() < it.value()) return true;
  FLockedUntil.erase(it);
  return false;
}

void TCloudService::NoteLoginFailure(const QString& email) {
  const QString key = email.trimmed().toLower();
  const qint64 now = Now();
  // A sliding window: each failure adds its time, and times that are kLockWindowSeconds old or
  // older fall off the front. Appending in order keeps the oldest first.
  std::deque<qint64>& times = FFailures[key];
  times.push_back(now);
  while (!times.empty() && times.front() <= now - kLockWindowSeconds) times.pop_front();
  if (int(times.size()) >= kLockFailures) {
    FLockedUntil[key] = now + kLockSeconds;
    // The count starts over, so one more failure after the lock ends does not lock the address at
    // once.
    times.clear();
  }
  // Bounded memory under a flood of invented addresses.
  if (FFailures.size() > 100000) FFailures.clear();
}

// Stores only a keyed hash; the plain code leaves in the mail. The member's guid is the HMAC key,
// so equal digits give different hashes for different members, and CheckCode must compute it the
// same way. A new code starts with 0 tries.
void TCloudService::StartCode(const QString& memberGuid, const QString& email, const QString& kind) {
  const QString code = RandomDigits(kCodeDigits);
  FDb.Run(QStringLiteral("INSERT OR REPLACE INTO codes(member_guid, kind, code_hash, expires, tries) "
                         "VALUES(?, ?, ?, ?, 0)"),
          {memberGuid, kind, HmacSha256(memberGuid.toUtf8(), code.toUtf8()), Now() + kCodeLifeSeconds});
  if (kind == kActivation)
    WriteMail(email, QStringLiteral("Your Quorvel activation code"),
              QStringLiteral("Your activation code is %1. It is valid for 15 minutes.").arg(code));
  else
    WriteMail(email, QStringLiteral("Your Quorvel password code"),
              QStringLiteral("Your password reset code is %1. It is valid for 15 minutes.").arg(code));
}

// A code works once: success deletes it. A wrong guess leaves it in place with one more try
// counted.
bool TCloudService::CheckCode(const QString& memberGuid, const QString& kind, const QString& code) {
  TStatement st(FDb.Handle(),
                QStringLiteral("SELECT code_hash, expires, tries FROM codes WHERE member_guid = ? AND kind = ?"));
  st.Bind(1, memberGuid).Bind(2, kind);
  if (!st.Step()) return false;
  const QByteArray hash = st.Blob(0);
  const qint64 expires = st.Int(1), tries = st.Int(2);
  // If kCodeTries were 5, the fifth wrong guess would bring tries to 5, and the next call would
  // delete the row and fail even with the right code. The caller then has to request a new one.
  if (Now() >= expires || tries >= kCodeTries) {
    FDb.Run(QStringLiteral("DELETE FROM codes WHERE member_guid = ? AND kind = ?"), {memberGuid, kind});
    return false;
  }
  if (!ConstantTimeEquals(hash, HmacSha256(memberGuid.toUtf8(), code.trimmed().toUtf8()))) {
    FDb.Run(QStringLiteral("UPDATE codes SET tries = tries + 1 WHERE member_guid = ? AND kind = ?"),
            {memberGuid, kind});
    return false;
  }
  FDb.Run(QStringLiteral("DELETE FROM codes WHERE member_guid = ? AND kind = ?"), {memberGuid, kind});
  return true;
}

TCloudReply TCloudService::Login(TCall& call) {
  const QString email = call.Str(QStringLiteral("user")).trimmed();
  const QString password = call.Str(QStringLiteral("password"));
  // Held for the lookup and the bookkeeping but given up during hashing, which is slow by design,
  // so one sign-in does not hold up the others. This is why a unique_lock is used.
  std::unique_lock<std::recursive_mutex> lock(FLock);
  if (IsLocked(email))
    return ErrorReply(429, QStringLiteral("Too many failed sign-ins. Please try again in a few minutes."));
  QString guid, storedEmail, name;
  QByteArray salt, hash;
  bool found = false, active = false;
  qint64 gen = 0;
  {
    // The statement lives in its own block so that it is finished before the lock is released.
    TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, email, display_name, pw_salt, pw_hash, active, gen "
                                               "FROM members WHERE email = ?"));
    st.Bind(1, email);
    if (st.Step()) {
      found = true;
      guid = st.Text(0);
      storedEmail = st.Text(1);
      name = st.Text(2);
      salt = st.Blob(3);
      hash = st.Blob(4);
      active = st.Int(5) != 0;
      gen = st.Int(6);
    }
  }
  lock.unlock();
  // An unknown address costs the same hash as a known one.
  const QByteArray computed = ScryptHash(password, found && !salt.isEmpty() ? salt : DummySalt());
  // The result for the dummy salt cannot count as a match, because found and a non-empty salt are
  // required as well.
  const bool match = found && !salt.isEmpty() && ConstantTimeEquals(computed, hash);
  lock.lock();
  if (!match) {
    // Failures for unknown addresses are counted too, so a lock does not reveal whether an account
    // exists.
    NoteLoginFailure(email);
    return ErrorReply(400, kBadLogin);
  }
  // Tested after the password, so just someone who knows it learns that the account awaits
  // activation.
  if (!active) return ErrorReply(400, kNotActive);
  // The password may have changed while it was being hashed: the generation must still hold.
  if (FDb.Scalar(QStringLiteral("SELECT gen FROM members WHERE guid = ?"), {guid}).toLongLong() != gen)
    return ErrorReply(400, kBadLogin);
  FFailures.remove(email.toLower());
  auto o = std::make_unique<JsonObject>();
  // The token carries the generation read with the password, which ties it to that password:
  // ChangePassword raises the number.
  o->AddString(QStringLiteral("jwtToken"), QString::fromLatin1(FSigner->Issue(guid, storedEmail, gen, Now())));
  o->AddString(QStringLiteral("memberGuid"), guid);
  o->AddString(QStringLiteral("displayName"), name);
  o->AddString(QStringLiteral("email"), storedEmail);
  return OkReply(std::move(o));
}

TCloudReply TCloudService::MemberRegister(TCall& call) {
  const QString displayName = call.Str(QStringLiteral("displayName")).trimmed();
  const QString email = call.Str(QStringLiteral("email")).trimmed();
  const QString password = call.Str(QStringLiteral("password"));
  call.OptStr(QStringLiteral("inviterGuid"));
  if (displayName.isEmpty() || displayName.size() > 100) return ErrorReply(400, QStringLiteral("Display name is required."));
  // A rough test of shape: "@host" and "name@" are refused, as is an address with a space inside.
  // Whether the mailbox exists is shown by the activation code.
  if (email.size() > 254 || !email.contains(u'@') || email.startsWith(u'@') || email.endsWith(u'@') ||
      email.contains(u' '))
    return ErrorReply(400, QStringLiteral("E-mail address is invalid."));
  if (!IsStrongPassword(password)) return ErrorReply(400, kWeak);
  const QByteArray salt = RandomBytes(kSaltBytes);
  const QByteArray hash = ScryptHash(password, salt);  // before the lock
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // The test and the insert happen under one lock, so two registrations for the same address
  // cannot both pass.
  if (!FDb.Scalar(QStringLiteral("SELECT 1 FROM members WHERE email = ?"), {email}).isNull())
    return ErrorReply(409, QStringLiteral("This e-mail address is already registered."));
  const QString guid = NewGuid(), firm = NewGuid();
  const qint64 now = Now();
  // The member, a firm of their own, the link between them and the code row belong together. One
  // transaction keeps a failure halfway from leaving a member without a firm.
  TTransaction tx(FDb);
  // The member starts inactive with generation 1, and Login refuses the account until ActivateCode
  // or ChangePassword activates it.
  FDb.Run(QStringLiteral("INSERT INTO members(guid, email, display_name, pw_salt, pw_hash, active, gen, rec_date) "
                         "VALUES(?, ?, ?, ?, ?, 0, 1, ?)"),
          {guid, email, displayName, salt, hash, now});
  FDb.Run(QStringLiteral("INSERT INTO firms(guid, name, activation_code, package_type, rec_date) VALUES(?, ?, ?, 0, ?)"),
          {firm, displayName.left(kFirmNameMax), RandomDigits(8), now});
  FDb.Run(QStringLiteral("INSERT INTO firm_members(firm_guid, member_guid) VALUES(?, ?)"), {firm, guid});
  StartCode(guid, email, kActivation);
  tx.Commit();
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Registration received. An activation code has been sent."));
}

TCloudReply TCloudService::ResendActCode(TCall& call) {
  const QString email = call.Str(QStringLiteral("email")).trimmed();
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, email FROM members WHERE email = ? AND active = 0"));
  st.Bind(1, email);
  // An unknown or already active address skips this step but gets the same reply. The mail goes to
  // the stored spelling of the address.
  if (st.Step()) StartCode(st.Text(0), st.Text(1), kActivation);
  return OkReply(std::unique_ptr<JsonArray>(), kCodeSent);
}

TCloudReply TCloudService::ActivateCode(TCall& call) {
  const QString email = call.Str(QStringLiteral("email")).trimmed();
  const QString code = call.Str(QStringLiteral("activationCode"));
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, active FROM members WHERE email = ?"));
  st.Bind(1, email);
  // An active account gets the same answer as an unknown address or a wrong code.
  if (!st.Step() || st.Int(1) != 0) return ErrorReply(400, kBadCode);
  const QString guid = st.Text(0);
  if (!CheckCode(guid, kActivation, code)) return ErrorReply(400, kBadCode);
  FDb.Run(QStringLiteral("UPDATE members SET active = 1 WHERE guid = ?"), {guid});
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Account activated."));
}

TCloudReply TCloudService::RecoverPassword(TCall& call) {
  const QString email = call.Str(QStringLiteral("email")).trimmed();
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, email FROM members WHERE email = ?"));
  st.Bind(1, email);
  // Inactive accounts are not excluded, since a successful ChangePassword activates them as well.
  if (st.Step()) StartCode(st.Text(0), st.Text(1), kRecovery);
  return OkReply(std::unique_ptr<JsonArray>(), kCodeSent);
}

TCloudReply TCloudService::ChangePassword(TCall& call) {
  const QString email = call.Str(QStringLiteral("email")).trimmed();
  const QString code = call.Str(QStringLiteral("confirmCode"));
  const QString pw = call.Str(QStringLiteral("newPassword"));
  const QString pw2 = call.Str(QStringLiteral("reNewPassword"));
  // Both password checks come before CheckCode, so a typing error or a weak password does not use
  // up the code.
  if (pw != pw2) return ErrorReply(400, QStringLiteral("The passwords do not match."));
  if (!IsStrongPassword(pw)) return ErrorReply(400, kWeak);
  const QByteArray salt = RandomBytes(kSaltBytes);
  const QByteArray hash = ScryptHash(pw, salt);  // before the lock
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid FROM members WHERE email = ?"));
  st.Bind(1, email);
  if (!st.Step()) return ErrorReply(400, kBadCode);
  const QString guid = st.Text(0);
  if (!CheckCode(guid, kRecovery, code)) return ErrorReply(400, kBadCode);
  // A new generation revokes every token issued before. Proving the mailed code also
  // proves the address, so an account waiting for activation becomes active.
  FDb.Run(QStringLiteral("UPDATE members SET pw_salt = ?, pw_hash = ?, gen = gen + 1, active = 1 WHERE guid = ?"),
          {salt, hash, guid});
  // Old failures and a running lock are lifted, so the member can sign in with the new password at
  // once.
  FFailures.remove(email.toLower());
  FLockedUntil.remove(email.toLower());
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Password changed."));
}

TCloudReply TCloudService::ExternalLogin(TCall&) {
  return ErrorReply(400, QStringLiteral("This sign-in method is not available on the local cloud."));
}

TCloudReply TCloudService::MemberProfile(TCall& call) {
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("memberGuid"), call.Member.Guid);
  o->AddString(QStringLiteral("displayName"), call.Member.DisplayName);
  o->AddString(QStringLiteral("email"), call.Member.Email);
  return OkReply(std::move(o));
}

TCloudReply TCloudService::Kontrol(TCall&) { return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("ok")); }

// The same now decides on renewal and dates the new token. refreshStatus tells the client whether
// newJwtToken is present; without renewal it goes on using its current token.
TCloudReply TCloudService::SessionKontrol(TCall& call) {
  auto o = std::make_unique<JsonObject>();
  const qint64 now = Now();
  if (TTokenSigner::IsRenewable(call.Claims, now)) {
    o->AddString(QStringLiteral("result"), QStringLiteral("Session renewed."));
    o->AddBoolean(QStringLiteral("refreshStatus"), true);
    o->AddString(QStringLiteral("newJwtToken"),
                 QString::fromLatin1(FSigner->Issue(call.Member.Guid, call.Member.Email, call.Member.Gen, now)));
  } else {
    o->AddString(QStringLiteral("result"), QStringLiteral("Session is valid."));
    o->AddBoolean(QStringLiteral("refreshStatus"), false);
  }
  return OkReply(std::move(o));
}

}  // namespace qvcloud
