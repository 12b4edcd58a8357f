// Fuzz target: the first line is a path, the rest a JSON document; the walk either finds a node
// of the document or raises one of its messages, and never reads outside the document.
#include "services/json/json_path.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype nl = text.indexOf(u'\n');
  const QString path = nl < 0 ? text : text.left(nl);
  std::unique_ptr<JsonValue> doc = ParseJson(QStringView(nl < 0 ? QString() : text.mid(nl + 1)));
  const QStringList tokens = QvJsonPathTokens(path);
  for (const QString& t : tokens)
    if (t.isEmpty()) std::abort();
  try {
    JsonValue* found = QvJsonWalkPath(doc.get(), path);
    if (!found && !tokens.isEmpty()) std::abort();
    if (found) (void)WriteJson(*found);
  } catch (const Exception& e) {
    if (!e.Message().startsWith(QLatin1String("Expected ")) && !e.Message().startsWith(QLatin1String("JSON ")))
      std::abort();
  }
  return 0;
}
