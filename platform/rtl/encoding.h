// Text encodings of binary values: GUID text, Base64, URL encoding and SHA-256 hex.
//
// GUID text is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits. Base64 uses
// the standard alphabet with "=" padding; the strict decoder skips line breaks and other
// white space and refuses everything else, the lenient one skips every character outside
// the alphabet and never fails. URL encoding works on the UTF-8 bytes of the text and keeps
// the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~); the form style writes a space as
// "+", the strict style as "%20".
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TGUID {
  quint32 D1 = 0;
  quint16 D2 = 0;
  quint16 D3 = 0;
  quint8 D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  bool IsEmpty() const;
  friend bool operator==(const TGUID& a, const TGUID& b);
  friend bool operator!=(const TGUID& a, const TGUID& b) { return !(a == b); }
};

// A new random (version 4) GUID.
TGUID CreateGUID();
// "{8-4-4-4-12}" in upper case; without the braces when `braces` is false.
QString GUIDToString(const TGUID& guid, bool braces = true);
// Reads "{8-4-4-4-12}" (hex digits of either case). Raises EConvertError
// "'<text>' is not a valid GUID value" for anything else.
TGUID StringToGUID(const QString& text);
bool TryStringToGUID(const QString& text, TGUID& guid);
bool IsValidGUIDText(const QString& text);

// Base64 of `data`; with `lineBreaks` a CR LF follows every 76 characters (not after the last).
QString Base64Encode(const QByteArray& data, bool lineBreaks = false);
// Strict decoding: CR, LF, tab and space are skipped; any other character outside the
// alphabet, misplaced padding or a truncated last group makes it fail.
bool TryBase64Decode(const QString& text, QByteArray& data);
// As TryBase64Decode; raises EConvertError "Invalid Base64 text" on bad input.
QByteArray Base64Decode(const QString& text);
// Skips every character outside the alphabet ("=" included) and decodes the rest; never
// fails (a dangling single character at the end is dropped).
QByteArray Base64DecodeLenient(const QString& text);

enum TUrlEncodeStyle {
  uesForm,    // space as "+", "+" as "%2B"
  uesPercent  // space as "%20", "+" as "%2B"
};
QString UrlEncode(const QString& text, TUrlEncodeStyle style = uesForm);
// Reverses UrlEncode ("+" becomes a space only in the form style). A "%" not followed by two
// hex digits makes it fail; byte sequences that are not UTF-8 decode to U+FFFD.
bool TryUrlDecode(const QString& text, QString& result, TUrlEncodeStyle style = uesForm);
// As TryUrlDecode; raises EConvertError "Invalid URL-encoded text" on bad input.
QString UrlDecode(const QString& text, TUrlEncodeStyle style = uesForm);

// SHA-256 of the bytes, as 64 lower-case hex digits.
QString Sha256Hex(const QByteArray& data);
// SHA-256 of the UTF-8 bytes of the text.
QString Sha256Hex(const QString& text);
