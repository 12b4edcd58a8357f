/*
 * Maps field types to the storage class their values are kept in and to their names.
 */
#include "platform/data/datatypes.h"

TFieldStorage StorageOf(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
      return TFieldStorage::Integer;
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
      return TFieldStorage::Float;
    case ftBCD:
    case ftFMTBcd:
      return TFieldStorage::Bcd;
    case ftBoolean:
      return TFieldStorage::Boolean;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftTimeStampOffset:
      return TFieldStorage::DateTime;
    case ftBlob:
      return TFieldStorage::Blob;
    // Takes in strings, memos and GUIDs, and also ftUnknown, so an undefined type is treated as
    // text.
    default:
      return TFieldStorage::Text;
  }
}

// Uses the enum value as an index, so the names given to QV_ENUM must stay in declaration order.
QString FieldTypeName(TFieldType type) {
  const QStringList& names = TTypeOf<TFieldType>::Get()->Names();
  return int(type) >= 0 && int(type) < names.size() ? names[int(type)] : QStringLiteral("ftUnknown");
}

bool IsSizedText(TFieldType type) { return type == ftString || type == ftWideString; }
