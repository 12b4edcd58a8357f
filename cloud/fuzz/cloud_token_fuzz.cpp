// Fuzz target: bytes as a bearer token, and as the claims of a correctly signed token.
// Nothing may crash; a token is only accepted with the exact header, and accepted claims are
// complete and not expired.
#include "cloud/crypto.h"
#include "cloud/token.h"

#include <cstdint>
#include <cstdlib>

using namespace qvcloud;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TTokenSigner signer(QByteArray(kTokenKeyBytes, '\x5A'));
  static const QByteArray key(kTokenKeyBytes, '\x5A');
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const qint64 now = 1800000000;
  TTokenClaims claims;
  if (signer.Verify(bytes, now, claims)) {
    if (!bytes.startsWith("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.") || claims.Sub.isEmpty() || claims.Exp <= now)
      std::abort();
  }
  // The same bytes as the claims of a token signed with the right key.
  const QByteArray input = QByteArrayLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.") + Base64UrlEncode(bytes);
  const QByteArray token = input + '.' + Base64UrlEncode(HmacSha256(key, input));
  if (signer.Verify(token, now, claims)) {
    if (claims.Sub.isEmpty() || claims.Exp <= now) std::abort();
    if (TTokenSigner::IsRenewable(claims, now) && claims.Exp - claims.Iat <= 0) std::abort();
  }
  return 0;
}
