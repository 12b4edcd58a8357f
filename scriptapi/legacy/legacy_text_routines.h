#pragma once
// The text, file, conversion and date rules of the routines older scripts call (registered
// by TQvLegacyGlobalFunctions). Plain functions, so the rules can be checked without a
// scripter; errors are the run-time library's exceptions.

#include "platform/rtl/datetime.h"

#include <QLocale>
#include <QString>

namespace qv_legacy {

// The part before the first `condition` (case-sensitive); all of `text` when it is absent.
QString StringTo(const QString& text, const QString& condition);
// The part after the first `condition`; empty when it is absent.
QString StringAfter(const QString& text, const QString& condition);
// Every occurrence of `oldText` replaced, letter case ignored.
QString StringReplaceAll(const QString& text, const QString& oldText, const QString& newText);
// ASCII letters upper-cased, every other character kept.
QString AsciiUpperCase(const QString& s);
// For a text with "|": the part after the first bar when `language` is Turkish, else the
// part before it. A text without a bar comes back whole.
QString StrToLan(const QString& text, QLocale::Language language);
// `fileName` inside `folder` (an empty folder leaves the name alone).
QString CombinedPath(const QString& folder, const QString& fileName);

// The whole file as UTF-8, one leading byte-order mark skipped; EFOpenError when it cannot
// be read.
QString LoadTextFile(const QString& fileName);
// Writes `content` as UTF-8 with a byte-order mark, beside the file first and then moved over
// it, so a failed write leaves the old file whole; EFCreateError when it cannot be written.
void SaveTextFile(const QString& fileName, const QString& content);

// "True"/"False" (any case) or a number (0 is False); EConvertError otherwise.
bool TryStrToBoolValue(const QString& s, bool& value);
bool StrToBoolValue(const QString& s);

// `value` moved by `amount` units of `unitMs` milliseconds, rounded to whole milliseconds.
TDateTime IncUnits(TDateTime value, qint64 amount, qint64 unitMs);
// Whole units of `unitMs` between the two values (absolute, rounded down).
qint64 UnitsBetween(TDateTime a, TDateTime b, qint64 unitMs);
// Seconds since 1970-01-01 00:00 of the value taken as UTC, rounded down.
qint64 DateTimeToUnixSeconds(TDateTime value);
TDateTime UnixSecondsToDateTime(qint64 seconds);

}  // namespace qv_legacy
