// The enumerations of the data layer: field types and kinds, dataset states, locate options.
#pragma once

#include "platform/typeinfo/builder.h"

enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftWideString,
  ftLargeint,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftWideMemo,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftTimeStampOffset,
  ftSingle,
};
QV_ENUM(TFieldType, "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftAutoInc", "ftBlob", "ftMemo", "ftWideString",
        "ftLargeint", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftWideMemo", "ftLongWord", "ftShortint", "ftByte",
        "ftExtended", "ftTimeStampOffset", "ftSingle")

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
QV_ENUM(TFieldKind, "fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate")

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };
QV_ENUM(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey")

enum TLocateOption { loCaseInsensitive, loPartialKey };
QV_ENUM(TLocateOption, "loCaseInsensitive", "loPartialKey")
using TLocateOptions = TSet<TLocateOption>;
QV_SET(TLocateOptions, TLocateOption)

// How a field type keeps its value.
enum class TFieldStorage { Text, Integer, Float, Bcd, Boolean, DateTime, Blob };
TFieldStorage StorageOf(TFieldType type);
// "ftInteger", ...
QString FieldTypeName(TFieldType type);
// Text types whose Size limits the length of a value (ftString, ftWideString with Size > 0).
bool IsSizedText(TFieldType type);
