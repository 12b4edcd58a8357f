/*
 * Turns the current db-lib result set into columns and records for a dataset. ReadMSSQLResult
 * first fixes a field type for each column through MapMSSQLColumn, then walks the rows, where
 * ReadValue decodes a cell by its wire type. A last step brings the value into the storage its
 * field type expects. Mapping and decoding list the wire types separately, so a type added to one
 * usually needs a case in the other.
 */
#include "platform/data/mssql/mssqltypes.h"

#include "platform/rtl/datetime.h"

#include <sybfront.h>
#include <sybdb.h>

TMSSQLColumnType MapMSSQLColumn(int dbType, int length) {
  switch (dbType) {
    case SYBINT4: return {ftInteger, 0};
    case SYBINT2: return {ftSmallint, 0};
    case SYBINT1: return {ftByte, 0};
    case SYBINT8: return {ftLargeint, 0};
    case SYBBIT:
    case SYBBITN: return {ftBoolean, 0};
    case SYBFLT8: return {ftFloat, 0};
    case SYBREAL: return {ftSingle, 0};
    case SYBDECIMAL:
    case SYBNUMERIC: return {ftFMTBcd, 0};
    case SYBMONEY:
    case SYBMONEY4: return {ftCurrency, 0};
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBMSDATETIME2: return {ftDateTime, 0};
    case SYBMSDATE: return {ftDate, 0};
    case SYBMSTIME: return {ftTime, 0};
    case SYBMSDATETIMEOFFSET: return {ftTimeStampOffset, 0};
    // Size 38 fits the text ReadValue builds: 36 digits and hyphens plus the two braces.
    case 36: return {ftGuid, 38};  // uniqueidentifier
    case SYBBINARY:
    case SYBVARBINARY:
    case SYBIMAGE: return {ftBlob, 0};
    case SYBTEXT:
    case SYBNTEXT: return {ftWideMemo, 0};
    case SYBCHAR:
    case SYBVARCHAR:
      // Texts arrive as UTF-8, up to four bytes a character; (max) kinds have no limit.
      if (length <= 0 || length > 32000) return {ftWideMemo, 0};
      // Rounds up to whole characters at four bytes each: 200 bytes give 50, 10 bytes give 3, and
      // the limit of 32000 gives 8000.
      return {ftWideString, (length + 3) / 4};
    default: return {ftWideMemo, 0};
  }
}

namespace {

// uniqueidentifier on the wire; db-lib names no constant for it.
constexpr int kSybUnique = 36;

QString ConvertToText(DBPROCESS* proc, int type, const BYTE* data, DBINT len) {
  char buf[256];
  // One byte of the buffer is held back for the terminator written at buf[n].
  DBINT n = dbconvert(proc, type, data, len, SYBCHAR, reinterpret_cast<BYTE*>(buf), sizeof(buf) - 1);
  if (n < 0) return QString();
  buf[n] = 0;
  return QString::fromUtf8(buf, n).trimmed();
}

// The wire type picks the decoding; `target` matters only in the default case. A null cell is
// caught before any pointer is read.
Variant ReadValue(DBPROCESS* proc, int c, TFieldType target) {
  const BYTE* data = dbdata(proc, c);
  const DBINT len = dbdatlen(proc, c);
  if (!data) return Variant::Null();
  const int type = dbcoltype(proc, c);
  switch (type) {
    case SYBINT1: return Variant(qint64(*reinterpret_cast<const DBTINYINT*>(data)));
    case SYBINT2: return Variant(qint64(*reinterpret_cast<const DBSMALLINT*>(data)));
    case SYBINT4: return Variant(qint64(*reinterpret_cast<const DBINT*>(data)));
    case SYBINT8: return Variant(qint64(*reinterpret_cast<const DBBIGINT*>(data)));
    case SYBBIT:
    case SYBBITN: return Variant(*data != 0);
    case SYBFLT8: return Variant(*reinterpret_cast<const DBFLT8*>(data));
    case SYBREAL: return Variant(double(*reinterpret_cast<const DBREAL*>(data)));
    case SYBMONEY:
    case SYBMONEY4: {
      DBFLT8 f = 0;
      dbconvert(proc, type, data, len, SYBFLT8, reinterpret_cast<BYTE*>(&f), sizeof(f));
      return Variant(f);
    }
    case SYBDECIMAL:
    // Stays text because a double keeps about 15 to 17 digits, while a decimal can have 38.
    case SYBNUMERIC: return Variant(ConvertToText(proc, type, data, len));
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBMSDATE:
    case SYBMSTIME:
    case SYBMSDATETIME2:
    case SYBMSDATETIMEOFFSET: {
      DBDATEREC2 r{};
      if (dbanydatecrack(proc, &r, type, data) == FAIL) return Variant::Null();
      double date = 0, time = 0;
      // The cracked month counts from 0, so January needs the added 1. A plain time carries no
      // date, and its date part stays 0.
      if (type != SYBMSTIME) TryEncodeDate(r.dateyear, r.datemonth + 1, r.datedmonth, date);
      // Nanoseconds are cut to milliseconds: 123456789 becomes 123.
      TryEncodeTime(r.datehour, r.dateminute, r.datesecond, r.datensecond / 1000000, time);
      return Variant::FromDate(date + time);
    }
    case kSybUnique: return Variant(u'{' + ConvertToText(proc, type, data, len).toUpper() + u'}');
    case SYBBINARY:
    case SYBVARBINARY:
    // Latin-1 gives each byte the character of the same number, 0xFF to U+00FF, so binary data
    // survives as text.
    case SYBIMAGE: return Variant(QString::fromLatin1(reinterpret_cast<const char*>(data), len));
    default: {
      // Blob storage keeps the bytes one to a character; other storage gets the UTF-8 decoded.
      if (StorageOf(target) == TFieldStorage::Blob)
        return Variant(QString::fromLatin1(reinterpret_cast<const char*>(data), len));
      return Variant(QString::fromUtf8(reinterpret_cast<const char*>(data), len));
    }
  }
}

}  // namespace

// Old contents of `result` are dropped first. After a false return it still holds the columns and
// the rows read before the break.
bool ReadMSSQLResult(DBPROCESS* proc, TMSSQLResult& result) {
  const int ncol = dbnumcols(proc);
  result.Columns.clear();
  result.Rows.clear();
  for (int c = 1; c <= ncol; ++c) {
    TMSSQLColumn col;
    col.Name = QString::fromUtf8(dbcolname(proc, c));
    TMSSQLColumnType t = MapMSSQLColumn(dbcoltype(proc, c), dbcollen(proc, c));
    col.Type = t.Type;
    col.Size = t.Size;
    // An expression without an alias has no name; as the second column it becomes COLUMN2.
    if (col.Name.isEmpty()) col.Name = QStringLiteral("COLUMN%1").arg(c);
    result.Columns.append(col);
  }
  RETCODE rc;
  while ((rc = dbnextrow(proc)) != NO_MORE_ROWS) {
    if (rc == FAIL) return false;
    // Anything but a regular row, such as a compute row, has other columns than those bound above.
    if (rc != REG_ROW) continue;
    TDataSet::TRecord rec;
    rec.reserve(ncol);
    for (int c = 1; c <= ncol; ++c) {
      // db-lib numbers columns from 1, the list from 0.
      const TFieldType t = result.Columns[c - 1].Type;
      Variant v = ReadValue(proc, c, t);
      // Into the storage of the field type: integers 64-bit, texts as text.
      if (v.VType() != varNull) {
        switch (StorageOf(t)) {
          case TFieldStorage::Float:
            if (v.VType() != varDouble) v = Variant(VarToDouble(v));
            break;
          case TFieldStorage::Text:
          case TFieldStorage::Bcd:
          case TFieldStorage::Blob:
            if (!VarIsStr(v)) v = Variant(VarToStr(v));
            break;
          default:
            break;
        }
      }
      rec.append(std::move(v));
    }
    result.Rows.append(std::move(rec));
  }
  return true;
}
