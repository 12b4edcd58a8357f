/*
 * Issues and checks signed bearer tokens of the form header.payload.signature, each part in
 * base64url. Issue signs the encoded text of the first two parts, and Verify recomputes that
 * signature over the text as received, so the JSON never has to be rebuilt byte for byte. The
 * clock is always passed in as `now`.
 */
#include "cloud/token.h"

#include "cloud/crypto.h"
#include "platform/json/json.h"

namespace qvcloud {

namespace {
// Verify compares the decoded header with these bytes, so even another member order or an added
// blank is refused.
const QByteArray kHeader = QByteArrayLiteral("{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
}

QByteArray TTokenSigner::Issue(const QString& memberGuid, const QString& email, qint64 gen, qint64 now) const {
  JsonObject claims;
  claims.AddString(QStringLiteral("sub"), memberGuid);
  claims.AddString(QStringLiteral("email"), email);
  claims.AddInteger(QStringLiteral("iat"), now);
  // With now = 1740837909 the token ends at 1740837909 + 28800 = 1740866709.
  claims.AddInteger(QStringLiteral("exp"), now + kTokenLifeSeconds);
  claims.AddInteger(QStringLiteral("gen"), gen);
  const QByteArray signingInput =
      Base64UrlEncode(kHeader) + '.' + Base64UrlEncode(claims.ToJson(JsonStyle::Escaped).toUtf8());
  return signingInput + '.' + Base64UrlEncode(HmacSha256(FKey, signingInput));
}

bool TTokenSigner::Verify(const QByteArray& token, qint64 now, TTokenClaims& out) const {
  if (token.size() > 4096 || FKey.size() != kTokenKeyBytes) return false;
  const int d1 = token.indexOf('.');
  const int d2 = d1 < 0 ? -1 : token.indexOf('.', d1 + 1);
  // Demands exactly two dots with text before, between and after them. A missing second dot leaves
  // d2 at -1 and fails the second test.
  if (d1 <= 0 || d2 <= d1 + 1 || token.indexOf('.', d2 + 1) >= 0 || d2 == token.size() - 1) return false;
  QByteArray header, payload, sig;
  if (!Base64UrlDecode(token.left(d1), header) || header != kHeader) return false;
  if (!Base64UrlDecode(token.mid(d2 + 1), sig)) return false;
  // Checked before the payload is parsed, so claims are read only from text signed with FKey. The
  // constant-time comparison does not reveal how many bytes matched.
  if (!ConstantTimeEquals(sig, HmacSha256(FKey, token.left(d2)))) return false;
  if (!Base64UrlDecode(token.mid(d1 + 1, d2 - d1 - 1), payload)) return false;
  auto obj = ParseJsonObject(payload);
  if (!obj) return false;
  const JsonValue* sub = obj->Find(QStringLiteral("sub"));
  const JsonValue* email = obj->Find(QStringLiteral("email"));
  const JsonValue* iat = obj->Find(QStringLiteral("iat"));
  const JsonValue* exp = obj->Find(QStringLiteral("exp"));
  const JsonValue* gen = obj->Find(QStringLiteral("gen"));
  if (!sub || !sub->IsString() || !email || !email->IsString() || !iat || !iat->IsInteger() || !exp ||
      !exp->IsInteger() || !gen || !gen->IsInteger())
    return false;
  TTokenClaims c;
  c.Sub = sub->AsString();
  c.Email = email->AsString();
  c.Iat = iat->AsInteger();
  c.Exp = exp->AsInteger();
  c.Gen = gen->AsInteger();
  // The token is already expired in the second Exp itself. `out` is written only on success.
  if (c.Sub.isEmpty() || now >= c.Exp) return false;
  out = c;
  return true;
}

bool TTokenSigner::IsRenewable(const TTokenClaims& claims, qint64 now) {
  const qint64 life = claims.Exp - claims.Iat;
  // For a life of 28800 seconds this turns true at 7200 seconds left, as 7200 * 4 = 28800. An
  // expired token also passes, so Verify has to come first.
  return life > 0 && (claims.Exp - now) * 4 <= life;
}

}  // namespace qvcloud
