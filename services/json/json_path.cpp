/*
 * Splits a path into tokens and walks a JSON tree along them, one level per token. Splitting never
 * fails, since characters that fit no token are skipped; errors arise in the walk, when a node has
 * the wrong kind or a step leads nowhere.
 */
#include "services/json/json_path.h"

#include "platform/rtl/exceptions.h"

#include <limits>

namespace {

bool IsWordChar(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// The code point at i and its length in UTF-16 units.
char32_t CodePointAt(const QString& s, qsizetype i, int& len) {
  const QChar c = s[i];
  // An unpaired surrogate is taken as a single unit, so the scan still moves on.
  if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
    len = 2;
    return QChar::surrogateToUcs4(c, s[i + 1]);
  }
  len = 1;
  return c.unicode();
}

// Length of "[digits]" starting at i, or 0.
qsizetype IndexTokenAt(const QString& s, qsizetype i) {
  if (s[i] != u'[') return 0;
  qsizetype j = i + 1;
  while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
  // Rejects "[]" and an unclosed bracket. The caller then skips the "[" as a separator, so "a[12"
  // gives "a" and the name "12".
  if (j == i + 1 || j >= s.size() || s[j] != u']') return 0;
  return j + 1 - i;
}

[[noreturn]] void Raise(const QString& message) { throw Exception(message); }

} // namespace

// For example, data[0].name gives "data", "[0]" and "name". "[-1]" is no index token: its bracket
// and minus are skipped, leaving the name "1".
QStringList QvJsonPathTokens(const QString& path) {
  QStringList out;
  qsizetype i = 0;
  while (i < path.size()) {
    int len = 0;
    if (IsWordChar(CodePointAt(path, i, len))) {
      qsizetype j = i + len;
      while (j < path.size()) {
        int l = 0;
        if (!IsWordChar(CodePointAt(path, j, l))) break;
        j += l;
      }
      out << path.mid(i, j - i);
      i = j;
    } else if (qsizetype n = IndexTokenAt(path, i)) {
      out << path.mid(i, n);
      i += n;
    } else {
      i += len;
    }
  }
  return out;
}

JsonValue* QvJsonWalkPath(JsonValue* start, const QString& path,
                          const std::function<JsonValue*(JsonObject*, const QString&)>& findMember) {
  JsonValue* node = start;
  for (const QString& token : QvJsonPathTokens(path)) {
    JsonValue* next = nullptr;
    // A name can't contain a bracket, so this test tells the two token kinds apart.
    if (token.startsWith(u'[') && token.endsWith(u']')) {
      JsonArray* array = node ? node->AsArray() : nullptr;
      if (!array) Raise(QStringLiteral("Expected array in JSON path"));
      bool ok = false;
      const qint64 index = token.mid(1, token.size() - 2).toLongLong(&ok);
      // The tokens hold digits only, so a negative index can't occur; a number too long for qint64
      // clears ok.
      if (!ok || index > std::numeric_limits<qint32>::max())
        Raise(QStringLiteral("JSON array index out of bounds: %1").arg(token));
      if (index >= array->Count()) Raise(QStringLiteral("JSON array index out of bounds: %1").arg(index));
      next = array->At(index);
    } else {
      JsonObject* object = node ? node->AsObject() : nullptr;
      if (!object) Raise(QStringLiteral("Expected object in JSON path"));
      next = findMember ? findMember(object, token) : object->Find(token);
    }
    if (!next) Raise(QStringLiteral("JSON path not found: %1").arg(token));
    node = next;
  }
  return node;
}
