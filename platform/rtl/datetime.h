// Dates and times as `TDateTime`: days since 1899-12-30 with the time of day as the fraction.
//
// Negative values are dates before 1899-12-30; their fraction still counts forward from
// midnight with the sign of the whole value (-1.25 is 1899-12-29 06:00), as the classic
// run-time library does it. Every text routine uses the process-wide FormatSettings()
// unless settings are passed.
//
// A value before 0001-01-01, NaN, an infinity or a magnitude above 1E8 days decodes to zero
// fields (year, month and day 0), so the text routines show it as "00.00.0000"
// rather than fail; EncodeDate and IncMonth refuse to build such a value.
#pragma once

#include "platform/rtl/formatsettings.h"

#include <QDateTime>
#include <QString>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;
// Days between 0001-01-01 and 1899-12-30.
constexpr int DateDelta = 693594;
// The classic bounds of the date range: 0100-01-01 and 9999-12-31 23:59:59.999. The routines
// here accept every date from 0001-01-01 (-693593) on.
constexpr double MinDateTime = -657434.0;
constexpr double MaxDateTime = 2958465.99999999;

// ShortDateFormat + " " + LongTimeFormat; the time is left out at midnight.
QString DateTimeToStr(TDateTime v);
QString DateTimeToStr(TDateTime v, const TFormatSettings& settings);
QString DateToStr(TDateTime v);
QString DateToStr(TDateTime v, const TFormatSettings& settings);
QString TimeToStr(TDateTime v);
QString TimeToStr(TDateTime v, const TFormatSettings& settings);

// Reads date and/or time: the date in the order of ShortDateFormat with the date separator
// (two fields mean the current year), the time as hours, minutes, optional seconds and
// milliseconds with the time separator and an optional AM/PM marker. Blanks between fields
// are skipped. Two-digit years use the century window.
bool TryStrToDateTime(const QString& s, TDateTime& v);
bool TryStrToDateTime(const QString& s, TDateTime& v, const TFormatSettings& settings);
bool TryStrToDate(const QString& s, TDateTime& v);
bool TryStrToDate(const QString& s, TDateTime& v, const TFormatSettings& settings);
bool TryStrToTime(const QString& s, TDateTime& v);
bool TryStrToTime(const QString& s, TDateTime& v, const TFormatSettings& settings);
// EConvertError "'%s' is not a valid date and time" / "... valid date" / "... valid time".
TDateTime StrToDateTime(const QString& s);
TDateTime StrToDate(const QString& s);
TDateTime StrToTime(const QString& s);

bool TryEncodeDate(int y, int m, int d, TDateTime& v);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& v);
// EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int y, int m, int d);
// EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int h, int n, int s, int ms);
void DecodeDate(TDateTime v, int& y, int& m, int& d);
void DecodeTime(TDateTime v, int& h, int& n, int& s, int& ms);
void DecodeDateTime(TDateTime v, int& y, int& m, int& d, int& h, int& n, int& s, int& ms);
TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime v);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// Adds months, clamping the day to the target month's length; keeps the time of day.
TDateTime IncMonth(TDateTime v, int months = 1);
// Whole days / the time fraction of a value.
TDateTime DateOf(TDateTime v);
TDateTime TimeOf(TDateTime v);

// Format codes (case-insensitive): c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz t tt am/pm a/p ampm / : "text" 'text'. "m"/"mm" after an hour code (only
// literals between) means minutes. Other characters are copied.
QString FormatDateTime(const QString& fmt, TDateTime v);
QString FormatDateTime(const QString& fmt, TDateTime v, const TFormatSettings& settings);

// "yyyy-mm-ddThh:nn:ss.zzzZ" when asUTC (the value is taken as UTC), else local time with its
// offset ("+02:00").
QString DateToISO8601(TDateTime v, bool asUTC = true);
// Reads "yyyy-mm-dd", "yyyymmdd", with optional "Thh:nn[:ss[.zzz]]" and "Z" or "+hh[:mm]".
// With returnUTC the result is UTC, else it is converted to local time. A value without a
// zone is taken as written.
bool TryISO8601ToDate(const QString& s, TDateTime& v, bool returnUTC = true);
// EConvertError "'%s' is not a valid ISO 8601 date".
TDateTime ISO8601ToDate(const QString& s, bool returnUTC = true);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// QDateTime conversions. The TDateTime is read as local wall-clock time unless a time spec
// is given. An invalid QDateTime converts to 0.
QDateTime DateTimeToQDateTime(TDateTime v, Qt::TimeSpec spec = Qt::LocalTime);
TDateTime QDateTimeToDateTime(const QDateTime& dt);
