/*
 * Stateless functions over texts, text files and day-count dates. The file routines agree on UTF-8
 * with a leading byte-order mark. The date functions turn a TDateTime into a linear count of
 * milliseconds, do their arithmetic there and convert back, because the day count itself is not
 * linear before 1899-12-30. Failures surface as run-time library exceptions, except in
 * TryStrToBoolValue, which reports through its result.
 */
#include "scriptapi/legacy/legacy_text_routines.h"

#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>

namespace qv_legacy {

QString StringTo(const QString& text, const QString& condition) {
  const qsizetype at = text.indexOf(condition, 0, Qt::CaseSensitive);
  // indexOf finds an empty condition at 0, which would cut the text to nothing, so that case
  // returns the whole text.
  return at < 0 || condition.isEmpty() ? text : text.left(at);
}

QString StringAfter(const QString& text, const QString& condition) {
  if (condition.isEmpty()) return QString();
  const qsizetype at = text.indexOf(condition, 0, Qt::CaseSensitive);
  return at < 0 ? QString() : text.mid(at + condition.size());
}

QString StringReplaceAll(const QString& text, const QString& oldText, const QString& newText) {
  // An empty search text would match between the characters and insert `newText` there.
  if (oldText.isEmpty()) return text;
  QString out = text;
  return out.replace(oldText, newText, Qt::CaseInsensitive);
}

QString AsciiUpperCase(const QString& s) {
  QString out = s;
  // Lower and upper case lie 32 apart in ASCII ('a' 97, 'A' 65); 'ç' is outside the range and
  // stays.
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

QString StrToLan(const QString& text, QLocale::Language language) {
  const qsizetype bar = text.indexOf(u'|');
  if (bar < 0) return text;
  // The first bar alone splits: "Hello|Merhaba|x" gives "Merhaba|x" for Turkish, "Hello"
  // otherwise.
  return language == QLocale::Turkish ? text.mid(bar + 1) : text.left(bar);
}

QString CombinedPath(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) return fileName;
  // filePath returns an absolute `fileName` unchanged, so the folder applies to relative names.
  return QDir(folder).filePath(fileName);
}

QString LoadTextFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // The decoder keeps a second mark: only one is the file's.
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decode(bytes);
}

void SaveTextFile(const QString& fileName, const QString& content) {
  QSaveFile f(fileName);
  auto fail = [&] {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
  };
  if (!f.open(QIODevice::WriteOnly)) fail();
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + content.toUtf8();
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    fail();
  }
  if (!f.commit()) fail();
}

bool TryStrToBoolValue(const QString& s, bool& value) {
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  bool ok = false;
  const double d = QLocale::c().toDouble(t, &ok);
  // On failure `value` keeps what the caller had in it.
  if (!ok || t.isEmpty()) return false;
  value = d != 0;
  return true;
}

bool StrToBoolValue(const QString& s) {
  bool v = false;
  if (!TryStrToBoolValue(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
  return v;
}

namespace {

// The classic day count as a linear count of milliseconds: before 1899-12-30 the fraction
// counts forward from midnight of the negative whole day.
double ToMilliseconds(TDateTime v) {
  // -1.25 is 06:00 on 1899-12-29: -86400000 + 21600000 = -64800000 ms.
  const double whole = std::trunc(v);
  return std::round(whole * MSecsPerDay + std::fabs(v - whole) * MSecsPerDay);
}

TDateTime FromMilliseconds(double ms) {
  // floor, not trunc, finds the day the time belongs to: -64800000 ms is day -1 with 21600000 ms
  // left, which goes back to -1.25.
  const double days = std::floor(ms / MSecsPerDay);
  const double rest = ms - days * MSecsPerDay;
  // A negative day keeps its time of day as a fraction with the sign of the whole value.
  return days >= 0 ? days + rest / MSecsPerDay : days - rest / MSecsPerDay;
}

}  // namespace

TDateTime IncUnits(TDateTime value, qint64 amount, qint64 unitMs) {
  return FromMilliseconds(ToMilliseconds(value) + double(amount) * double(unitMs));
}

qint64 UnitsBetween(TDateTime a, TDateTime b, qint64 unitMs) {
  const double span = std::fabs(ToMilliseconds(a) - ToMilliseconds(b));
  // A started unit does not count: 1.9 days are 1 day.
  return qint64(std::floor(span / double(unitMs)));
}

qint64 DateTimeToUnixSeconds(TDateTime value) {
  // 25569 is the day count of 1970-01-01, so 25570.5 lies 1.5 days later, at 129600 seconds.
  constexpr double kUnixEpochMs = 25569.0 * MSecsPerDay;
  // floor keeps the direction before 1970: half a second earlier is -1, not 0.
  return qint64(std::floor((ToMilliseconds(value) - kUnixEpochMs) / 1000.0));
}

TDateTime UnixSecondsToDateTime(qint64 seconds) {
  constexpr double kUnixEpochMs = 25569.0 * MSecsPerDay;
  return FromMilliseconds(kUnixEpochMs + double(seconds) * 1000.0);
}

}  // namespace qv_legacy
