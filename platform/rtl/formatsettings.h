// Locale data for number, currency and date/time text.
//
// One process-wide instance (`FormatSettings()`) drives every routine that has no explicit
// settings argument. It starts as the English set; `SetFormatSettings` replaces it and
// `ResetFormatSettings` returns to the English defaults.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

struct TFormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QString CurrencyString = QStringLiteral("$");
  // Positive currency layout: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  quint8 CurrencyFormat = 0;
  // Negative currency layout, 0..15 as the classic run-time library numbers them.
  quint8 NegCurrFormat = 0;
  quint8 CurrencyDecimals = 2;
  QChar DateSeparator = u'.';
  QChar TimeSeparator = u':';
  QChar ListSeparator = u',';
  QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QStringList ShortMonthNames;  // 12 entries, January first
  QStringList LongMonthNames;   // 12 entries
  QStringList ShortDayNames;    // 7 entries, Sunday first
  QStringList LongDayNames;     // 7 entries
  int TwoDigitYearCenturyWindow = 50;

  TFormatSettings();

  // The English defaults (what a default-constructed value holds).
  static TFormatSettings English();
  // A Turkish set: "," decimal, "." thousands, Turkish month and day names, "TL".
  static TFormatSettings Turkish();
  // Locale-independent text ("." decimal, "mm/dd/yyyy", English names), for files and logs.
  static TFormatSettings Invariant();
  // Separators, currency symbol, AM/PM markers and month and day names of `locale`; the
  // date and time formats stay the defaults ("dd.mm.yyyy", "hh:nn:ss").
  static TFormatSettings FromLocale(const QLocale& locale);
};

// The process-wide settings. Reading is cheap; the reference stays valid until the next
// SetFormatSettings/ResetFormatSettings call (do not change the settings while other threads
// format text).
const TFormatSettings& FormatSettings();
// Replaces the process-wide settings.
void SetFormatSettings(const TFormatSettings& settings);
// Back to the English defaults.
void ResetFormatSettings();
