// Fuzz target: outside text through the script API's readers. The first byte picks the
// reader, the rest is the text (UTF-8). Every reader either answers or raises our own
// exception; the pair colour reader always answers with alpha 255. The routines' readers
// (modes 4 to 7) never raise: unscrambling, JSON paths (the text up to the first line break is
// the JSON, the rest the keys), the hex text of "HexToColor", and scramble round trips.
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/uitypes.h"
#include "scriptapi/bridge/hex_colour.h"
#include "scriptapi/bridge/value_conversion.h"
#include "scriptapi/routines/colours.h"
#include "scriptapi/routines/json_path.h"
#include "scriptapi/routines/scrambler.h"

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
    switch (data[0] % 8) {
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
    case 4: {
      const QString plain = QvUnscramble(text);
      if (QvUnscramble(QvScramble(plain)) != plain) std::abort();
      break;
    }
    case 5: {
      const qsizetype nl = text.indexOf(u'\n');
      QvJsonPath(nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1));
      break;
    }
    case 6:
      QvHexTextToColor(text);
      break;
    case 7:
      if (QvUnscramble(QvScramble(text)) != text) std::abort();
      break;
    }
  } catch (const Exception&) {
    if (data[0] % 8 >= 4) std::abort();  // the routines' readers never raise
  }
  return 0;
}
