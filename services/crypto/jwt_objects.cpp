/*
 * Builds JSON Web Tokens from claims that scripts set one by one. Each script value becomes a JSON
 * node owned by the base class's claims object; signing writes that object out, encodes it and
 * appends an HMAC. Signing does not change the claims, so one object can give several tokens with
 * different secrets or sizes.
 */
#include "services/crypto/jwt_objects.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "services/crypto/evp_util.h"

#include <cmath>

QV_CLASS(TJWT, TComponent)
  .Factory(ComponentFactory<TJWT>())
QV_END_CLASS

QV_CLASS(TQVJWT, TJWT)
  .Factory(ComponentFactory<TQVJWT>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVJWT(AOwner); }).Params({"AOwner"})
  .Method("SetClaim", &TQVJWT::SetClaim).Params({"AName", "AValue"})
  .Method("CompactToken", &TQVJWT::CompactToken).Params({"ASecret", "AHashType"})
QV_END_CLASS

namespace {

// Uses '-' and '_' instead of '+' and '/' and drops '=', so a part never contains the dot that
// separates the parts.
QByteArray B64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::unique_ptr<JsonValue> JsonOf(const Variant& any) {
  const Variant v = VarDeref(any);
  // The mask drops the flag bits above the base type, so the cases compare plain type codes.
  switch (VarType(v) & 0x0FFF) {
  case varEmpty:
  case varNull: return std::make_unique<JsonNull>();
  case varBoolean: return std::make_unique<JsonBoolean>(VarToBool(v));
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64: return std::make_unique<JsonNumber>(VarToInt64(v));
  case varUInt64: return std::make_unique<JsonNumber>(double(VarToUInt64(v)));
  case varSingle:
  case varDouble:
  case varCurrency: return std::make_unique<JsonNumber>(VarToDouble(v));
  // Day 25569 is 1970-01-01. Adding 0.5 before the floor rounds to the nearest second, since day
  // fractions are rarely exact in a double: 2018-01-18 01:30:22 gives 1516239022. The integer type
  // keeps a fraction out of the JSON.
  case varDate: {
    // Days since 1899-12-30, taken as UTC, to whole seconds since 1970-01-01.
    const double seconds = std::floor((VarToDateTime(v) - 25569.0) * 86400.0 + 0.5);
    return std::make_unique<JsonNumber>(qint64(seconds));
  }
  default: return std::make_unique<JsonString>(VarToStr(v));
  }
}

} // namespace

TJWT::TJWT(TComponent* AOwner) : TComponent(AOwner), FClaims(std::make_unique<JsonObject>()) {}

TJWT::~TJWT() = default;

void TJWT::SetClaimValue(const QString& name, std::unique_ptr<JsonValue> value) { FClaims->Set(name, std::move(value)); }

void TJWT::ClearClaims() { FClaims->Clear(); }

QString TJWT::Sign(const QByteArray& key, int bits) const {
  // `bits` must be 256, 384 or 512: the header prints the number as given, and the digest has to
  // agree with it.
  const char* digest = bits == 512 ? "SHA2-512" : bits == 384 ? "SHA2-384" : "SHA2-256";
  const QByteArray header = "{\"alg\":\"HS" + QByteArray::number(bits) + "\",\"typ\":\"JWT\"}";
  // The HMAC covers the encoded text, not the JSON, so exactly these bytes must also be the ones
  // put in the token.
  const QByteArray input = B64Url(header) + '.' + B64Url(WriteJsonUtf8(*FClaims, JsonStyle::Raw));
  return QString::fromLatin1(input + '.' + B64Url(QvEvpHmac(digest, key, input)));
}

void TQVJWT::SetClaim(const QString& name, const Variant& value) { SetClaimValue(name, JsonOf(value)); }

QString TQVJWT::CompactToken(const QString& secret, qint32 hashType) const {
  // Checked before the hash type, so an empty secret raises even when the size is one that would
  // give an empty text.
  if (secret.isEmpty()) throw Exception(QStringLiteral("CompactToken: the secret must not be empty."));
  int bits = 0;
  if (hashType == 256) bits = 256;
  else if (hashType == 384 || hashType == 284) bits = 384;
  else if (hashType == 512) bits = 512;
  if (!bits) return QString();
  return Sign(secret.toUtf8(), bits);
}
