// The pack's item lists in form text: list box items, tree columns and nodes are written as
// collections ("Items = < item Text = 'a' end >"), read back in order, and a value of the
// wrong kind is a clear error of that line (the rest of the form still reads).
#pragma once

#include "platform/objtext/objtree.h"
#include "platform/rtl/exceptions.h"

#include <vector>

namespace KitFormText {

inline QString String(const TObjValue& v, const char* AName) {
  if (v.Kind != TObjValueKind::String) throw EConvertError(QStringLiteral("%1 needs a text").arg(QLatin1String(AName)));
  return v.Text;
}

inline qint64 Integer(const TObjValue& v, const char* AName) {
  qint64 out = 0;
  if (!v.ToInteger(out)) throw EConvertError(QStringLiteral("%1 needs a whole number").arg(QLatin1String(AName)));
  return out;
}

inline double Number(const TObjValue& v, const char* AName) {
  double out = 0;
  if (!v.ToFloat(out)) throw EConvertError(QStringLiteral("%1 needs a number").arg(QLatin1String(AName)));
  return out;
}

inline bool Boolean(const TObjValue& v, const char* AName) {
  if (v.Kind == TObjValueKind::Ident) {
    if (v.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (v.Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  }
  throw EConvertError(QStringLiteral("%1 needs True or False").arg(QLatin1String(AName)));
}

inline const std::vector<std::vector<TObjProperty>>& Items(const TObjValue& v, const char* AName) {
  if (v.Kind != TObjValueKind::Collection) throw EConvertError(QStringLiteral("%1 needs a collection").arg(QLatin1String(AName)));
  return v.CollectionItems;
}

inline TObjValue Collection() {
  TObjValue v;
  v.Kind = TObjValueKind::Collection;
  return v;
}

inline TObjValue Boolean(bool b) { return TObjValue::Ident(b ? QStringLiteral("True") : QStringLiteral("False")); }

}  // namespace KitFormText
