#pragma once
// Shared helpers of the runtime tests.

#include "runtime/core/ui_language.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

// Sets the UI language for one test and restores English afterwards.
struct ScopedUiLang {
  explicit ScopedUiLang(const char* code) { Qv::SetUiLang(QString::fromLatin1(code)); }
  ~ScopedUiLang() { Qv::SetUiLang(QStringLiteral("en")); }
};

// The parameter's readable name for parameterised tests: letters and digits only.
inline std::string SafeTestName(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out.empty() ? std::string("empty") : out;
}
