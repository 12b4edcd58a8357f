#pragma once
// JSON Web Tokens signed with HMAC (HS256, HS384, HS512), written in the compact form:
// header "{"alg":"HS256","typ":"JWT"}", the claims in the order they were set, each part
// Base64url without padding. The algorithm comes only from the caller's hash size, so an
// unsigned token ("none") is never written; nothing here reads or verifies tokens.

#include "platform/component/component.h"
#include "platform/json/json_value.h"
#include "platform/rtl/variant.h"

#include <memory>

class TJWT : public TComponent {
  QV_OBJECT(TJWT)
  explicit TJWT(TComponent* AOwner = nullptr);
  ~TJWT() override;

  const JsonObject& Claims() const { return *FClaims; }
  // Sets a claim: a name set before keeps its place and takes the new value.
  void SetClaimValue(const QString& name, std::unique_ptr<JsonValue> value);
  void ClearClaims();
  // "header.claims.signature" with HMAC-SHA2 of `bits` (256, 384, 512) over the key bytes.
  QString Sign(const QByteArray& key, int bits) const;

private:
  std::unique_ptr<JsonObject> FClaims;
};

class TQVJWT : public TJWT {
  QV_OBJECT(TQVJWT)
  explicit TQVJWT(TComponent* AOwner = nullptr) : TJWT(AOwner) {}
  // Any scalar: texts, numbers, Booleans, null; dates as Unix seconds.
  void SetClaim(const QString& name, const Variant& value);
  // HS256 for 256, HS384 for 384 (and 284), HS512 for 512; an empty text for any other size.
  // An empty secret raises "CompactToken: the secret must not be empty.".
  QString CompactToken(const QString& secret, qint32 hashType) const;
};
