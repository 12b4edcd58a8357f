#include "scriptapi/bridge/value_conversion.h"

#include "platform/rtl/numconv.h"
#include "platform/typeinfo/rtti.h"
#include "platform/typeinfo/typeinfo.h"

namespace {

Variant ColourValue(const Variant& value) {
  QString text = VarToStr(value).trimmed();
  if (text.startsWith(QLatin1Char('#'))) text = QStringLiteral("$FF") + text.mid(1);
  qint64 n = 0;
  if (TryStrToInt64(text, n)) return Variant(qint64(quint32(n)));
  return Variant(qint64(quint32(VarToInt(value))));
}

} // namespace

TValue QvVariantToTypedValue(const TTypeInfo* type, const Variant& value) {
  if (!type) return TValue::FromVariant(nullptr, value);
  switch (type->Kind()) {
  case TTypeKind::tkInteger:
    if (type->Name().compare(QLatin1String("TAlphaColor"), Qt::CaseInsensitive) == 0)
      return TValue::FromVariant(type, ColourValue(value));
    return TValue::FromVariant(type, Variant(VarToInt64(value)));
  case TTypeKind::tkEnumeration: {
    if (IsBooleanType(type)) return TValue::FromVariant(type, Variant(VarToBool(value)));
    const auto* e = static_cast<const TEnumTypeInfo*>(type);
    const int ordinal = VarIsStr(value) ? e->ValueOf(VarToStr(value).trimmed()) : -1;
    return TValue::FromVariant(type, Variant(ordinal >= 0 ? ordinal : VarToInt(value)));
  }
  case TTypeKind::tkFloat:
    return TValue::FromVariant(type, Variant(VarToDouble(value)));
  case TTypeKind::tkString:
  case TTypeKind::tkLString:
  case TTypeKind::tkWString:
  case TTypeKind::tkUString:
    return TValue::FromVariant(type, Variant(VarToStr(value)));
  case TTypeKind::tkInt64:
    return TValue::FromVariant(type, Variant(VarToInt64(value)));
  default:
    return TValue::FromVariant(type, value);
  }
}
