/*
 * Converts binary values to and from text: GUIDs, Base64, percent-encoded URLs and SHA-256
 * digests. The Try functions do the parsing and return false on bad input; StringToGUID,
 * Base64Decode and UrlDecode wrap them and turn false into EConvertError. The GUID and URL readers
 * share HexValue, and both Base64 decoders map characters to 6-bit values that PackSextets joins
 * into bytes. Results are built in locals and assigned to the output parameter only on success, so
 * a failed Try call leaves the caller's variable as it was.
 */
#include "platform/rtl/encoding.h"

#include "platform/rtl/exceptions.h"

#include <QUuid>
#include <openssl/evp.h>

#include <cstring>

bool TGUID::IsEmpty() const {
  static const TGUID empty;
  return *this == empty;
}

bool operator==(const TGUID& a, const TGUID& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
}

TGUID CreateGUID() {
  const QUuid u = QUuid::createUuid();
  TGUID g;
  g.D1 = u.data1;
  g.D2 = u.data2;
  g.D3 = u.data3;
  std::memcpy(g.D4, u.data4, 8);
  return g;
}

QString GUIDToString(const TGUID& guid, bool braces) {
  QString s;
  s.reserve(38);
  if (braces) s += u'{';
  // Fixed widths with zero fill keep leading zeros: D1 = 0x1F becomes "0000001f" here and is
  // upper-cased at the end.
  s += QStringLiteral("%1-%2-%3-").arg(guid.D1, 8, 16, QLatin1Char('0'))
           .arg(guid.D2, 4, 16, QLatin1Char('0'))
           .arg(guid.D3, 4, 16, QLatin1Char('0'));
  for (int i = 0; i < 8; ++i) {
    // The first two bytes of D4 form the fourth text group, the other six the last one.
    if (i == 2) s += u'-';
    s += QStringLiteral("%1").arg(guid.D4[i], 2, 16, QLatin1Char('0'));
  }
  if (braces) s += u'}';
  return s.toUpper();
}

namespace {

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`.
bool ReadHex(const QString& s, int pos, int digits, quint32& value) {
  // Indexes are not checked here: the caller must have made sure that pos + digits fits in s. More
  // than 8 digits would push the first ones out of the 32 bits.
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = HexValue(s[pos + i]);
    if (h < 0) return false;
    value = (value << 4) | quint32(h);
  }
  return true;
}

}  // namespace

bool TryStringToGUID(const QString& text, TGUID& guid) {
  // The length test comes first because the fixed indexes below rely on it.
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
  if (text[9] != u'-' || text[14] != u'-' || text[19] != u'-' || text[24] != u'-') return false;
  TGUID g;
  quint32 v = 0;
  if (!ReadHex(text, 1, 8, v)) return false;
  g.D1 = v;
  if (!ReadHex(text, 10, 4, v)) return false;
  g.D2 = quint16(v);
  if (!ReadHex(text, 15, 4, v)) return false;
  g.D3 = quint16(v);
  // Text position of each D4 byte; the jump from 22 to 25 steps over the dash at 24.
  static const int kD4Pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kD4Pos[i], 2, v)) return false;
    g.D4[i] = quint8(v);
  }
  guid = g;
  return true;
}

TGUID StringToGUID(const QString& text) {
  TGUID g;
  if (!TryStringToGUID(text, g))
    throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
  return g;
}

bool IsValidGUIDText(const QString& text) {
  TGUID g;
  return TryStringToGUID(text, g);
}

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64Alphabet. "=" also gives -1, so a caller that counts padding must test for it
// first.
int Base64Value(char16_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes a stream of 6-bit values (no padding) into bytes; a dangling single value is
// dropped. Returns false when a partial group leaves non-zero bits (only checked if strict).
bool PackSextets(const QByteArray& sextets, QByteArray& out, bool strict) {
  out.clear();
  out.reserve(sextets.size() * 3 / 4 + 3);
  quint32 acc = 0;
  int bits = 0;
  for (char s : sextets) {
    // Only the low `bits` bits of acc are still pending; older ones drop out at the top. "TQ" is
    // 19 and 16: acc is 1232, the byte is 1232 >> 4 = 77 ("M") and the four bits left are zero.
    // "TR" leaves 1, which strict mode refuses.
    acc = (acc << 6) | quint32(quint8(s));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.append(char((acc >> bits) & 0xFF));
    }
  }
  const int rest = int(sextets.size() % 4);
  if (strict) {
    // One value alone holds 6 bits, too few for a byte.
    if (rest == 1) return false;
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return false;
  }
  return true;
}

}  // namespace

QString Base64Encode(const QByteArray& data, bool lineBreaks) {
  const qsizetype n = data.size();
  // Rounds up to whole groups: 4 bytes need 2 groups, so 8 characters.
  const qsizetype chars = (n + 2) / 3 * 4;
  QString out;
  out.reserve(chars + (lineBreaks ? chars / 76 * 2 : 0));
  const auto* p = reinterpret_cast<const quint8*>(data.constData());
  qsizetype column = 0;
  auto put = [&](char c) {
    // The break is written before the 77th character, not after the 76th, so the text never ends
    // with CR LF.
    if (lineBreaks && column == 76) {
      out += QLatin1String("\r\n");
      column = 0;
    }
    out += QLatin1Char(c);
    ++column;
  };
  for (qsizetype i = 0; i < n; i += 3) {
    const quint32 b0 = p[i];
    const quint32 b1 = i + 1 < n ? p[i + 1] : 0;
    const quint32 b2 = i + 2 < n ? p[i + 2] : 0;
    const quint32 v = (b0 << 16) | (b1 << 8) | b2;
    put(kBase64Alphabet[(v >> 18) & 63]);
    put(kBase64Alphabet[(v >> 12) & 63]);
    put(i + 1 < n ? kBase64Alphabet[(v >> 6) & 63] : '=');
    put(i + 2 < n ? kBase64Alphabet[v & 63] : '=');
  }
  return out;
}

bool TryBase64Decode(const QString& text, QByteArray& data) {
  QByteArray sextets;
  sextets.reserve(text.size());
  int padding = 0;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == '\r' || c == '\n' || c == '\t' || c == ' ') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Base64Value(c);
    if (v < 0 || padding > 0) return false;  // foreign character, or data after padding
    sextets.append(char(v));
  }
  if (padding > 2) return false;
  // Padding may be left out, but if present it must complete the group: "TQ" and "TQ==" both
  // decode, "TQ=" is refused.
  if (padding > 0 && (sextets.size() + padding) % 4 != 0) return false;
  QByteArray out;
  if (!PackSextets(sextets, out, true)) return false;
  data = out;
  return true;
}

QByteArray Base64Decode(const QString& text) {
  QByteArray data;
  if (!TryBase64Decode(text, data)) throw EConvertError(QStringLiteral("Invalid Base64 text"));
  return data;
}

QByteArray Base64DecodeLenient(const QString& text) {
  QByteArray sextets;
  sextets.reserve(text.size());
  for (QChar qc : text) {
    const int v = Base64Value(qc.unicode());
    // "=" does not end the data here: "TQ==TQ==" is read as "TQTQ" and gives three bytes, not "M"
    // twice.
    if (v >= 0) sextets.append(char(v));
  }
  QByteArray out;
  PackSextets(sextets, out, false);
  return out;
}

QString UrlEncode(const QString& text, TUrlEncodeStyle style) {
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size() * 3);
  for (char ch : utf8) {
    // Unsigned, because a negative char would give a wrong index into kHex.
    const quint8 b = quint8(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      out += QLatin1Char(char(b));
    } else if (b == ' ' && style == uesForm) {
      out += u'+';
    } else {
      out += u'%';
      out += QLatin1Char(kHex[b >> 4]);
      out += QLatin1Char(kHex[b & 15]);
    }
  }
  return out;
}

bool TryUrlDecode(const QString& text, QString& result, TUrlEncodeStyle style) {
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == u'%') {
      // Both digits must exist: for "%4" at the end of the text, i + 2 equals the size.
      if (i + 2 >= text.size()) return false;
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      bytes.append(char((hi << 4) | lo));
      i += 3;
    } else if (c == u'+' && style == uesForm) {
      bytes.append(' ');
      ++i;
    } else if (c.unicode() < 0x80) {
      bytes.append(char(c.unicode()));
      ++i;
    } else {
      // Characters left unencoded pass through as their UTF-8 bytes (a whole run at once,
      // so surrogate pairs stay together).
      qsizetype j = i;
      while (j < text.size() && text[j].unicode() >= 0x80) ++j;
      bytes.append(QStringView(text).mid(i, j - i).toUtf8());
      i = j;
    }
  }
  // Decoded only when all bytes are gathered, since one character can span several escapes:
  // "%C3%A9" is two bytes but one letter.
  result = QString::fromUtf8(bytes);
  return true;
}

QString UrlDecode(const QString& text, TUrlEncodeStyle style) {
  QString result;
  if (!TryUrlDecode(text, result, style))
    throw EConvertError(QStringLiteral("Invalid URL-encoded text"));
  return result;
}

QString Sha256Hex(const QByteArray& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.constData(), size_t(data.size()), md, &len, EVP_sha256(), nullptr) != 1)
    throw Exception(QStringLiteral("SHA-256 digest failed"));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex());
}

QString Sha256Hex(const QString& text) { return Sha256Hex(text.toUtf8()); }
