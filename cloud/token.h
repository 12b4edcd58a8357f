// Bearer tokens: HS256 JSON Web Tokens under one 32-byte service key.
//
// The header must be exactly {"alg":"HS256","typ":"JWT"}; the claims are sub (member GUID),
// email, iat, exp (Unix seconds) and gen (the member's token generation, raised when the
// password changes). Anything else - another algorithm, "none", a bad signature, a missing or
// ill-typed claim, an expired token - is refused.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvcloud {

inline constexpr qint64 kTokenLifeSeconds = 8 * 3600;
inline constexpr int kTokenKeyBytes = 32;

struct TTokenClaims {
  QString Sub;
  QString Email;
  qint64 Iat = 0;
  qint64 Exp = 0;
  qint64 Gen = 0;
};

class TTokenSigner {
public:
  explicit TTokenSigner(QByteArray key) : FKey(std::move(key)) {}

  QByteArray Issue(const QString& memberGuid, const QString& email, qint64 gen, qint64 now) const;
  // True (and the claims) for a well-formed token signed with our key that has not expired
  // at `now`. Generation and member checks are the caller's.
  bool Verify(const QByteArray& token, qint64 now, TTokenClaims& claims) const;
  // True when the token is in the last quarter of its life.
  static bool IsRenewable(const TTokenClaims& claims, qint64 now);

private:
  QByteArray FKey;
};

}  // namespace qvcloud
