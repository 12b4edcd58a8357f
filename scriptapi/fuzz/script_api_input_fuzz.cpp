// Fuzz target: outside text through the script API's readers. The first byte picks the
// reader, the rest is the text (UTF-8). Every reader either answers or raises our own
// exception; the pair colour reader always answers with alpha 255.
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/uitypes.h"
#include "scriptapi/bridge/hex_colour.h"
#include "scriptapi/bridge/value_conversion.h"

#include <cstdint>
#include <cstdlib>

namespace {

const TTypeInfo* PropertyType(const TClassInfo* cls, const char* name) {
  return cls->FindProperty(QLatin1String(name))->Type;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    switch (data[0] % 4) {
    case 0:
      if ((quint32(QvHexToColorValue(text)) >> 24) != 0xFFu) std::abort();
      break;
    case 1:  // a colour property value from script text
      QvVariantToTypedValue(PropertyType(TBrush::StaticClass(), "Color"), Variant(text));
      break;
    case 2:  // an enumeration by name or ordinal text
      QvVariantToTypedValue(PropertyType(TBrush::StaticClass(), "Kind"), Variant(text));
      break;
    case 3:  // integer, float and 64-bit readings of the same text
      QvVariantToTypedValue(TTypeOf<qint32>::Get(), Variant(text));
      QvVariantToTypedValue(TTypeOf<double>::Get(), Variant(text));
      QvVariantToTypedValue(TTypeOf<qint64>::Get(), Variant(text));
      break;
    }
  } catch (const Exception&) {
  }
  return 0;
}
