// Column types of SQL Server results and reading their values from db-lib.
//
// Types map plainly: int kinds to integer fields, bit ftBoolean, float ftFloat, real ftSingle,
// decimal/numeric ftFMTBcd (their decimal text kept), money ftCurrency, the date and time kinds
// to date fields, uniqueidentifier ftGuid ("{...}" text), texts wide (db-lib hands every text
// over as UTF-8 and does not tell n-types apart): sized ones ftWideString(n), (max) and the text
// kinds memos; binary kinds blobs.
#pragma once

#include "platform/data/mssql/mssqlconnection.h"

struct TMSSQLColumnType {
  TFieldType Type = ftWideMemo;
  int Size = 0;
};

// From db-lib's column type and length (in bytes of UTF-8 for texts).
TMSSQLColumnType MapMSSQLColumn(int dbType, int length);

// Reads the columns and every row of the current result set; false when the rows broke off.
bool ReadMSSQLResult(tds_dblib_dbprocess* proc, TMSSQLResult& result);
