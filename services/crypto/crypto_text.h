#pragma once
// The one conversion between script text and bytes that every cipher and hash object uses.
//
//   base64      RFC 4648, padded; decoding refuses characters outside the alphabet
//   hexa        lower case on output; either case accepted
//   base64url   RFC 4648 URL alphabet, unpadded on output; padding accepted
//   base32      RFC 4648, upper case and padded on output; either case, padding optional
//   raw         one character per byte (codes 0-255)
//   noFormat    as raw
//   tc_Decimal  decimal byte values separated by one space ("97 98 99")
//   tc_C_Hex    C initialiser ("0x61, 0x62, 0x63"); any white space accepted on input
//
// Undecodable text raises EConvertError "Invalid <format> text".

#include "platform/typeinfo/typeof.h"

#include <QByteArray>
#include <QString>

// Scripts see the names in quotes.
enum TConvertType { ctBase64, ctHexa, ctBase64Url, ctBase32, ctRaw, ctNoFormat, ctDecimal, ctCHex };
QV_ENUM(TConvertType, "base64", "hexa", "base64url", "base32", "raw", "noFormat", "tc_Decimal", "tc_C_Hex")

enum TUnicodeMode { umNoUni, umYesUni };
QV_ENUM(TUnicodeMode, "noUni", "yesUni")

QString QvCryptoFormatName(TConvertType format);
QString QvCryptoEncode(const QByteArray& bytes, TConvertType format);
QByteArray QvCryptoDecode(const QString& text, TConvertType format);

// Text that is no encoding: UTF-8 with yesUni, else the low 8 bits of each character.
QByteArray QvCryptoTextBytes(const QString& text, TUnicodeMode unicode);
QString QvCryptoBytesText(const QByteArray& bytes, TUnicodeMode unicode);

// Script input: decoded when `format` is an encoding, else text bytes under `unicode`.
QByteArray QvCryptoInputBytes(const QString& text, TConvertType format, TUnicodeMode unicode);
// The inverse: bytes encoded in `format`, or text under `unicode` for raw and noFormat.
QString QvCryptoInputText(const QByteArray& bytes, TConvertType format, TUnicodeMode unicode);
bool QvCryptoIsPlain(TConvertType format);
