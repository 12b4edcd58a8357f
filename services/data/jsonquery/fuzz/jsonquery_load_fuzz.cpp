// Fuzz target: any text loads without raising; a dataset that opened serialises to JSON that
// loads again into the same rows (the second serialisation equals the first).
#include "services/data/jsonquery/json_query.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  TQvJsonQuery q;
  try {
    q.SetJSONText(text);
  } catch (...) {
    std::abort();
  }
  if (!q.Active()) {
    if (q.GetJSONString() != QLatin1String("[]")) std::abort();
    return 0;
  }
  const QString once = q.GetJSONString();
  TQvJsonQuery again;
  again.SetJSONText(once);
  if (again.GetJSONString() != once || again.RowCount() != q.RowCount()) std::abort();
  return 0;
}
