// Deep nesting of expressions and deep recursion in WyxPascal and WyxObject: 1,000 levels of
// every nesting form compile and run, deeper text is the nesting guard's compile error at
// its position, and a thread with a small native stack ends deep work in orderly errors.
#include "languages/common/tests/deep_nesting.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"
#include "languages/wyxpascal/wyxobject_unit.h"

#include <gtest/gtest.h>

namespace {

using langtest::NestedForms;

QString PascalUnit(const QString& expression) {
  return QStringLiteral("function F(x);\r\nbegin\r\n  Result := x + 1;\r\nend;\r\n\r\nbegin\r\n  Result := ") +
         expression + QStringLiteral(";\r\nend.");
}

QString ObjectUnit(const QString& expression) {
  return QStringLiteral("function F(x) { Result = x + 1; }\r\n{\r\n  Result = ") + expression +
         QStringLiteral(";\r\n}");
}

struct Language {
  const char* Name;
  TwsScriptFactory Factory;
  QString (*Source)(const QString&);
  int ExpressionRow;
  int ExpressionColumn;
};

const Language kLanguages[] = {
    {"WyxPascal", &TwsWyxPascalScript::Create, &PascalUnit, 7, 13},
    {"WyxObject", &TwsWyxScript::Create, &ObjectUnit, 3, 12},
};

TEST(DeepNesting, AThousandLevelsOfEveryFormRun) {
  for (const Language& lang : kLanguages)
    for (const auto& form : NestedForms(1000)) {
      SCOPED_TRACE(std::string(lang.Name) + " " + form.Name);
      wyxtest::Unit u(lang.Source(form.Expression), lang.Factory);
      EXPECT_EQ(wyxtest::Outcome(u).toStdString(), "ok: " + std::to_string(form.Value));
    }
}

TEST(DeepNesting, BeyondTheGuardIsItsOwnCompileError) {
  for (const Language& lang : kLanguages)
    for (const auto& form : NestedForms(100000)) {
      SCOPED_TRACE(std::string(lang.Name) + " " + form.Name);
      wyxtest::Unit u(lang.Source(form.Expression), lang.Factory);
      langtest::ExpectNestedTooDeeply(wyxtest::Outcome(u), lang.ExpressionRow, lang.ExpressionColumn);
    }
}

const char kEndless[] =
    "function Down(n);\r\n"
    "var a, b;\r\n"
    "begin\r\n"
    "  a := n; b := a;\r\n"
    "  Result := Down(n + 1) + b;\r\n"
    "end;\r\n"
    "begin\r\n"
    "  Result := Down(1);\r\n"
    "end.";

// A worker thread with a 256 KiB stack: endless recursion is the machine's "Stack overflow"
// and text nested 1,000 deep is the compiler's guard (or compiles), never a crash.
TEST(DeepNesting, SmallThreadStackEndsInOrderlyErrors) {
  QString recursion, nested;
  langtest::OnThreadWithStack(256u << 10, [&] {
    wyxtest::Unit endless(QString::fromLatin1(kEndless));
    recursion = wyxtest::Outcome(endless);
    wyxtest::Unit deep(PascalUnit(NestedForms(1000)[2].Expression));
    nested = wyxtest::Outcome(deep);
  });
  EXPECT_TRUE(recursion.startsWith(QStringLiteral("EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: Stack overflow")))
      << recursion.toStdString();
  if (nested != QStringLiteral("ok: 1001")) langtest::ExpectNestedTooDeeply(nested, 7, 13);
}

}  // namespace
