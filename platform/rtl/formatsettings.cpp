// The English and Turkish locale sets and the process-wide instance.
#include "platform/rtl/formatsettings.h"

namespace {

// Builds complete sets of separators, currency layout, date patterns and name lists, and holds the
// one set shared by the whole process. Each factory starts from the default constructor's English
// values and overwrites only what differs, so a field it leaves alone stays English. The shared
// set is reached through Current(): FormatSettings() hands out a reference to it, while
// SetFormatSettings() and ResetFormatSettings() assign into it without a lock.
QStringList Split(const char16_t* text) { return QString::fromUtf16(text).split(u'|'); }

// The function-local static is built on first use, so code running during static initialization of
// another source file can already read it.
TFormatSettings& Current() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace

// The name lists need 12 and 7 entries: FromLocale() writes into them by index and relies on these
// sizes.
TFormatSettings::TFormatSettings()
    : ShortMonthNames(Split(u"Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec")),
      LongMonthNames(Split(u"January|February|March|April|May|June|July|August|September|"
                           u"October|November|December")),
      ShortDayNames(Split(u"Sun|Mon|Tue|Wed|Thu|Fri|Sat")),
      LongDayNames(Split(u"Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday")) {}

TFormatSettings TFormatSettings::English() { return TFormatSettings(); }

TFormatSettings TFormatSettings::Turkish() {
  TFormatSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'.';
  s.CurrencyString = QStringLiteral("TL");
  s.CurrencyFormat = 3;  // "1 TL"
  s.NegCurrFormat = 8;   // "-1 TL"
  s.CurrencyDecimals = 2;
  s.DateSeparator = u'.';
  s.TimeSeparator = u':';
  s.ListSeparator = u';';
  s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  s.LongDateFormat = QStringLiteral("d mmmm yyyy dddd");
  s.ShortTimeFormat = QStringLiteral("hh:nn");
  s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  s.TimeAMString = QString::fromUtf16(u"ÖÖ");
  s.TimePMString = QString::fromUtf16(u"ÖS");
  s.ShortMonthNames = Split(u"Oca|Şub|Mar|Nis|May|Haz|Tem|Ağu|Eyl|Eki|Kas|Ara");
  s.LongMonthNames = Split(u"Ocak|Şubat|Mart|Nisan|Mayıs|Haziran|Temmuz|Ağustos|Eylül|Ekim|"
                           u"Kasım|Aralık");
  s.ShortDayNames = Split(u"Paz|Pzt|Sal|Çar|Per|Cum|Cmt");
  s.LongDayNames = Split(u"Pazar|Pazartesi|Salı|Çarşamba|Perşembe|Cuma|Cumartesi");
  return s;
}

TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings s;
  // U+00A4 is the generic currency sign, which ties the text to no particular country.
  s.CurrencyString = QString(QChar(0x00A4));
  s.DateSeparator = u'/';
  s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
  s.LongDateFormat = QStringLiteral("dddd, dd mmmm yyyy");
  return s;
}

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale) {
  TFormatSettings s;
  // A separator field holds one QChar, so locale text that is empty or longer than one unit keeps
  // the default instead.
  auto single = [](const QString& text, QChar fallback) {
    return text.size() == 1 ? text[0] : fallback;
  };
  s.DecimalSeparator = single(locale.decimalPoint(), s.DecimalSeparator);
  s.ThousandSeparator = single(locale.groupSeparator(), s.ThousandSeparator);
  // With a decimal "," and a group separator that is not one character long, the fallback ","
  // would make both equal. A null QChar then marks that there is no usable thousands separator.
  if (s.ThousandSeparator == s.DecimalSeparator) s.ThousandSeparator = QChar();
  const QString currency = locale.currencySymbol();
  if (!currency.isEmpty()) s.CurrencyString = currency;
  if (!locale.amText().isEmpty()) s.TimeAMString = locale.amText();
  if (!locale.pmText().isEmpty()) s.TimePMString = locale.pmText();
  for (int m = 1; m <= 12; ++m) {
    const QString shortName = locale.monthName(m, QLocale::ShortFormat);
    const QString longName = locale.monthName(m, QLocale::LongFormat);
    // An empty name from the locale leaves the English entry, so the list never gets a blank or
    // changes length.
    if (!shortName.isEmpty()) s.ShortMonthNames[m - 1] = shortName;
    if (!longName.isEmpty()) s.LongMonthNames[m - 1] = longName;
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday = 1 ... Sunday = 7
    const QString shortName = locale.dayName(qtDay, QLocale::ShortFormat);
    const QString longName = locale.dayName(qtDay, QLocale::LongFormat);
    if (!shortName.isEmpty()) s.ShortDayNames[d] = shortName;
    if (!longName.isEmpty()) s.LongDayNames[d] = longName;
  }
  return s;
}

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(const TFormatSettings& settings) {
  // Repairs are made on a copy because the argument is const and may be the shared object itself.
  TFormatSettings copy = settings;
  // Name lists of the wrong length would index out of range later; fill them from English.
  const TFormatSettings english;
  if (copy.ShortMonthNames.size() != 12) copy.ShortMonthNames = english.ShortMonthNames;
  if (copy.LongMonthNames.size() != 12) copy.LongMonthNames = english.LongMonthNames;
  if (copy.ShortDayNames.size() != 7) copy.ShortDayNames = english.ShortDayNames;
  if (copy.LongDayNames.size() != 7) copy.LongDayNames = english.LongDayNames;
  // The object is overwritten in place, so a reference taken earlier from FormatSettings() sees
  // the new contents.
  Current() = std::move(copy);
}

void ResetFormatSettings() { Current() = TFormatSettings(); }
