/*
 * Gives type kinds printable names and folds identifiers to one case so that they compare by ASCII
 * letters alone.
 */
#include "platform/typeinfo/typekinds.h"

QString TypeKindName(TTypeKind kind) {
  // Indexed by the enum's number, so the order must match TTypeKind: tkSet is 6 and names[6] is
  // "tkSet".
  static const char* const names[] = {"tkNone",    "tkInteger", "tkChar",    "tkEnumeration", "tkFloat",
                                      "tkString",  "tkSet",     "tkClass",   "tkMethod",      "tkWChar",
                                      "tkLString", "tkWString", "tkVariant", "tkArray",       "tkRecord",
                                      "tkInterface", "tkInt64", "tkDynArray", "tkUString",    "tkClassRef",
                                      "tkPointer", "tkProcedure"};
  const auto i = size_t(kind);
  return i < sizeof(names) / sizeof(names[0]) ? QString::fromLatin1(names[i]) : QStringLiteral("tkUnknown");
}

QString FoldName(const QString& name) {
  QString out = name;
  QChar* p = out.data();
  for (qsizetype i = 0, n = out.size(); i < n; ++i) {
    const char16_t c = p[i].unicode();
    // 'A' (65) becomes 'a' (97); 'Ä' stays unchanged.
    if (c >= u'A' && c <= u'Z') p[i] = QChar(char16_t(c + 32));
  }
  return out;
}
