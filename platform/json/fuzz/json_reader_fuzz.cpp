// Fuzz target: any bytes through the reader; whatever it accepts must write out in every style,
// read back, and write out again to the same text (doubles are written with 15 digits, so the
// first write may round; from then on the text is stable).
#include "platform/json/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::unique_ptr<JsonValue> value = ParseJson(bytes);
  if (!value) return 0;
  for (JsonStyle style : {JsonStyle::Escaped, JsonStyle::Raw, JsonStyle::Pretty}) {
    const QByteArray text = WriteJsonUtf8(*value, style);
    std::unique_ptr<JsonValue> again = ParseJson(text);
    if (!again || WriteJsonUtf8(*again, style) != text) std::abort();
  }
  return 0;
}
