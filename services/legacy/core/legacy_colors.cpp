/*
 * Builds an object with one writable colour per entry of the script colour list, and reads hex
 * colour texts. The name table, the index constants and the script properties are expanded from
 * the same macro list, so one position means the same colour in all three. Changes touch only the
 * object's own values, not the constant table.
 */
#include "services/legacy/core/legacy_colors.h"

#include "platform/typeinfo/builder.h"
#include "scriptapi/routines/colour_table.h"

namespace {

struct Entry {
  const char* Name;
  quint32 WebValue;
};

#define QV_COLOUR_ENTRY(Name, Value) {#Name, Value},
constexpr Entry kColours[] = {QV_SCRIPT_COLOURS(QV_COLOUR_ENTRY)};
#undef QV_COLOUR_ENTRY

// Gives each colour its list position as a compile-time constant, which the property lambdas below
// use as their index.
enum : int {
#define QV_COLOUR_INDEX(Name, Value) k_##Name,
  QV_SCRIPT_COLOURS(QV_COLOUR_INDEX)
#undef QV_COLOUR_INDEX
};

bool IsLegacyName(const QLatin1String& name) {
  for (const char* n : {"clLtGray", "clMedGray", "clDkGray", "clMoneyGreen", "clLegacySkyBlue", "clCream", "clNull"})
    if (name == QLatin1String(n)) return true;
  return false;
}

// Reads two hex digits starting at `at`. The sign test is needed because toInt accepts "+F" as 15;
// here such a pair gives 0.
int HexPair(const QString& s, int at) {
  if (at + 2 > s.size()) return 0;
  bool ok = false;
  const int v = s.mid(at, 2).toInt(&ok, 16);
  return ok && s[at] != u'+' && s[at] != u'-' ? v : 0;
}

} // namespace

QV_CLASS(TqvAlphaColor, TPersistent)
  .Constructor("Create", [] { return new TqvAlphaColor(); })
  .ClassMethod("qvHexToColor", &TqvAlphaColor::qvHexToColor).Params({"AHexValue"})
#define QV_COLOUR_PROPERTY(Name, Value)                                                              \
  .Property(#Name, [](const TqvAlphaColor& c) { return c.ValueAt(k_##Name); },                      \
            [](TqvAlphaColor& c, TAlphaColor v) { c.SetValueAt(k_##Name, v); }).Public().As("TAlphaColor")
  QV_SCRIPT_COLOURS(QV_COLOUR_PROPERTY)
#undef QV_COLOUR_PROPERTY
QV_END_CLASS

TqvAlphaColor::TqvAlphaColor() {
  // Values are appended in table order, which ValueOf relies on when it finds a name in kColours
  // and returns FValues at that index.
  FValues.reserve(int(std::size(kColours)));
  for (const Entry& e : kColours) FValues << (IsLegacyName(QLatin1String(e.Name)) ? 0u : e.WebValue);
}

QString TqvAlphaColor::NameAt(int index) const {
  return index >= 0 && index < int(std::size(kColours)) ? QLatin1String(kColours[index].Name) : QString();
}

void TqvAlphaColor::SetValueAt(int index, TAlphaColor value) {
  if (index >= 0 && index < FValues.size()) FValues[index] = value;
}

TAlphaColor TqvAlphaColor::ValueOf(const QString& name) const {
  for (int i = 0; i < int(std::size(kColours)); ++i)
    if (name == QLatin1String(kColours[i].Name)) return FValues[i];
  return 0;
}

TAlphaColor TqvAlphaColor::qvHexToColor(const QString& hexValue) {
  // "#zz8000" becomes "zz8000": red is invalid and gives 0, green is 0x80, blue 0, so the result
  // is 0xFF008000.
  QString s = hexValue.trimmed();
  s.remove(u'#');
  s.remove(u'$');
  return 0xFF000000u | (TAlphaColor(HexPair(s, 0)) << 16) | (TAlphaColor(HexPair(s, 2)) << 8) | TAlphaColor(HexPair(s, 4));
}
