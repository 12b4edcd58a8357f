/*
 * Maps SQLite's loosely typed values to the field types of a dataset, and dates to ISO text and
 * back. A column's type comes from its declaration or, failing that, from a value;
 * SqliteValueIsStored then tells cheaply whether a value can stay as it is, and FitSqliteValue
 * converts it or refuses. Raw values are told apart by tag: varInt64, varDouble, varUString for
 * text and varString for blob bytes.
 */
#include "platform/data/sqlite/sqlitetypes.h"

#include "platform/rtl/datetime.h"

#include <QRegularExpression>
#include <cmath>

TSqliteColumnType MapSqliteDeclaredType(const QString& declared) {
  const QString d = declared.toUpper();
  auto has = [&](const char* s) { return d.contains(QLatin1String(s)); };
  if (d.trimmed().isEmpty()) return {};
  // The order of the tests matters, since they look for parts of words: DATETIME also contains
  // DATE and TIME, and TIMESTAMP contains TIME, so the longer words come first.
  if (has("BOOL") || has("BIT")) return {ftBoolean, 0};
  if (has("DATETIME") || has("TIMESTAMP")) return {ftDateTime, 0};
  if (has("DATE")) return {ftDate, 0};
  if (has("TIME")) return {ftTime, 0};
  if (has("INT")) return {ftLargeint, 0};
  if (has("CHAR") || has("CLOB") || has("TEXT")) {
    int open = d.indexOf(u'(');
    if (open >= 0) {
      int close = d.indexOf(u')', open);
      bool ok = false;
      // VARCHAR(40) gives a string of size 40, and of two numbers the first counts. A missing,
      // zero or unreadable length falls through to a memo.
      QString inner = d.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
      int comma = inner.indexOf(u',');
      if (comma >= 0) inner = inner.left(comma).trimmed();
      int n = inner.toInt(&ok);
      if (ok && n > 0) return {ftWideString, n};
    }
    return {ftWideMemo, 0};
  }
  if (has("BLOB")) return {ftBlob, 0};
  if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return {ftFloat, 0};
  return {};
}

TFieldType SqliteTypeOfValue(const Variant& raw) {
  switch (raw.VType()) {
    case varInt64: return ftLargeint;
    case varDouble: return ftFloat;
    case varString: return ftBlob;
    default: return ftWideMemo;
  }
}

namespace {

QString RealText(double d) {
  // SQLite's own rendering: 15 significant digits, with ".0" on integral values.
  if (std::isnan(d)) return QString();
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  QString s = QString::number(d, 'g', 15);
  // 3 becomes "3.0", while 1e+20 has an exponent and stays as it is.
  if (!s.contains(u'.') && !s.contains(u'e')) s += QLatin1String(".0");
  return s;
}

bool ParseCInt(const QString& s, qint64& v) {
  bool ok = false;
  v = s.trimmed().toLongLong(&ok);
  return ok;
}

bool ParseCDouble(const QString& s, double& v) {
  bool ok = false;
  v = s.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

QString SqliteValueAsText(const Variant& raw) {
  switch (raw.VType()) {
    case varInt64: return QString::number(raw.VInt64());
    case varDouble: return RealText(raw.VDouble());
    case varString:
    case varUString: return raw.VString();
    default: return QString();
  }
}

QString IsoDateTimeText(double value, TFieldType type) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(value, y, m, d, h, n, s, ms);
  QString date = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'));
  QString time = QStringLiteral("%1:%2:%3").arg(h, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
  // Milliseconds appear only when they are not zero, padded to three digits: 7 gives ".007".
  if (ms) time += QStringLiteral(".%1").arg(ms, 3, 10, QChar(u'0'));
  if (type == ftDate) return date;
  if (type == ftTime) return time;
  return date + u' ' + time;
}

bool ParseIsoDateTime(const QString& text, double& value) {
  static const QRegularExpression re(QStringLiteral(
      "^\\s*(?:(\\d{4})-(\\d{2})-(\\d{2}))?(?:(?:^|[ T])(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*(?:Z|[+-]\\d{2}:\\d{2})?\\s*$"));
  QRegularExpressionMatch m = re.match(text);
  // Every part of the pattern is optional, so blank text matches too; a date or a time must really
  // be there.
  if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(4) == 0)) return false;
  double date = 0, time = 0;
  if (m.capturedLength(1)) {
    if (!TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), date)) return false;
  }
  if (m.capturedLength(4)) {
    int ms = 0;
    // The fraction is padded or cut to three digits: "5" gives 500 and "123456" gives 123.
    if (m.capturedLength(7)) ms = QString(m.captured(7) + QLatin1String("00")).left(3).toInt();
    if (!TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms, time)) return false;
  }
  // In a TDateTime the time fraction counts away from zero even for negative days, so day -2 at
  // 06:00 is -2.25, not -1.75.
  value = date < 0 ? date - time : date + time;
  return true;
}

bool SqliteValueIsStored(const Variant& raw, TFieldType type, int size) {
  // Booleans, dates and blobs never pass unless null, so those columns go through FitSqliteValue.
  switch (raw.VType()) {
    case varNull: return true;
    case varInt64: return type == ftLargeint;
    case varDouble: return type == ftFloat;
    case varUString: return type == ftWideMemo || (type == ftWideString && (size <= 0 || raw.VString().size() <= size));
    default: return false;
  }
}

bool FitSqliteValue(const Variant& raw, TFieldType type, int size, Variant& out) {
  // The output is meaningful only when the result is true; the string case fills it before
  // checking the length.
  const quint16 vt = raw.VType();
  if (vt == varNull || vt == varEmpty) {
    out = Variant::Null();
    return true;
  }
  switch (type) {
    case ftBoolean:
      if (vt == varInt64) {
        out = Variant(raw.VInt64() != 0);
        return true;
      }
      if (vt == varUString) {
        QString s = raw.VString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1")) out = Variant(true);
        else if (s == QLatin1String("false") || s == QLatin1String("0")) out = Variant(false);
        else return false;
        return true;
      }
      return false;
    case ftDateTime:
    case ftDate:
    case ftTime: {
      if (vt != varUString) return false;
      double v = 0;
      if (!ParseIsoDateTime(raw.VString(), v)) return false;
      out = Variant::FromDate(v);
      return true;
    }
    case ftLargeint: {
      if (vt == varInt64) {
        out = raw;
        return true;
      }
      if (vt == varDouble) {
        double d = raw.VDouble();
        // Fractions and NaN fail the first test. The limit lies just below 2^63, about 9.223e18,
        // so the cast cannot overflow.
        if (d != std::floor(d) || std::fabs(d) >= 9.2e18) return false;
        out = Variant(qint64(d));
        return true;
      }
      qint64 i = 0;
      if (vt == varUString && ParseCInt(raw.VString(), i)) {
        out = Variant(i);
        return true;
      }
      return false;
    }
    case ftFloat: {
      if (vt == varDouble) {
        out = raw;
        return true;
      }
      if (vt == varInt64) {
        qint64 i = raw.VInt64();
        // Beyond 2^53 a double cannot hold every integer: 9007199254740993 would become
        // 9007199254740992. Such a value is refused, not rounded.
        if (i > (qint64(1) << 53) || i < -(qint64(1) << 53)) return false;
        out = Variant(double(i));
        return true;
      }
      double d = 0;
      if (vt == varUString && ParseCDouble(raw.VString(), d)) {
        out = Variant(d);
        return true;
      }
      return false;
    }
    case ftBlob:
      if (vt == varString) {
        out = Variant(raw.VString());
        return true;
      }
      if (vt == varUString) {
        // Text in a blob column becomes its UTF-8 bytes, one character for each byte, the same
        // form real blobs have.
        out = Variant(QString::fromLatin1(raw.VString().toUtf8()));
        return true;
      }
      return false;
    case ftWideString:
      // Blob bytes are no text, so the column falls back to a memo; numbers are accepted as their
      // text, 42 as "42".
      if (vt == varString) return false;
      out = vt == varUString ? raw : Variant(SqliteValueAsText(raw));
      return size <= 0 || out.VString().size() <= size;
    default:  // memo: any value as text
      // This case never fails, and ReadResult depends on that: it ignores the result when it falls
      // back to a memo.
      out = vt == varUString ? raw : Variant(SqliteValueAsText(raw));
      return true;
  }
}
