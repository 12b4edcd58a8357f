// The JSON reader.
//
// Never throws: any error gives an empty pointer, and the optional JsonParseError tells
// where and why. The grammar is standard JSON (RFC 8259): no comments, no trailing commas,
// no single quotes, no NaN/Infinity, no leading zeros; a raw control character (< 0x20)
// inside a string is an error. White space (space, tab, CR, LF) may surround the value;
// anything after it is an error. One byte-order mark at the very start is skipped.
//
// - Byte input must be UTF-8; an invalid sequence (including an encoded surrogate) is an
//   error.
// - \uXXXX escapes give UTF-16 units: a surrogate pair gives its character, and a lone
//   surrogate is kept as that single unit (so the Escaped writer reproduces the escape).
// - An integer literal (no fraction, no exponent) that fits in qint64 is an integer; a
//   larger one becomes a float, and so does "-0" (as -0.0, which no integer can hold).
//   A number beyond the double range (such as 1e400) is an error, while one too small for
//   it (such as 1e-400) reads as 0.
// - Arrays and objects nest at most kJsonMaxDepth deep; deeper input is an error.
// - Duplicate member names are kept, in order.
#pragma once

#include "platform/json/json_value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>

inline constexpr int kJsonMaxDepth = 512;

struct JsonParseError {
  qsizetype Offset = -1;  // in UTF-16 units of the (decoded) text; -1 when there is no error
  QString Message;        // empty when there is no error

  bool IsError() const { return !Message.isEmpty(); }
  // "<message> at offset <n>", or an empty text when there is no error.
  QString ToString() const;
};

std::unique_ptr<JsonValue> ParseJson(const QByteArray& utf8, JsonParseError* error = nullptr) noexcept;
std::unique_ptr<JsonValue> ParseJson(QStringView text, JsonParseError* error = nullptr) noexcept;

// As ParseJson, and also empty when the value is not an object / array.
std::unique_ptr<JsonObject> ParseJsonObject(const QByteArray& utf8, JsonParseError* error = nullptr) noexcept;
std::unique_ptr<JsonObject> ParseJsonObject(QStringView text, JsonParseError* error = nullptr) noexcept;
std::unique_ptr<JsonArray> ParseJsonArray(const QByteArray& utf8, JsonParseError* error = nullptr) noexcept;
std::unique_ptr<JsonArray> ParseJsonArray(QStringView text, JsonParseError* error = nullptr) noexcept;
