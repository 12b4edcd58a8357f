// The engine's name comparison: case-insensitive for the ASCII letters only; every other
// character compares by its UTF-16 code unit.
#pragma once

#include <QString>

inline char16_t wsFoldChar(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

inline bool wsSameName(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
  const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
  for (qsizetype i = 0; i < a.size(); ++i)
    if (x[i] != y[i] && wsFoldChar(x[i]) != wsFoldChar(y[i])) return false;
  return true;
}

// The name with its ASCII letters in upper case (a key for hash lookups).
inline QString wsFoldName(const QString& name) {
  QString r = name;
  char16_t* p = reinterpret_cast<char16_t*>(r.data());
  for (qsizetype i = 0; i < r.size(); ++i) p[i] = wsFoldChar(p[i]);
  return r;
}
