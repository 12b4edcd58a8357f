// Column types of SQLite results: the declared type decides, in order
//   BOOL/BIT ftBoolean; DATETIME/TIMESTAMP ftDateTime; DATE ftDate; TIME ftTime; INT ftLargeint;
//   CHAR/CLOB/TEXT ftWideString(n), without a size ftWideMemo; BLOB ftBlob;
//   REAL/FLOA/DOUB/NUMERIC/DECIMAL ftFloat;
// and a column with no (or another) declared type takes the class of its first non-null value.
// Dates travel as ISO texts ("YYYY-MM-DD", "HH:MM:SS.SSS", "YYYY-MM-DD HH:MM:SS.SSS").
#pragma once

#include "platform/data/datatypes.h"
#include "platform/rtl/variant.h"

struct TSqliteColumnType {
  TFieldType Type = ftUnknown;  // ftUnknown: decided by the values
  int Size = 0;
};

TSqliteColumnType MapSqliteDeclaredType(const QString& declared);

// Values read from SQLite before typing: Null, Int64, Double, UString (text) and String (code
// 256: a blob, one character per byte).
// Converts `raw` to the storage of `type` (field.h); false when it does not fit.
bool FitSqliteValue(const Variant& raw, TFieldType type, int size, Variant& out);
// True when `raw` already is what a field of `type` stores (no conversion needed).
bool SqliteValueIsStored(const Variant& raw, TFieldType type, int size);
// The value as text, as a memo column shows any value.
QString SqliteValueAsText(const Variant& raw);
// The type a column without a usable declared type takes from a value of this class.
TFieldType SqliteTypeOfValue(const Variant& raw);

// ISO texts of dates and back.
QString IsoDateTimeText(double value, TFieldType type);
bool ParseIsoDateTime(const QString& text, double& value);
