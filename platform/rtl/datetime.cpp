// Dates and times: encoding, text in and out, ISO 8601 and the clock.
#include "platform/rtl/datetime.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"

#include <QTimeZone>
#include <cmath>

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
constexpr int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A value as a day number counted from 0001-01-01 (= 1) and milliseconds into that day.
struct TimeStamp {
  qint64 Date = 0;
  qint64 Time = 0;
};

// Splits a value into day and time, leaving `ts` alone and returning false for NaN, infinity or a
// magnitude above 1.0e8. That limit keeps the millisecond total at 8.64e15 or less, which a double
// still holds exactly (2^53 is about 9.007e15).
bool ToTimeStamp(TDateTime v, TimeStamp& ts) {
  if (!std::isfinite(v) || std::fabs(v) > 1.0e8) return false;
  // Rounding comes before the split, so a time just short of midnight carries into the next day
  // instead of producing a time of 24:00.
  const qint64 total = qint64(RoundHalfEvenValue(v * MSecsPerDay));
  ts.Date = DateDelta + total / kMSecsPerDay;  // truncates toward zero
  // The fraction of a negative value still counts forward from midnight: -1.25 is day -1 at 06:00,
  // not 18:00 of the day before.
  ts.Time = (total < 0 ? -total : total) % kMSecsPerDay;
  return true;
}

// Whole days since 0001-01-01 (day 1) to a civil date.
void DaysToDate(qint64 days, int& y, int& m, int& d) {
  // Needs `days` of at least 1; `DecodeDate` checks this first. The steps peel off 400-, 100-, 4-
  // and 1-year blocks, then whole months.
  qint64 t = days - 1;  // days since 0001-01-01
  qint64 year = 1;
  const qint64 d400 = 146097, d100 = 36524, d4 = 1461;
  year += 400 * (t / d400);
  t %= d400;
  qint64 n100 = t / d100;
  // The last day of a 400-year cycle would otherwise count as a fifth century. Day 146097 leaves t
  // = 146096, and 146096 / 36524 is 4; held at 3, it ends up as 0400-12-31.
  if (n100 == 4) n100 = 3;
  year += 100 * n100;
  t -= n100 * d100;
  year += 4 * (t / d4);
  t %= d4;
  qint64 n1 = t / 365;
  // The same correction for the 366th day of a leap year: 1460 / 365 is 4, but the day still
  // belongs to the fourth year of the block.
  if (n1 == 4) n1 = 3;
  year += n1;
  t -= n1 * 365;
  const int leap = IsLeapYear(int(year)) ? 1 : 0;
  int month = 0;
  while (t >= kDaysInMonth[leap][month]) {
    t -= kDaysInMonth[leap][month];
    ++month;
  }
  y = int(year);
  m = month + 1;
  d = int(t) + 1;
}

QString Pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString NameAt(const QStringList& names, int index) {
  return index >= 0 && index < names.size() ? names[index] : QString();
}

// Combines a day count and a time fraction the way negative values store them.
TDateTime Compose(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Milliseconds since 0001-01-01 00:00 (day 1 starts at 86400000) back to a value.
TDateTime FromLinearMs(qint64 ms) {
  qint64 days = ms / kMSecsPerDay;
  qint64 rest = ms % kMSecsPerDay;
  // Division truncates toward zero, so a negative count is moved to the day below: -1 ms becomes
  // day -1 with 86399999 ms.
  if (rest < 0) {
    rest += kMSecsPerDay;
    --days;
  }
  return Compose(double(days - DateDelta), double(rest) / MSecsPerDay);
}

// Expands a format string into text. The value is decoded once in the constructor, then `Append`
// walks the format and calls itself through `Nested` for codes that stand for a whole format from
// the settings. It keeps a reference to the settings, which must outlive it.
class DateTimeFormatter {
public:
  DateTimeFormatter(TDateTime v, const TFormatSettings& fs) : FSettings(fs) {
    DecodeDateTime(v, FYear, FMonth, FDay, FHour, FMin, FSec, FMSec);
    TimeStamp ts;
    // 1 is Sunday: day 1, a Monday, gives 1 % 7 + 1 = 2. Values before day 1 get 0, which makes
    // `NameAt` return an empty name.
    FDayOfWeek = ToTimeStamp(v, ts) && ts.Date > 0 ? int(ts.Date % 7) + 1 : 0;
    FValue = v;
  }

  void Append(const QString& fmt, int depth) {
    const int n = int(fmt.size());
    QChar lastToken = u' ';
    int i = 0;
    while (i < n) {
      const QChar c = fmt[i];
      QChar token = c.toUpper();
      // Some non-ASCII letters have an ASCII capital, so they are kept as they are and come out as
      // plain text.
      if (c.unicode() > 127) token = c;
      if (token >= u'A' && token <= u'Z') {
        // An M whose previous letter code was H means minutes, so "hh:mm" works. Separators do not
        // reset `lastToken`, but any other letter does: in "hh:nn dd/mm" the M is the month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      const int count = RunLength(fmt, i);
      switch (token.unicode()) {
        case u'Y':
          // One or two letters give the last two digits of the year, three or more at least four
          // digits.
          FOut += count <= 2 ? Pad2(FYear % 100) : QString::number(FYear).rightJustified(4, u'0');
          i += count;
          break;
        case u'M':
          if (count == 1) FOut += QString::number(FMonth);
          else if (count == 2) FOut += Pad2(FMonth);
          else if (count == 3) FOut += NameAt(FSettings.ShortMonthNames, FMonth - 1);
          else FOut += NameAt(FSettings.LongMonthNames, FMonth - 1);
          i += count;
          break;
        case u'D':
          if (count == 1) FOut += QString::number(FDay);
          else if (count == 2) FOut += Pad2(FDay);
          else if (count == 3) FOut += NameAt(FSettings.ShortDayNames, FDayOfWeek - 1);
          else if (count == 4) FOut += NameAt(FSettings.LongDayNames, FDayOfWeek - 1);
          else if (count == 5) Nested(FSettings.ShortDateFormat, depth);
          else Nested(FSettings.LongDateFormat, depth);
          i += count;
          break;
        case u'H': {
          int h = FHour;
          // The marker may stand anywhere later in the same format string, so the hour has to look
          // ahead before it is written. Hour 0 then shows as 12 and 13 as 1.
          if (TwelveHourAhead(fmt, i + count)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          FOut += count == 1 ? QString::number(h) : Pad2(h);
          i += count;
          break;
        }
        case u'N':
          FOut += count == 1 ? QString::number(FMin) : Pad2(FMin);
          i += count;
          break;
        case u'S':
          FOut += count == 1 ? QString::number(FSec) : Pad2(FSec);
          i += count;
          break;
        case u'Z':
          FOut += count == 1 ? QString::number(FMSec)
                             : QString::number(FMSec).rightJustified(3, u'0');
          i += count;
          break;
        case u'T':
          Nested(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth);
          i += count;
          break;
        case u'C':
          Nested(FSettings.ShortDateFormat, depth);
          // A value at exactly midnight is shown as a date alone.
          if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
            FOut += u' ';
            Nested(FSettings.LongTimeFormat, depth);
          }
          i += 1;
          break;
        case u'A': {
          const QStringView rest = QStringView(fmt).mid(i);
          const bool pm = FHour >= 12;
          if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            // The marker keeps the case the format wrote it in.
            const QStringView part = pm ? rest.mid(3, 2) : rest.left(2);
            FOut += part;
            i += 5;
          } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            FOut += pm ? rest[2] : rest[0];
            i += 3;
          } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            i += 4;
          } else {
            // An A that starts no marker is copied as ordinary text.
            FOut += c;
            i += 1;
          }
          break;
        }
        case u'/':
          FOut += FSettings.DateSeparator;
          i += 1;
          break;
        case u':':
          FOut += FSettings.TimeSeparator;
          i += 1;
          break;
        case u'"':
        case u'\'': {
          // Quoted text is copied without its quotes; without a closing quote it runs to the end
          // of the format.
          int j = i + 1;
          while (j < n && fmt[j] != c) ++j;
          FOut += QStringView(fmt).mid(i + 1, j - i - 1);
          i = j < n ? j + 1 : n;
          break;
        }
        default:
          FOut += c;
          i += 1;
          break;
      }
    }
  }

  QString Result() const { return FOut; }

private:
  // A and C are left out because `Append` handles them without counting a run, so "cc" writes the
  // value twice.
  static bool IsCode(QChar token) {
    switch (token.unicode()) {
      case u'Y': case u'M': case u'D': case u'H': case u'N': case u'S': case u'Z': case u'T':
        return true;
      default:
        return false;
    }
  }

  // Length of the run of the same letter (ignoring case) at i; 1 for non-letters.
  static int RunLength(const QString& fmt, int i) {
    const QChar t = fmt[i].toUpper();
    if (!IsCode(t) || fmt[i].unicode() > 127) return 1;
    int j = i + 1;
    while (j < fmt.size() && fmt[j].toUpper() == t) ++j;
    return j - i;
  }

  // True when an am/pm, a/p or ampm marker follows (outside quoted text).
  static bool TwelveHourAhead(const QString& fmt, int from) {
    for (int j = from; j < fmt.size(); ++j) {
      const QChar c = fmt[j];
      if (c == u'"' || c == u'\'') {
        // Skips quoted text, so that an "a/p" inside quotes does not switch the hour to the
        // 12-hour clock.
        int k = j + 1;
        while (k < fmt.size() && fmt[k] != c) ++k;
        j = k;
        continue;
      }
      if (c == u'a' || c == u'A') {
        const QStringView rest = QStringView(fmt).mid(j);
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive) ||
            rest.startsWith(u"a/p", Qt::CaseInsensitive) ||
            rest.startsWith(u"ampm", Qt::CaseInsensitive))
          return true;
      }
    }
    return false;
  }

  // The caller's format is depth 0, and depths 1 and 2 may be nested. Beyond that the code writes
  // nothing, which ends a short date format that contains "ddddd" and so refers to itself.
  void Nested(const QString& fmt, int depth) {
    // Formats from the settings may name each other; two levels are enough for any real one.
    if (depth < 2) Append(fmt, depth + 1);
  }

  const TFormatSettings& FSettings;
  TDateTime FValue = 0;
  int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
  int FDayOfWeek = 0;
  QString FOut;
};

// ---- reading dates and times ----------------------------------------------------------------

class Scanner {
public:
  Scanner(const QString& s, int pos = 0) : S(s), Pos(pos) {}

  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == u' ') ++Pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return Pos >= S.size();
  }
  // Reads an unsigned number and its digit count. The position moves even on failure, so the
  // callers restore it themselves.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    qint64 v = 0;
    digits = 0;
    while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9') {
      // Digits stop being added once v reaches 100000, so v stays at or below 999999 and cannot
      // overflow. Longer runs are still consumed, then rejected by the digit count.
      if (v < 100000) v = v * 10 + (S[Pos].unicode() - u'0');
      ++Pos;
      ++digits;
    }
    value = int(v);
    return digits > 0 && digits <= 6;
  }
  bool Char(QChar c) {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool Text(const QString& t) {
    SkipBlanks();
    // An empty text would match everywhere, so an empty AM or PM setting counts as not found.
    if (t.isEmpty()) return false;
    if (QStringView(S).mid(Pos).startsWith(t, Qt::CaseInsensitive)) {
      Pos += int(t.size());
      return true;
    }
    return false;
  }

  const QString& S;
  int Pos;
};

enum class DateOrder { DMY, MDY, YMD };

// The first D, M or Y in the short date format decides how numbers are read: "yyyy-mm-dd" gives
// YMD. Without any of them the day comes first.
DateOrder OrderOf(const QString& fmt) {
  for (QChar c : fmt) {
    const QChar u = c.toUpper();
    if (u == u'D') return DateOrder::DMY;
    if (u == u'M') return DateOrder::MDY;
    if (u == u'Y') return DateOrder::YMD;
  }
  return DateOrder::DMY;
}

int CurrentYear() { return QDate::currentDate().year(); }

// Reads two or three numbers split by the date separator; with two, the current year is filled in.
// On failure the position goes back to the start, so the caller can try another reading.
bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& out) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  const int start = sc.Pos;
  if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2)) {
    sc.Pos = start;
    return false;
  }
  const int afterTwo = sc.Pos;
  bool three = false;
  if (sc.Char(fs.DateSeparator)) {
    // A second separator with no number after it is given back and left for the caller to judge.
    if (sc.Number(n3, l3)) three = true;
    else sc.Pos = afterTwo;
  }
  int y = 0, m = 0, d = 0, yearDigits = 4;
  const DateOrder order = OrderOf(fs.ShortDateFormat);
  if (!three) {
    y = CurrentYear();
    if (order == DateOrder::MDY || order == DateOrder::YMD) {
      m = n1;
      d = n2;
    } else {
      d = n1;
      m = n2;
    }
  } else {
    switch (order) {
      case DateOrder::MDY: m = n1; d = n2; y = n3; yearDigits = l3; break;
      case DateOrder::DMY: d = n1; m = n2; y = n3; yearDigits = l3; break;
      case DateOrder::YMD: y = n1; m = n2; d = n3; yearDigits = l1; break;
    }
    // Only a year written with one or two digits is moved into a century; "0030" stays the year
    // 30.
    if (y <= 99 && yearDigits <= 2) {
      const int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
      // With the current year 2024 and a window of 50, base is 1974. "80" becomes 1980, while "30"
      // becomes 1930, lies below base and moves to 2030. A window of 0 keeps the current century.
      y += base / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
  }
  // A trailing date separator ("21.12.2026.") is accepted as the classic reader does.
  if (three) sc.Char(fs.DateSeparator);
  if (!TryEncodeDate(y, m, d, out)) {
    sc.Pos = start;
    return false;
  }
  return true;
}

// Reads hours with optional minutes, seconds and milliseconds, and an AM/PM marker before or after
// them. As in `ScanDate`, a failure restores the position.
bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& out) {
  const int start = sc.Pos;
  auto marker = [&](int& base) {
    // -1 means no marker, 0 means AM and 12 means PM, so the value can later be added to the hour.
    // The texts from the settings are tried before the plain English ones.
    base = -1;
    if (sc.Text(fs.TimeAMString) || sc.Text(QStringLiteral("AM"))) base = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text(QStringLiteral("PM"))) base = 12;
  };
  int base = -1;
  marker(base);
  int h = 0, n = 0, s = 0, ms = 0, len = 0;
  if (!sc.Number(h, len)) {
    sc.Pos = start;
    return false;
  }
  bool minutes = false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(n, len)) {
      sc.Pos = start;
      return false;
    }
    minutes = true;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(s, len)) {
        sc.Pos = start;
        return false;
      }
      if (sc.Char(u'.') || (fs.DecimalSeparator != u'.' && sc.Char(fs.DecimalSeparator))) {
        // The digits are a count of milliseconds, not a decimal fraction: ".5" means 5 ms. More
        // than three digits are refused.
        if (!sc.Number(ms, len) || len > 3) {
          sc.Pos = start;
          return false;
        }
      }
    }
  }
  if (base < 0) marker(base);
  // A lone number is a time only with a marker: "10 PM" is accepted, "10" is not.
  if (!minutes && base < 0) {
    sc.Pos = start;
    return false;
  }
  if (base >= 0) {
    if (h == 0 || h > 12) {
      sc.Pos = start;
      return false;
    }
    // 12 counts as 0 before the offset is added, so 12 AM is 0, 12 PM is 12 and 1 PM is 13.
    if (h == 12) h = 0;
    h += base;
  }
  if (!TryEncodeTime(h, n, s, ms, out)) {
    sc.Pos = start;
    return false;
  }
  return true;
}

// ---- ISO 8601 -------------------------------------------------------------------------------

bool Digits(QStringView s, int& pos, int count, int& value) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = s[pos + i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c.unicode() - u'0');
  }
  value = v;
  pos += count;
  return true;
}

TDateTime UtcToLocal(TDateTime utc) {
  const QDateTime q = DateTimeToQDateTime(utc, Qt::UTC);
  // A value that has no calendar date comes back unchanged.
  if (!q.isValid()) return utc;
  return QDateTimeToDateTime(q.toLocalTime());
}

}  // namespace

// ---- encoding -------------------------------------------------------------------------------

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
  // With 0 days for a bad month, no day number can be valid in it.
  if (month < 1 || month > 12) return 0;
  return kDaysInMonth[IsLeapYear(year) ? 1 : 0][month - 1];
}

// The inverse of `DaysToDate`, for years 1 to 9999. `v` is written only on success.
bool TryEncodeDate(int y, int m, int d, TDateTime& v) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInAMonth(y, m)) return false;
  const int leap = IsLeapYear(y) ? 1 : 0;
  qint64 days = d;
  for (int i = 0; i < m - 1; ++i) days += kDaysInMonth[leap][i];
  const qint64 py = y - 1;
  // Days in all earlier years, with one more per leap year. 2000-03-01 gives 1 + 31 + 29 = 61 for
  // the year so far, and 1999 earlier years add 730119, making day 730180.
  days += py * 365 + py / 4 - py / 100 + py / 400;
  v = double(days - DateDelta);
  return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& v) {
  // Hour 24 and second 60 are refused; the ISO reader turns 24:00 into the next day before it
  // calls this.
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  v = double(qint64(h) * 3600000 + qint64(n) * 60000 + qint64(s) * 1000 + ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int y, int m, int d) {
  TDateTime v = 0;
  if (!TryEncodeDate(y, m, d, v))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return v;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
  TDateTime v = 0;
  if (!TryEncodeTime(h, n, s, ms, v))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return v;
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  // `Compose` subtracts the time when the date is negative; a plain sum would decode to a
  // different time.
  return Compose(EncodeDate(y, m, d), EncodeTime(h, n, s, ms));
}

void DecodeDate(TDateTime v, int& y, int& m, int& d) {
  TimeStamp ts;
  if (!ToTimeStamp(v, ts) || ts.Date <= 0) {
    // Year 0 marks a value without a date, and `IncMonth` and `DateTimeToQDateTime` test for it.
    y = m = d = 0;
    return;
  }
  DaysToDate(ts.Date, y, m, d);
}

void DecodeTime(TDateTime v, int& h, int& n, int& s, int& ms) {
  TimeStamp ts;
  if (!ToTimeStamp(v, ts)) {
    h = n = s = ms = 0;
    return;
  }
  qint64 t = ts.Time;
  h = int(t / 3600000);
  t %= 3600000;
  n = int(t / 60000);
  t %= 60000;
  s = int(t / 1000);
  ms = int(t % 1000);
}

void DecodeDateTime(TDateTime v, int& y, int& m, int& d, int& h, int& n, int& s, int& ms) {
  DecodeDate(v, y, m, d);
  DecodeTime(v, h, n, s, ms);
}

int DayOfWeek(TDateTime v) {
  TimeStamp ts;
  if (!ToTimeStamp(v, ts)) return 0;
  // The remainder of a negative day is negative, so it is shifted into 0..6 first: day -1 gives 6
  // and the result 7, a Saturday.
  return int(((ts.Date % 7) + 7) % 7) + 1;
}

// Works on the value rounded to milliseconds, so it agrees with `DecodeDate` close to midnight. A
// value out of range is returned as it came.
TDateTime DateOf(TDateTime v) {
  TimeStamp ts;
  if (!ToTimeStamp(v, ts)) return v;
  return double(ts.Date - DateDelta);
}

TDateTime TimeOf(TDateTime v) {
  TimeStamp ts;
  if (!ToTimeStamp(v, ts)) return 0;
  // Not negative even for negative values: -1.25 gives 0.25.
  return double(ts.Time) / MSecsPerDay;
}

TDateTime IncMonth(TDateTime v, int months) {
  int y = 0, m = 0, d = 0;
  DecodeDate(v, y, m, d);
  if (y == 0) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  // Counts months from year 0 in 64 bits, so a large `months` cannot overflow: 2024-01 plus 1 is
  // 24289, which splits into year 2024 and month 2.
  const qint64 total = qint64(y) * 12 + (m - 1) + months;
  const qint64 ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int nm = int(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  // A day the target month lacks becomes its last day: January 31 plus one month is February 29,
  // 2024.
  const int nd = qMin(d, DaysInAMonth(int(ny), nm));
  return Compose(EncodeDate(int(ny), nm, nd), TimeOf(v));
}

// ---- text -----------------------------------------------------------------------------------

QString FormatDateTime(const QString& fmt, TDateTime v) {
  return FormatDateTime(fmt, v, FormatSettings());
}

QString FormatDateTime(const QString& fmt, TDateTime v, const TFormatSettings& settings) {
  DateTimeFormatter f(v, settings);
  // An empty format means "c", the short date followed by the time unless it is midnight.
  f.Append(fmt.isEmpty() ? QStringLiteral("c") : fmt, 0);
  return f.Result();
}

QString DateTimeToStr(TDateTime v) { return DateTimeToStr(v, FormatSettings()); }
QString DateTimeToStr(TDateTime v, const TFormatSettings& settings) {
  return FormatDateTime(QStringLiteral("c"), v, settings);
}
QString DateToStr(TDateTime v) { return DateToStr(v, FormatSettings()); }
QString DateToStr(TDateTime v, const TFormatSettings& settings) {
  return FormatDateTime(QStringLiteral("ddddd"), v, settings);
}
QString TimeToStr(TDateTime v) { return TimeToStr(v, FormatSettings()); }
QString TimeToStr(TDateTime v, const TFormatSettings& settings) {
  return FormatDateTime(QStringLiteral("tt"), v, settings);
}

bool TryStrToDate(const QString& s, TDateTime& v) { return TryStrToDate(s, v, FormatSettings()); }
bool TryStrToDate(const QString& s, TDateTime& v, const TFormatSettings& settings) {
  Scanner sc(s);
  TDateTime d = 0;
  // The whole text must be used up, apart from trailing blanks, and `v` keeps its old value on
  // failure.
  if (!ScanDate(sc, settings, d) || !sc.AtEnd()) return false;
  v = d;
  return true;
}

bool TryStrToTime(const QString& s, TDateTime& v) { return TryStrToTime(s, v, FormatSettings()); }
bool TryStrToTime(const QString& s, TDateTime& v, const TFormatSettings& settings) {
  Scanner sc(s);
  TDateTime t = 0;
  if (!ScanTime(sc, settings, t) || !sc.AtEnd()) return false;
  v = t;
  return true;
}

bool TryStrToDateTime(const QString& s, TDateTime& v) {
  return TryStrToDateTime(s, v, FormatSettings());
}
bool TryStrToDateTime(const QString& s, TDateTime& v, const TFormatSettings& settings) {
  Scanner sc(s);
  TDateTime d = 0, t = 0;
  // Once a date has been read, whatever follows must be a time; the text is not tried again as a
  // time alone.
  if (ScanDate(sc, settings, d)) {
    if (sc.AtEnd()) {
      v = d;
      return true;
    }
    if (!ScanTime(sc, settings, t) || !sc.AtEnd()) return false;
    v = Compose(d, t);
    return true;
  }
  sc.Pos = 0;
  // A time alone is stored with a date part of 0.
  if (!ScanTime(sc, settings, t) || !sc.AtEnd()) return false;
  v = t;
  return true;
}

TDateTime StrToDateTime(const QString& s) {
  TDateTime v = 0;
  if (!TryStrToDateTime(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
  return v;
}

TDateTime StrToDate(const QString& s) {
  TDateTime v = 0;
  if (!TryStrToDate(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
  return v;
}

TDateTime StrToTime(const QString& s) {
  TDateTime v = 0;
  if (!TryStrToTime(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
  return v;
}

// ---- ISO 8601 -------------------------------------------------------------------------------

QString DateToISO8601(TDateTime v, bool asUTC) {
  // The quotes keep the separators from being replaced by those in the settings, and the T from
  // being read as a time format.
  const QString body = FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz"), v);
  // Only the suffix is added, with no conversion, so `v` must already be in UTC.
  if (asUTC) return body + u'Z';
  const QDateTime local = DateTimeToQDateTime(v, Qt::LocalTime);
  const int offset = local.isValid() ? local.offsetFromUtc() : 0;
  // The sign is written separately because the division works on the magnitude: -12600 seconds is
  // 210 minutes, giving "-03:30".
  const int a = std::abs(offset) / 60;
  return body + (offset < 0 ? u'-' : u'+') + Pad2(a / 60) + u':' + Pad2(a % 60);
}

// Accepts the forms with and without separators, for date and time independently, with optional
// seconds, fraction and zone. `v` is written only when the whole trimmed text fits. Without a zone
// the clock reading is returned as written, whatever `returnUTC` says.
bool TryISO8601ToDate(const QString& text, TDateTime& v, bool returnUTC) {
  const QStringView s = QStringView(text).trimmed();
  int pos = 0;
  int y = 0, m = 0, d = 0;
  if (!Digits(s, pos, 4, y)) return false;
  // A dash after the year requires one after the month too; otherwise the digits must follow
  // directly, as in "20240131".
  const bool extended = pos < s.size() && s[pos] == u'-';
  if (extended) ++pos;
  if (!Digits(s, pos, 2, m)) return false;
  if (extended) {
    if (pos >= s.size() || s[pos] != u'-') return false;
    ++pos;
  }
  if (!Digits(s, pos, 2, d)) return false;
  TDateTime date = 0;
  if (!TryEncodeDate(y, m, d, date)) return false;
  int h = 0, n = 0, sec = 0, ms = 0;
  bool hasZone = false;
  int zoneMinutes = 0;
  if (pos < s.size() && (s[pos] == u'T' || s[pos] == u't' || s[pos] == u' ')) {
    ++pos;
    if (!Digits(s, pos, 2, h)) return false;
    const bool colon = pos < s.size() && s[pos] == u':';
    if (colon) ++pos;
    if (!Digits(s, pos, 2, n)) return false;
    // The seconds must follow the style of the minutes: after a colon if the hour had one, else
    // directly as digits.
    if (pos < s.size() && (colon ? s[pos] == u':' : (s[pos] >= u'0' && s[pos] <= u'9'))) {
      if (colon) ++pos;
      if (!Digits(s, pos, 2, sec)) return false;
      if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
        ++pos;
        int digits = 0;
        double frac = 0, scale = 0.1;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
          // Digits after the ninth are consumed but do not count.
          if (digits < 9) frac += scale * (s[pos].unicode() - u'0');
          scale /= 10;
          ++digits;
          ++pos;
        }
        if (digits == 0) return false;
        // Extra digits are cut off, not rounded, so ".0019" is 1 ms. The small addend keeps ".123"
        // from dropping to 122 when its binary sum falls just short of 123; nine nines could then
        // reach 1000, hence the cap below.
        ms = int(std::floor(frac * 1000 + 1e-6));
        if (ms > 999) ms = 999;
      }
    }
    // Midnight at the end of a day becomes 00:00 of the next. Any other time with hour 24 fails in
    // `TryEncodeTime`.
    if (h == 24 && n == 0 && sec == 0 && ms == 0) {
      h = 0;
      date += 1;
    }
  }
  if (pos < s.size()) {
    if (s[pos] == u'Z' || s[pos] == u'z') {
      hasZone = true;
      ++pos;
    } else if (s[pos] == u'+' || s[pos] == u'-') {
      const int sign = s[pos] == u'-' ? -1 : 1;
      ++pos;
      int zh = 0, zm = 0;
      if (!Digits(s, pos, 2, zh)) return false;
      if (pos < s.size() && s[pos] == u':') ++pos;
      // The zone minutes may be missing, so "+05" works like "+05:00".
      if (pos < s.size() && !Digits(s, pos, 2, zm)) return false;
      if (zh > 23 || zm > 59) return false;
      hasZone = true;
      zoneMinutes = sign * (zh * 60 + zm);
    }
  }
  if (pos != s.size()) return false;
  TDateTime time = 0;
  if (!TryEncodeTime(h, n, sec, ms, time)) return false;
  TDateTime value = Compose(date, time);
  if (hasZone) {
    // Local clock minus its offset is UTC; shift on the linear scale so days roll over.
    TimeStamp ts;
    ToTimeStamp(value, ts);
    // 2024-01-01T01:00+02:00 moves back 120 minutes to 23:00 on 2023-12-31. Subtracting from the
    // value itself would go wrong for negative dates, whose fraction runs the other way.
    value = FromLinearMs(ts.Date * kMSecsPerDay + ts.Time - qint64(zoneMinutes) * 60000);
    if (!returnUTC) value = UtcToLocal(value);
  }
  v = value;
  return true;
}

TDateTime ISO8601ToDate(const QString& s, bool returnUTC) {
  TDateTime v = 0;
  if (!TryISO8601ToDate(s, v, returnUTC))
    throw EConvertError(QStringLiteral("'%1' is not a valid ISO 8601 date").arg(s));
  return v;
}

// ---- clock and QDateTime --------------------------------------------------------------------

QDateTime DateTimeToQDateTime(TDateTime v, Qt::TimeSpec spec) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(v, y, m, d, h, n, s, ms);
  // An invalid QDateTime tells callers such as `UtcToLocal` that the value has no calendar date.
  if (y == 0) return QDateTime();
  return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), spec);
}

// Copies the clock reading in the time zone `dt` already has, so any conversion must come first.
// Invalid input or a year outside 1 to 9999 gives 0, which is also an ordinary value.
TDateTime QDateTimeToDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  const QDate date = dt.date();
  const QTime time = dt.time();
  TDateTime dv = 0, tv = 0;
  if (!TryEncodeDate(date.year(), date.month(), date.day(), dv)) return 0;
  TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), tv);
  return Compose(dv, tv);
}

TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
// `Date` and `Time` each read the clock anew, so a pair of calls can straddle midnight. For
// matching parts, call `Now` once and split it with `DateOf` and `TimeOf`.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }
