/*
 * Pins down the behaviour of TDateTime, a double whose whole part counts days from 30 December
 * 1899 and whose fraction is the time of day. The tests go from encoding and decoding through
 * month arithmetic, formatting and parsing to ISO 8601 and QDateTime, and end with random input.
 * Many expected values are built with the encoding functions, so a failure there makes later
 * results unreliable. Parser tests preset the output to a marker that has to survive a failed
 * call. Default format settings are shared, so a test that changes them must restore them.
 */
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

namespace {

// Resets the shared format settings when the scope is left, also after a failed ASSERT, which
// returns from the test early.
struct SettingsGuard {
  ~SettingsGuard() { ResetFormatSettings(); }
};

QString Q(const char* s) { return QString::fromUtf8(s); }

// Minute, second and millisecond have one digit so that zero padding shows, and the hour is past
// noon so that 12-hour and 24-hour output differ.
const TDateTime kSample = EncodeDateTime(2026, 12, 21, 14, 5, 9, 7);  // a Monday

TEST(DateTime, EncodeKnownSerials) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // Before day zero the time still runs forward but is subtracted from the whole part: 29 December
  // is -1 and 06:00 is 0.25, which gives -1.25.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DateTime, EncodeRejectsImpossibleParts) {
  const int badDates[][3] = {{2023, 2, 29}, {2024, 2, 30}, {0, 1, 1},   {10000, 1, 1},
                             {2024, 0, 1},  {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& d : badDates) {
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v));
    EXPECT_EQ(v, 123);
    try {
      EncodeDate(d[0], d[1], d[2]);
      ADD_FAILURE() << d[0] << "-" << d[1] << "-" << d[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
    }
  }
  const int badTimes[][4] = {{24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& t : badTimes) {
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
    }
  }
}

TEST(DateTime, DecodeAgreesWithTheCivilCalendar) {
  // Every day from 1600 to 2400 by steps that hit every weekday and month end.
  const QDate base(1899, 12, 30);
  // 13 leaves a remainder of 6 when divided by 7, so each step moves one weekday back and seven
  // steps in a row cover the week.
  for (qint64 serial = -109572; serial <= 182623; serial += 13) {
    const QDate q = base.addDays(serial);
    int y = 0, m = 0, d = 0;
    DecodeDate(double(serial), y, m, d);
    ASSERT_EQ(QDate(y, m, d), q) << serial;
    ASSERT_EQ(EncodeDate(q.year(), q.month(), q.day()), double(serial));
    // Qt counts Monday 1 to Sunday 7, DayOfWeek counts Sunday 1 to Saturday 7. The remainder turns
    // 7 into 0 before 1 is added, so Sunday gives 1 and Monday 2.
    ASSERT_EQ(DayOfWeek(double(serial)), q.dayOfWeek() % 7 + 1) << serial;
  }
  EXPECT_EQ(DayOfWeek(0), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(kSample), 2);
}

TEST(DateTime, NegativeValuesAndRounding) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
  EXPECT_EQ(QTime(h, n, s, ms), QTime(6, 0));
  DecodeDateTime(-0.5, y, m, d, h, n, s, ms);  // the day of 1899-12-30, at noon
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 30));
  EXPECT_EQ(h, 12);
  // A hair below midnight rounds up to the next day, not to 24:00.
  DecodeDateTime(1.0 - 1e-10, y, m, d, h, n, s, ms);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 31));
  EXPECT_EQ(h + n + s + ms, 0);
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(QTime(h, n, s, ms), QTime(23, 59, 59, 999));
  // Values outside the calendar decode to zeros instead of garbage.
  for (double bad : {std::nan(""), HUGE_VAL, -1e12, -700000.0}) {
    DecodeDate(bad, y, m, d);
    EXPECT_EQ(y + m + d, 0) << bad;
  }
  EXPECT_EQ(DayOfWeek(std::nan("")), 0);
  EXPECT_NO_THROW(FormatDateTime(QStringLiteral("dddd mmmm yyyy hh:nn c"), std::nan("")));
}

TEST(DateTime, LeapYearsAndIncMonth) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  const TDateTime jan31 = EncodeDateTime(2024, 1, 31, 10, 30, 0, 0);
  // 31 January has no match in February, so the day is cut to the last one of the target month: 29
  // in 2024, 28 in 2025.
  EXPECT_DOUBLE_EQ(IncMonth(jan31, 1), EncodeDateTime(2024, 2, 29, 10, 30, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(jan31, -1), EncodeDateTime(2023, 12, 31, 10, 30, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(jan31, 13), EncodeDateTime(2025, 2, 28, 10, 30, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(jan31, -25), EncodeDateTime(2021, 12, 31, 10, 30, 0, 0));
  // The step crosses day zero, where the sign of the time part flips: 29 December at 06:00 is
  // -1.25, but 29 January at 06:00 is 30.25. Just adding 31 would give 29.75, which is 28 January
  // at 18:00.
  EXPECT_DOUBLE_EQ(IncMonth(-1.25, 1), EncodeDateTime(1900, 1, 29, 6, 0, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(1900, 1, 29, 6, 0, 0, 0), -1), -1.25);
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
  EXPECT_THROW(IncMonth(std::nan(""), 1), EConvertError);
}

TEST(DateTime, FormatDateTimeCodes) {
  // In these formats mm is the month unless an hour code came before it: "hh:mm" gives minutes,
  // also across a quoted literal, while in "hh dd mm" the day code in between makes it the month
  // again. A slash prints the date separator, here a dot. An am/pm marker switches the hour to
  // 12-hour form even though it stands after the hour, so 14 prints as 2.
  const struct {
    const char* fmt;
    const char* out;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2026-12-21 14:05:09.007"},
      {"d/m/yy", "21.12.26"},
      {"dddd, mmmm d", "Monday, December 21"},
      {"ddd mmm", "Mon Dec"},
      {"DDD MMM YYYY", "Mon Dec 2026"},
      {"hh:mm", "14:05"},
      {"h:m:s", "14:5:9"},
      {"h 'x' mm", "14 x 05"},
      {"hh dd mm", "14 21 12"},
      {"mm/dd", "12.21"},
      {"h:nn am/pm", "2:05 pm"},
      {"h:nn AM/PM", "2:05 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"z|zzz", "7|007"},
      {"c", "21.12.2026 14:05:09"},
      {"ddddd", "21.12.2026"},
      {"dddddd", "Monday, December 21, 2026"},
      {"t|tt", "14:05|14:05:09"},
      {"'yyyy' yyyy", "yyyy 2026"},
      {"\"at\" hh", "at 14"},
      {"'unterminated", "unterminated"},
      {"a b x", "a b x"},
      {"", "21.12.2026 14:05:09"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(Q(c.fmt), kSample), Q(c.out)) << c.fmt;
  // Midnight and noon both print as 12: hour 0 must not appear as 0 am, nor hour 12 as 0 pm.
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), EncodeTime(0, 30, 0, 0)), QStringLiteral("12:30 am"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), EncodeTime(12, 0, 0, 0)), QStringLiteral("12:00 pm"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), EncodeDate(5, 1, 1)), QStringLiteral("0005"));
}

TEST(DateTime, StandardTextAndLocales) {
  EXPECT_EQ(DateTimeToStr(kSample), QStringLiteral("21.12.2026 14:05:09"));
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 21)), QStringLiteral("21.12.2026"));
  EXPECT_EQ(DateToStr(kSample), QStringLiteral("21.12.2026"));
  EXPECT_EQ(TimeToStr(kSample), QStringLiteral("14:05:09"));
  const TFormatSettings tr = TFormatSettings::Turkish();
  EXPECT_EQ(FormatDateTime(QStringLiteral("dddd d mmmm, ddd mmm"), kSample, tr),
            QString::fromUtf8("Pazartesi 21 Aralık, Pzt Ara"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn ampm"), kSample, tr), QString::fromUtf8("02:05 ÖS"));
  // Formats that name each other do not recurse forever.
  SettingsGuard guard;
  TFormatSettings loop;
  loop.ShortDateFormat = QStringLiteral("c ddddd");
  loop.LongTimeFormat = QStringLiteral("tt");
  SetFormatSettings(loop);
  // Expanding c leads back to ShortDateFormat, which contains c. The check asks only for some
  // output, since what matters is that the call returns.
  EXPECT_FALSE(DateTimeToStr(kSample).isEmpty());
  // Name lists of the wrong length are refused in favour of the English ones.
  TFormatSettings shortNames;
  shortNames.LongMonthNames = QStringList{QStringLiteral("X")};
  SetFormatSettings(shortNames);
  EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm"), kSample), QStringLiteral("December"));
  // Settings passed directly do not get the English names put in by SetFormatSettings, so a
  // missing day name has to give empty text.
  shortNames.LongDayNames.clear();
  EXPECT_EQ(FormatDateTime(QStringLiteral("dddd"), kSample, shortNames), QString());
}

TEST(DateTime, ReadsDates) {
  // A date without a year, or with only two digits of it, is expected in the current year, so the
  // table is built from today's date. Four digits are taken literally: 0026 is the year 26.
  const int cy = QDate::currentDate().year();
  TDateTime v = 0;
  const struct {
    QString text;
    bool ok;
    QDate date;
  } cases[] = {
      {QStringLiteral("21.12.2026"), true, QDate(2026, 12, 21)},
      {QStringLiteral(" 21 . 12 . 2026 "), true, QDate(2026, 12, 21)},
      {QStringLiteral("1.2.2026"), true, QDate(2026, 2, 1)},
      {QStringLiteral("21.12"), true, QDate(cy, 12, 21)},
      {QStringLiteral("21.12.%1").arg(cy % 100, 2, 10, QChar(u'0')), true, QDate(cy, 12, 21)},
      {QStringLiteral("21.12.0026"), true, QDate(26, 12, 21)},
      {QStringLiteral("29.12.1899"), true, QDate(1899, 12, 29)},
      {QStringLiteral("31.02.2026"), false, {}},
      {QStringLiteral("21/12/2026"), false, {}},
      {QStringLiteral("21.12.2026 x"), false, {}},
      {QStringLiteral("21..2026"), false, {}},
      {QStringLiteral("9999999.1.1"), false, {}},
      {QStringLiteral("abc"), false, {}},
      {QString(), false, {}},
  };
  for (const auto& c : cases) {
    v = -5;
    EXPECT_EQ(TryStrToDate(c.text, v), c.ok) << qPrintable(c.text);
    if (c.ok) EXPECT_EQ(v, EncodeDate(c.date.year(), c.date.month(), c.date.day())) << qPrintable(c.text);
    else EXPECT_EQ(v, -5);
  }
  // The format gives the order of the parts and the separator field the character between them, so
  // both are set for each style.
  TFormatSettings us;
  us.ShortDateFormat = QStringLiteral("m/d/yyyy");
  us.DateSeparator = u'/';
  EXPECT_TRUE(TryStrToDate(QStringLiteral("12/21/2026"), v, us));
  EXPECT_EQ(v, EncodeDate(2026, 12, 21));
  TFormatSettings iso;
  iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  iso.DateSeparator = u'-';
  EXPECT_TRUE(TryStrToDate(QStringLiteral("2026-12-21"), v, iso));
  EXPECT_EQ(v, EncodeDate(2026, 12, 21));
  try {
    StrToDate(QStringLiteral("x"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid date"));
  }
}

TEST(DateTime, ReadsTimesAndDateTimes) {
  // With a marker the hour has to lie in 1 to 12, so 13:00 PM and 0:30 AM fail, and 12 AM is 0
  // while 12 PM stays 12. A bare hour counts as a time only with a marker: "2 PM" passes, "14"
  // does not. A fourth fraction digit is refused.
  const struct {
    const char* text;
    bool ok;
    QTime time;
  } cases[] = {
      {"14:05", true, QTime(14, 5)},
      {"14:05:09", true, QTime(14, 5, 9)},
      {"14:05:09.007", true, QTime(14, 5, 9, 7)},
      {"2:05 PM", true, QTime(14, 5)},
      {"2:05 pm", true, QTime(14, 5)},
      {"PM 2:05", true, QTime(14, 5)},
      {"12:00 AM", true, QTime(0, 0)},
      {"12:00 PM", true, QTime(12, 0)},
      {"2 PM", true, QTime(14, 0)},
      {"13:00 PM", false, {}},
      {"0:30 AM", false, {}},
      {"24:00", false, {}},
      {"14:60", false, {}},
      {"14", false, {}},
      {"14:", false, {}},
      {"14:05:09.1234", false, {}},
      {"14:05 x", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    TDateTime v = -5;
    EXPECT_EQ(TryStrToTime(Q(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, EncodeTime(c.time.hour(), c.time.minute(), c.time.second(), c.time.msec())) << c.text;
    }
  }
  TDateTime v = 0;
  EXPECT_TRUE(TryStrToDateTime(QStringLiteral("21.12.2026 14:05:09.007"), v));
  EXPECT_DOUBLE_EQ(v, kSample);
  EXPECT_TRUE(TryStrToDateTime(QStringLiteral("21.12.2026"), v));
  EXPECT_EQ(v, EncodeDate(2026, 12, 21));
  EXPECT_TRUE(TryStrToDateTime(QStringLiteral("14:05"), v));
  EXPECT_DOUBLE_EQ(v, EncodeTime(14, 5, 0, 0));
  EXPECT_TRUE(TryStrToDateTime(QStringLiteral("29.12.1899 06:00"), v));
  EXPECT_DOUBLE_EQ(v, -1.25);
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("21.12.2026 25:00"), v));
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("21.12.2026 14:05 junk"), v));
  EXPECT_TRUE(TryStrToDateTime(DateTimeToStr(kSample), v));
  // The standard text has no milliseconds, so the 7 in kSample is lost and the round trip is
  // compared as text.
  EXPECT_EQ(DateTimeToStr(v), DateTimeToStr(kSample));
  try {
    StrToDateTime(QStringLiteral("soon"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'soon' is not a valid date and time"));
  }
  EXPECT_THROW(StrToTime(QStringLiteral("25:00")), EConvertError);
}

TEST(DateTime, Iso8601) {
  EXPECT_EQ(DateToISO8601(kSample), QStringLiteral("2026-12-21T14:05:09.007Z"));
  EXPECT_EQ(DateToISO8601(-1.25), QStringLiteral("1899-12-29T06:00:00.000Z"));
  // An offset is subtracted to reach UTC: 16:05 at +02:00 and 12:05 at -02:00 are both 14:05. The
  // shift may cross a year end or day zero, and 24:00:00 means the start of the next day. A fourth
  // fraction digit is accepted here and dropped, unlike in TryStrToTime. Date separators are all
  // or none, so "2026-1221" fails.
  const struct {
    const char* text;
    bool ok;
    TDateTime v;
  } cases[] = {
      {"2026-12-21T14:05:09.007Z", true, kSample},
      {"2026-12-21T16:05:09.007+02:00", true, kSample},
      {"2026-12-21T12:05:09.007-0200", true, kSample},
      {"20261221T140509.007Z", true, kSample},
      {"2026-12-21T14:05:09.0071Z", true, kSample},
      {"2026-12-21", true, EncodeDate(2026, 12, 21)},
      {"2026-12-21T14:05", true, EncodeDateTime(2026, 12, 21, 14, 5, 0, 0)},
      {"2026-12-31T23:30:00-01:00", true, EncodeDateTime(2027, 1, 1, 0, 30, 0, 0)},
      {"1899-12-30T03:00:00+06:00", true, EncodeDateTime(1899, 12, 29, 21, 0, 0, 0)},
      {"2026-12-21T24:00:00Z", true, EncodeDate(2026, 12, 22)},
      {"2026-02-30", false, 0},
      {"2026-12-21T14:05:09+25:00", false, 0},
      {"2026-12-21T14:05:09.Z", false, 0},
      {"2026-12-21T14:05:09.007Zjunk", false, 0},
      {"2026-1221", false, 0},
      {"2026-12-21T25:00", false, 0},
      {"garbage", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    TDateTime v = -7;
    EXPECT_EQ(TryISO8601ToDate(Q(c.text), v), c.ok) << c.text;
    // 1e-9 of a day is 86.4 microseconds: room for the rounding of offset arithmetic, but far less
    // than a millisecond.
    if (c.ok) EXPECT_NEAR(v, c.v, 1e-9) << c.text;
    else EXPECT_EQ(v, -7);
  }
  EXPECT_THROW(ISO8601ToDate(QStringLiteral("nope")), EConvertError);
  // Local output carries the offset and reads back to the same local value.
  const QString local = DateToISO8601(kSample, false);
  // The offset depends on the time zone of the machine, so only its shape is checked.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-12-21T14:05:09\\.007[+-]\\d\\d:\\d\\d$"))
                  .match(local).hasMatch()) << qPrintable(local);
  TDateTime back = 0;
  ASSERT_TRUE(TryISO8601ToDate(local, back, false));
  EXPECT_NEAR(back, kSample, 1e-9);
  // returnUTC = false converts a zoned value to local time.
  ASSERT_TRUE(TryISO8601ToDate(QStringLiteral("2026-12-21T14:05:09.007Z"), back, false));
  // Qt does the conversion for the expected value, so the test does not depend on the machine's
  // time zone.
  const QDateTime expected = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9, 7), Qt::UTC).toLocalTime();
  EXPECT_NEAR(back, QDateTimeToDateTime(expected), 1e-9);
}

TEST(DateTime, ClockAndQDateTime) {
  const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTime());
  // Now() is read between two readings of Qt's clock, which bounds it without a fixed tolerance.
  const TDateTime now = Now();
  const TDateTime after = QDateTimeToDateTime(QDateTime::currentDateTime());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  EXPECT_EQ(Date(), std::floor(Date()));
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
  const QDateTime q = DateTimeToQDateTime(kSample, Qt::UTC);
  EXPECT_EQ(q, QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9, 7), Qt::UTC));
  EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), kSample);
  EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0.0);
  EXPECT_FALSE(DateTimeToQDateTime(std::nan("")).isValid());
  EXPECT_DOUBLE_EQ(QDateTimeToDateTime(DateTimeToQDateTime(-1.25)), -1.25);
}

}  // namespace

namespace {

TEST(DateTime, GarbageInputNeverCrashes) {
  const QString alphabet = QStringLiteral("0123456789.:/- TtZz+APMapmdhnsyzc'\"");
  // A fixed seed gives the same strings in each run, so a failure can be repeated.
  quint32 seed = 99;
  auto next = [&] {
    // Unsigned overflow wraps, which the generator relies on. The low bits of such a sequence
    // repeat after few steps, so the upper 24 are used.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const double values[] = {0.0, -1.25, 45351.5, -693593.0, 2958465.999, std::nan(""), 1e300};
  for (int round = 0; round < 4000; ++round) {
    QString s;
    const int len = int(next() % 16);
    for (int i = 0; i < len; ++i) s += alphabet[next() % alphabet.size()];
    TDateTime v = 0;
    (void)TryStrToDateTime(s, v);
    (void)TryStrToDate(s, v);
    (void)TryStrToTime(s, v);
    (void)TryISO8601ToDate(s, v, round % 2 == 0);
    // The same random text also serves as a format string. Results are ignored, since only a
    // crash, an exception or a hang counts here.
    for (double d : values) (void)FormatDateTime(s, d);
  }
}

}  // namespace
