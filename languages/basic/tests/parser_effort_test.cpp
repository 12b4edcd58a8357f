// The parse of a unit whose nested block ifs fail deep inside stays bounded: each failing
// block "If" is also tried as a one-line "If" (and an "ElseIf" as an "Else" followed by an
// "If"), and those retries must not multiply the work of the ifs around them.
#include "languages/basic/tests/basic_test_support.h"

#include <gtest/gtest.h>

namespace {

// `depth` nested block ifs (each with an else part when asked) around `inner`.
QString NestedIfs(int depth, const QString& inner, bool withElse) {
  QStringList lines{QStringLiteral("Dim x = 1")};
  for (int i = 0; i < depth; ++i) lines << QStringLiteral("If x = 1 Then") << QStringLiteral("x = 3");
  lines << inner;
  for (int i = 0; i < depth; ++i) {
    if (withElse) lines << QStringLiteral("ElseIf x = 2 Then") << QStringLiteral("x = 4") << QStringLiteral("Else")
                        << QStringLiteral("x = 5");
    lines << QStringLiteral("End If");
  }
  lines << QStringLiteral("Main = x");
  return lines.join(QStringLiteral("\r\n"));
}

// The matcher invocations of the parse; the outcome must be a syntax error.
int SyntaxErrorEffort(const QString& source) {
  basictest::Unit u(source);
  const QString outcome = basictest::Outcome(u);
  EXPECT_TRUE(outcome.startsWith(QStringLiteral("EwsCompileError: Unit Main: Syntax error"))) << outcome.toStdString();
  return u.unit->Parser().Effort();
}

TEST(BasicParserEffort, NestedFailingIfsCostLinearWork) {
  const struct {
    const char* Inner;
    bool WithElse;
  } shapes[] = {{"x = = 2", false},
                {"x = = 2", true},
                {"If x = Then", false},
                {"If x = 1 Then y = = 1", true},
                {"If x = 1 Then\r\nx = 2", false},
                {"Next", true}};
  for (const auto& shape : shapes) {
    const QString inner = QString::fromLatin1(shape.Inner);
    const int at10 = SyntaxErrorEffort(NestedIfs(10, inner, shape.WithElse));
    const int at20 = SyntaxErrorEffort(NestedIfs(20, inner, shape.WithElse));
    // Twice the depth, about twice the work; a retry that re-parsed the inner ifs would
    // multiply it by 2^10.
    EXPECT_LT(at20, 3 * at10) << shape.Inner << (shape.WithElse ? " with else" : "");
  }
}

}  // namespace
