// String helpers: 1-based positions, case, quoting, replacing and file names.
#include "platform/rtl/strutils.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

namespace {

// Locale-aware comparison with a collator of our own, one per thread for the current default
// locale. (The collator behind QString::localeAwareCompare is still allocated when the process
// exits, which the leak checker reports; ours is destroyed with its thread.)
int CollatedCompare(const QString& a, const QString& b) {
  struct ThreadCollator {
    // Locale must be declared before Collator: members are initialised in declaration order, and
    // Collator is built from Locale.
    QLocale Locale;
    QCollator Collator{Locale};
  };
  thread_local ThreadCollator tc;
  // A default-constructed QLocale is the default at the time of the call, so a change of the
  // default is noticed here and the thread's collator is rebuilt before it is used.
  const QLocale current;
  if (current != tc.Locale) {
    tc.Locale = current;
    tc.Collator = QCollator(current);
  }
  return tc.Collator.compare(a, b);
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Maps every code point with `map`, keeping a code point whose image needs another number of
// UTF-16 units (so the length never changes).
template <class Map>
QString MapCodePoints(const QString& s, Map map) {
  QString out = s;
  QChar* data = out.data();
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = data[i];
    // Only a complete surrogate pair is joined into one code point. A lone half, also at the very
    // end of the text, goes through the single-unit branch below.
    if (c.isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate()) {
      const char32_t cp = QChar::surrogateToUcs4(c, data[i + 1]);
      const char32_t m = map(cp);
      if (QChar::requiresSurrogates(m)) {
        data[i] = QChar(QChar::highSurrogate(m));
        data[i + 1] = QChar(QChar::lowSurrogate(m));
      }
      ++i;
      continue;
    }
    const char32_t m = map(char32_t(c.unicode()));
    if (!QChar::requiresSurrogates(m)) data[i] = QChar(char16_t(m));
  }
  return out;
}

bool IsDelimiter(QChar c) { return c == u'/' || c == u'\\'; }

// Index of the last path delimiter or drive colon, -1 when none.
qsizetype LastDelimiter(const QString& s) {
  // Counts down in a signed type: an empty string starts at -1 and skips the loop. Callers add 1
  // to the result, so "not found" becomes position 0.
  for (qsizetype i = s.size() - 1; i >= 0; --i)
    if (IsDelimiter(s[i]) || s[i] == u':') return i;
  return -1;
}

QChar DelimiterOf(const QString& s) {
  return s.contains(u'\\') && !s.contains(u'/') ? u'\\' : u'/';
}

bool IsIdentStart(char32_t cp) {
  if (cp == U'_') return true;
  switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
      return true;
    default:
      return false;
  }
}

bool IsIdentPart(char32_t cp) {
  return IsIdentStart(cp) || QChar::category(cp) == QChar::Number_DecimalDigit;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

QString Copy(const QString& s, int index, int count) {
  // Clamping does not shorten the count: Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) return QString();
  return s.mid(index - 1, count);
}

int Pos(const QString& sub, const QString& s, int offset) {
  if (sub.isEmpty() || s.isEmpty() || offset < 1 || offset > s.size()) return 0;
  // indexOf is 0-based and gives -1 for no match, so adding 1 yields both the 1-based position and
  // the 0 for absent. Pos("b", "abcb", 3) searches from index 2, finds 3 and returns 4.
  return int(s.indexOf(sub, offset - 1, Qt::CaseSensitive)) + 1;
}

void Delete(QString& s, int index, int count) {
  if (index < 1 || index > s.size() || count <= 0) return;
  s.remove(index - 1, qMin<qsizetype>(count, s.size() - (index - 1)));
}

void Insert(const QString& source, QString& s, int index) {
  if (source.isEmpty()) return;
  if (index < 1) index = 1;
  // Without this clamp QString::insert would extend the string to reach a position past the end.
  // Index 9 in "ab" becomes 3, which appends.
  if (index > s.size()) index = int(s.size()) + 1;
  s.insert(index - 1, source);
}

QString Trim(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

QString TrimLeft(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && s[b].unicode() <= 32) ++b;
  return s.mid(b);
}

QString TrimRight(const QString& s) {
  qsizetype e = s.size();
  while (e > 0 && s[e - 1].unicode() <= 32) --e;
  return s.left(e);
}

QString UpperCase(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = QChar(AsciiUpper(c.unicode()));
  return out;
}

QString LowerCase(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = QChar(AsciiLower(c.unicode()));
  return out;
}

int CompareStr(const QString& a, const QString& b) {
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int d = int(a[i].unicode()) - int(b[i].unicode());
    if (d != 0) return d;
  }
  // With a common prefix the shorter text comes first. The difference is taken in 64 bits and
  // clamped, because narrowing it directly could change its sign.
  const qint64 d = qint64(a.size()) - qint64(b.size());
  return d < 0 ? int(qMax<qint64>(d, INT_MIN)) : int(qMin<qint64>(d, INT_MAX));
}

bool SameStr(const QString& a, const QString& b) { return a == b; }

int CompareText(const QString& a, const QString& b) {
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    // Folding to upper case decides where the characters between 'Z' and 'a' sort: '_' (95) comes
    // after the ASCII letters here, while lower-case folding would put it before them.
    const int d = int(AsciiUpper(a[i].unicode())) - int(AsciiUpper(b[i].unicode()));
    if (d != 0) return d;
  }
  const qint64 d = qint64(a.size()) - qint64(b.size());
  return d < 0 ? int(qMax<qint64>(d, INT_MIN)) : int(qMin<qint64>(d, INT_MAX));
}

bool SameText(const QString& a, const QString& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

QChar UnicodeUpper(QChar c) {
  const char32_t m = QChar::toUpper(char32_t(c.unicode()));
  return QChar::requiresSurrogates(m) ? c : QChar(char16_t(m));
}

QChar UnicodeLower(QChar c) {
  const char32_t m = QChar::toLower(char32_t(c.unicode()));
  return QChar::requiresSurrogates(m) ? c : QChar(char16_t(m));
}

QString AnsiUpperCase(const QString& s) {
  // Mapping single code points keeps 'ß' as one character, whereas QString::toUpper turns it into
  // "SS". StringReplace, StartsText and EndsText depend on this fixed length.
  return MapCodePoints(s, [](char32_t cp) { return QChar::toUpper(cp); });
}

QString AnsiLowerCase(const QString& s) {
  return MapCodePoints(s, [](char32_t cp) { return QChar::toLower(cp); });
}

bool AnsiSameText(const QString& a, const QString& b) { return AnsiCompareText(a, b) == 0; }

int AnsiCompareText(const QString& a, const QString& b) {
  const QString fa = AnsiUpperCase(a), fb = AnsiUpperCase(b);
  if (fa == fb) return 0;
  const int r = CollatedCompare(fa, fb);
  // The collator may rank different texts as equal. Ordering those by code unit keeps 0 for texts
  // that are identical after folding, which is what AnsiSameText tests.
  return r != 0 ? Sign(r) : Sign(QString::compare(fa, fb));
}

int AnsiCompareStr(const QString& a, const QString& b) {
  if (a == b) return 0;
  const int r = CollatedCompare(a, b);
  return r != 0 ? Sign(r) : Sign(QString::compare(a, b));
}

QString QuotedStr(const QString& s) { return AnsiQuotedStr(s, u'\''); }

QString AnsiQuotedStr(const QString& s, QChar quote) {
  QString out;
  out.reserve(s.size() + 2);
  out += quote;
  for (QChar c : s) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

QString AnsiExtractQuotedStr(const QString& s, int& pos, QChar quote) {
  if (pos < 0 || pos >= s.size() || s[pos] != quote) return QString();
  QString out;
  int i = pos + 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      // Two quotes in a row stand for one in the text, and the scan goes on. Reading 'a''b' c from
      // 0 gives a'b and leaves `pos` at 6.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      ++i;
      pos = i;
      return out;
    }
    out += s[i++];
  }
  pos = int(s.size());
  return out;
}

QString AnsiDequotedStr(const QString& s, QChar quote) {
  int pos = 0;
  const QString r = AnsiExtractQuotedStr(s, pos, quote);
  // Unterminated text such as 'abc puts `pos` at the end although the last character is no quote,
  // so it is returned whole. In 'abc' x the scan stops at 5 and the result is abc.
  if ((r.isEmpty() || pos >= s.size()) && !s.isEmpty() &&
      (s.front() != quote || s.back() != quote))
    return s;
  return r;
}

QString DequotedStr(const QString& s, QChar quote) { return AnsiDequotedStr(s, quote); }

QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags) {
  // An empty pattern matches without advancing `from`, so with rfReplaceAll the loop below would
  // not end.
  if (oldPattern.isEmpty() || s.isEmpty()) return s;
  const bool ignoreCase = flags & rfIgnoreCase;
  // Upper-casing keeps lengths, so positions in the folded text are positions in `s`.
  const QString hay = ignoreCase ? AnsiUpperCase(s) : s;
  const QString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  QString out;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = hay.indexOf(needle, from);
    if (at < 0) break;
    // Matches are looked up in `hay`, but the text between them is copied from `s`, so it keeps
    // its case.
    out += QStringView(s).mid(from, at - from);
    out += newPattern;
    // The search resumes after the match, and inserted text is not searched again: replacing every
    // "a" in "aba" by "aa" gives "aabaa".
    from = at + needle.size();
    if (!(flags & rfReplaceAll)) break;
  }
  out += QStringView(s).mid(from);
  return out;
}

QString StringOfChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

QString DupeString(const QString& s, int count) { return count > 0 ? s.repeated(count) : QString(); }

QString ReverseString(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = s.size() - 1; i >= 0; --i) {
    // Going backwards, the low half of a pair is met first. Both halves are emitted in their
    // original order, since swapped they would no longer form a character.
    if (s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()) {
      out += s[i - 1];
      out += s[i];
      --i;
    } else {
      out += s[i];
    }
  }
  return out;
}

QString LeftStr(const QString& s, int count) { return count > 0 ? s.left(count) : QString(); }
QString RightStr(const QString& s, int count) { return count > 0 ? s.right(count) : QString(); }
QString MidStr(const QString& s, int start, int count) { return Copy(s, start, count); }

bool StartsText(const QString& sub, const QString& s) {
  return sub.size() <= s.size() && AnsiSameText(s.left(sub.size()), sub);
}
bool EndsText(const QString& sub, const QString& s) {
  return sub.size() <= s.size() && AnsiSameText(s.right(sub.size()), sub);
}
bool StartsStr(const QString& sub, const QString& s) { return s.startsWith(sub); }
bool EndsStr(const QString& sub, const QString& s) { return s.endsWith(sub); }
bool ContainsText(const QString& s, const QString& sub) {
  return AnsiUpperCase(s).contains(AnsiUpperCase(sub));
}

QStringList SplitString(const QString& s, const QString& delimiters) {
  QStringList out;
  QString current;
  for (QChar c : s) {
    // `delimiters` is a set of single characters, not one separator string: "a,b;" split at ",;"
    // gives "a", "b" and "".
    if (delimiters.contains(c)) {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  out << current;
  return out;
}

bool IsValidIdent(const QString& s, bool allowDots) {
  if (s.isEmpty()) return false;
  bool first = true;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t cp = s[i].unicode();
    if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
      ++i;
    }
    if (allowDots && cp == U'.') {
      // `first` is also true right after a dot, so "a..b" is refused too.
      if (first || i + 1 >= n) return false;  // no leading or trailing dot
      first = true;
      continue;
    }
    if (first ? !IsIdentStart(cp) : !IsIdentPart(cp)) return false;
    first = false;
  }
  return true;
}

QChar PathDelim() { return u'/'; }

QString ExtractFilePath(const QString& fileName) {
  return fileName.left(LastDelimiter(fileName) + 1);
}

QString ExtractFileDir(const QString& fileName) {
  // "/usr/lib" gives "/usr", "/usr" gives "/", and in "C:\a" the colon before the delimiter keeps
  // "C:\".
  qsizetype i = LastDelimiter(fileName);
  // Keep a root delimiter ("/", "C:\") and a drive colon.
  if (i > 0 && IsDelimiter(fileName[i]) && fileName[i - 1] != u':' && !IsDelimiter(fileName[i - 1]))
    return fileName.left(i);
  return fileName.left(i + 1);
}

QString ExtractFileName(const QString& fileName) {
  return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot before the last delimiter belongs to a directory, so "v1.2/readme" has no extension. In
  // ".profile" the dot is the first character and the whole name counts as the extension.
  if (dot < 0 || dot <= LastDelimiter(fileName)) return QString();
  return fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& ext) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0 || dot <= LastDelimiter(fileName)) return fileName + ext;
  // `ext` must bring its own dot. Only the last extension goes: "a.b.txt" with ".md" gives
  // "a.b.md".
  return fileName.left(dot) + ext;
}

QString ExpandFileName(const QString& fileName) {
  if (fileName.isEmpty()) return QString();
  QString path = fileName;
  path.replace(u'\\', u'/');
  // A drive path counts as absolute on any platform; off Windows, QFileInfo would take it as
  // relative and prepend the current directory. "C:\a\..\b" becomes "C:/b".
  const bool drive = path.size() >= 2 && path[1] == u':' && path[0].isLetter();
  if (drive) return QDir::cleanPath(path);
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString IncludeTrailingPathDelimiter(const QString& s) {
  if (!s.isEmpty() && IsDelimiter(s.back())) return s;
  return s + DelimiterOf(s);
}

QString ExcludeTrailingPathDelimiter(const QString& s) {
  // The length test keeps a lone "/", which would otherwise turn from the root into an empty path.
  if (s.size() > 1 && IsDelimiter(s.back())) return s.left(s.size() - 1);
  return s;
}

bool IsPathDelimiter(const QString& s, int index) {
  return index >= 1 && index <= s.size() && IsDelimiter(s[index - 1]);
}
