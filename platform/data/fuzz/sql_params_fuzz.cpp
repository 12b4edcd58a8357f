// Fuzz target: any text through the parameter scanner and the declared-type mapping.
// The scanner must account for every placeholder it writes, give distinct names, and leave a
// text without parameters as it was (but for "::"); the type mapping and value fitting must
// accept any declared type and any text.
#include "platform/data/params.h"
#include "platform/data/sqlite/sqlitetypes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  int written = 0;
  TSqlParamScan scan = ScanSqlParams(text, [&](int index, const QString& name) {
    ++written;
    if (index < 0 || name.isEmpty()) std::abort();
    return QStringLiteral("\x01");
  });
  if (written != scan.Occurrences.size()) std::abort();
  if (scan.Sql.count(QChar(1)) < written) std::abort();
  for (int i = 0; i < scan.Names.size(); ++i)
    for (int j = i + 1; j < scan.Names.size(); ++j)
      if (scan.Names[i].compare(scan.Names[j], Qt::CaseInsensitive) == 0) std::abort();
  for (int o : scan.Occurrences)
    if (o < 0 || o >= scan.Names.size()) std::abort();
  if (scan.Names.isEmpty() && !text.contains(QLatin1String("::")) && scan.Sql != text) std::abort();

  TSqliteColumnType t = MapSqliteDeclaredType(text);
  if (t.Size < 0) std::abort();
  const TFieldType types[] = {ftBoolean, ftDateTime, ftDate, ftTime, ftLargeint, ftWideString, ftWideMemo, ftBlob, ftFloat};
  for (TFieldType type : types) {
    Variant out;
    FitSqliteValue(Variant(text), type, 8, out);
    FitSqliteValue(Variant::FromString(text, varString), type, 8, out);
  }
  double d = 0;
  ParseIsoDateTime(text, d);
  return 0;
}
