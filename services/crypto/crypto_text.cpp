/*
 * Converts between script text and bytes for the cipher and hash objects. QvCryptoEncode and
 * QvCryptoDecode pick the format in a switch, and text that does not fit it ends in Invalid, which
 * throws. QvCryptoInputBytes and QvCryptoInputText sit above them and send raw and noFormat
 * through the Unicode mode instead, so those two formats mean Latin-1 in one pair and text in the
 * other. No state is kept between calls.
 */
#include "services/crypto/crypto_text.h"

#include "platform/rtl/exceptions.h"

namespace {

// Indexed by the value of TConvertType, so order and count must follow the enum: ctHexa is 1 and
// finds "hexa". QvCryptoFormatName tests against the count of 8.
constexpr const char* kNames[] = {"base64", "hexa", "base64url", "base32", "raw", "noFormat", "tc_Decimal", "tc_C_Hex"};
constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

[[noreturn]] void Invalid(TConvertType format) {
  throw EConvertError(QStringLiteral("Invalid %1 text").arg(QvCryptoFormatName(format)));
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

QByteArray Latin1Bytes(const QString& text, TConvertType format) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // Refused rather than cut, unlike in QvCryptoTextBytes: U+20AC raises an error here but
    // becomes 0xAC there.
    if (c > 0xFF) Invalid(format);
    out[i] = char(c);
  }
  return out;
}

QByteArray DecodeHex(const QString& text) {
  // Two digits make one byte, so an odd length cannot be whole; the test also keeps 2 * i + 1
  // inside the text.
  if (text.size() % 2) Invalid(ctHexa);
  QByteArray out(text.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < out.size(); ++i) {
    const int hi = HexDigit(text[2 * i].unicode()), lo = HexDigit(text[2 * i + 1].unicode());
    if (hi < 0 || lo < 0) Invalid(ctHexa);
    // "4a" gives 4 * 16 + 10 = 74.
    out[i] = char(hi * 16 + lo);
  }
  return out;
}

QByteArray DecodeBase64(const QString& text, TConvertType format) {
  // Tested before toLatin1, which cannot carry characters above 0xFF.
  for (QChar c : text)
    if (c.unicode() > 0x7F) Invalid(format);
  QByteArray ascii = text.toLatin1();
  // The URL form may come without its padding, so it is filled up to a multiple of four: "TWE"
  // becomes "TWE=". Plain base64 must arrive complete.
  if (format == ctBase64Url) {
    while (ascii.size() % 4) ascii.append('=');
  } else if (ascii.size() % 4) {
    Invalid(format);
  }
  // Without the abort option Qt skips characters outside the alphabet and decodes the rest.
  const auto options = (format == ctBase64Url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                       QByteArray::AbortOnBase64DecodingErrors;
  auto result = QByteArray::fromBase64Encoding(ascii, options);
  if (!result) Invalid(format);
  return result.decoded;
}

// bits counts the low bits of buffer not yet written; older bits stay above them and are masked
// off by & 31. The byte 0x61 gives 01100 = 12, "M", then the remaining 001 is shifted to 00100 =
// 4, "E", and six "=" fill the group.
QString EncodeBase32(const QByteArray& bytes) {
  QString out;
  // Eight characters for each group of five bytes begun: 6 bytes reserve 16.
  out.reserve((bytes.size() + 4) / 5 * 8);
  quint64 buffer = 0;
  int bits = 0;
  for (char b : bytes) {
    buffer = (buffer << 8) | quint8(b);
    bits += 8;
    while (bits >= 5) {
      out += QLatin1Char(kBase32[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  if (bits > 0) out += QLatin1Char(kBase32[(buffer << (5 - bits)) & 31]);
  while (out.size() % 8) out += u'=';
  return out;
}

QByteArray DecodeBase32(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == u'=') --end;
  // Text that carries any "=" must fill whole groups of eight; text without it skips this test.
  if (text.size() % 8 && end != text.size()) Invalid(ctBase32);
  // Valid unpadded lengths modulo 8: 0, 2, 4, 5, 7.
  const qsizetype rest = end % 8;
  // Each of these lengths ends in a character that completes no byte: 3 characters hold 15 bits,
  // one byte and 7 bits over, where 2 would have been enough.
  if (rest == 1 || rest == 3 || rest == 6) Invalid(ctBase32);
  QByteArray out;
  quint64 buffer = 0;
  int bits = 0;
  for (qsizetype i = 0; i < end; ++i) {
    const char16_t c = text[i].unicode();
    int v = -1;
    if (c >= u'A' && c <= u'Z') v = c - u'A';
    else if (c >= u'a' && c <= u'z') v = c - u'a';
    else if (c >= u'2' && c <= u'7') v = c - u'2' + 26;
    // An "=" before the end also lands here, since only trailing ones were taken off.
    if (v < 0) Invalid(ctBase32);
    buffer = (buffer << 5) | quint64(v);
    bits += 5;
    // At most one byte is ready after each character, as fewer than 8 bits were waiting before it.
    // "ME" holds 10 bits: one byte, 0x61, and two bits that are dropped.
    if (bits >= 8) {
      out.append(char((buffer >> (bits - 8)) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}

QByteArray DecodeDecimal(const QString& text) {
  QByteArray out;
  // Empty parts are skipped, so repeated or outer spaces do no harm and empty text gives no bytes.
  const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
  for (const QString& p : parts) {
    bool ok = false;
    const uint v = p.toUInt(&ok, 10);
    // toUInt accepts a leading plus sign, so that is refused separately; 256 fails the range test.
    if (!ok || v > 255 || p.startsWith(u'+')) Invalid(ctDecimal);
    out.append(char(v));
  }
  return out;
}

QByteArray DecodeCHex(const QString& text) {
  QByteArray out;
  // Splitting empty text still yields one empty part, which the loop would refuse. This return
  // lets the empty text made from no bytes decode again.
  if (text.trimmed().isEmpty()) return out;
  for (const QString& raw : text.split(u',')) {
    const QString p = raw.trimmed();
    // The length is tested first, so p[0] and p[1] exist. One or two digits are allowed, which
    // keeps v within 255; a trailing comma leaves an empty part and is refused.
    if (p.size() < 3 || p.size() > 4 || p[0] != u'0' || (p[1] != u'x' && p[1] != u'X')) Invalid(ctCHex);
    int v = 0;
    for (qsizetype i = 2; i < p.size(); ++i) {
      const int d = HexDigit(p[i].unicode());
      if (d < 0) Invalid(ctCHex);
      v = v * 16 + d;
    }
    out.append(char(v));
  }
  return out;
}

} // namespace

QString QvCryptoFormatName(TConvertType format) {
  const int i = int(format);
  return i >= 0 && i < 8 ? QLatin1String(kNames[i]) : QStringLiteral("unknown");
}

bool QvCryptoIsPlain(TConvertType format) { return format == ctRaw || format == ctNoFormat; }

QString QvCryptoEncode(const QByteArray& bytes, TConvertType format) {
  switch (format) {
  case ctBase64: return QString::fromLatin1(bytes.toBase64());
  case ctHexa: {
    // Straight into the text (lower case), without a byte array of the digits first.
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    // Left unfilled because the loop writes two digits for each byte: 0x4A becomes "4a".
    QString out(bytes.size() * 2, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (const char b : bytes) {
      *d++ = kDigits[quint8(b) >> 4];
      *d++ = kDigits[quint8(b) & 15];
    }
    return out;
  }
  case ctBase64Url:
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  case ctBase32: return EncodeBase32(bytes);
  case ctRaw:
  case ctNoFormat: return QString::fromLatin1(bytes);
  case ctDecimal: {
    QStringList parts;
    for (char b : bytes) parts << QString::number(quint8(b));
    return parts.join(u' ');
  }
  case ctCHex: {
    QStringList parts;
    // The cast matters where char is signed: 0xFF would otherwise be formatted as a negative
    // number. Width 2 with a zero fill turns 10 into "0x0a".
    for (char b : bytes) parts << QStringLiteral("0x%1").arg(quint8(b), 2, 16, QLatin1Char('0'));
    return parts.join(QStringLiteral(", "));
  }
  }
  // Reached only by a value outside the enum, such as a number cast to it, since each enumerator
  // returns above.
  Invalid(format);
}

QByteArray QvCryptoDecode(const QString& text, TConvertType format) {
  switch (format) {
  case ctBase64:
  case ctBase64Url: return DecodeBase64(text, format);
  case ctHexa: return DecodeHex(text);
  case ctBase32: return DecodeBase32(text);
  case ctRaw:
  case ctNoFormat: return Latin1Bytes(text, format);
  case ctDecimal: return DecodeDecimal(text);
  case ctCHex: return DecodeCHex(text);
  }
  Invalid(format);
}

// Never fails: with umNoUni the high bits are dropped, so U+0141 becomes 0x41.
QByteArray QvCryptoTextBytes(const QString& text, TUnicodeMode unicode) {
  if (unicode == umYesUni) return text.toUtf8();
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(text[i].unicode() & 0xFF);
  return out;
}

// Under umYesUni, bytes that are not valid UTF-8 turn into replacement characters, so binary data
// does not survive the way back.
QString QvCryptoBytesText(const QByteArray& bytes, TUnicodeMode unicode) {
  return unicode == umYesUni ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QByteArray QvCryptoInputBytes(const QString& text, TConvertType format, TUnicodeMode unicode) {
  return QvCryptoIsPlain(format) ? QvCryptoTextBytes(text, unicode) : QvCryptoDecode(text, format);
}

// Decrypted bytes return in the format the plaintext was given in, so the same format and Unicode
// mode must be used for both directions.
QString QvCryptoInputText(const QByteArray& bytes, TConvertType format, TUnicodeMode unicode) {
  return QvCryptoIsPlain(format) ? QvCryptoBytesText(bytes, unicode) : QvCryptoEncode(bytes, format);
}
