// Deep nesting of expressions in Basic: 1,000 levels of every nesting form compile and run,
// deeper text is the nesting guard's compile error at its position.
#include "languages/basic/tests/basic_test_support.h"
#include "languages/common/tests/deep_nesting.h"

#include <gtest/gtest.h>

namespace {

using langtest::NestedForms;

QString BasicUnit(const QString& expression) {
  return QStringLiteral("Function F(x)\r\n  F = x + 1\r\nEnd Function\r\nMain = ") + expression;
}

TEST(BasicDeepNesting, AThousandLevelsOfEveryFormRun) {
  for (const auto& form : NestedForms(1000)) {
    SCOPED_TRACE(form.Name);
    basictest::Unit u(BasicUnit(form.Expression));
    EXPECT_EQ(basictest::Outcome(u).toStdString(), "ok: " + std::to_string(form.Value));
  }
}

TEST(BasicDeepNesting, BeyondTheGuardIsItsOwnCompileError) {
  for (const auto& form : NestedForms(100000)) {
    SCOPED_TRACE(form.Name);
    basictest::Unit u(BasicUnit(form.Expression));
    langtest::ExpectNestedTooDeeply(basictest::Outcome(u), 4, 7);
  }
}

// Recursion as deep as the 3000 stack slots allow runs; beyond them is "Stack overflow".
TEST(BasicDeepNesting, RecursionUpToTheStackSlots) {
  const QString down = QStringLiteral(
      "Dim deepest\r\nSub Down(n)\r\n  deepest = n\r\n  If n < %1 Then Down(n + 1)\r\nEnd Sub\r\nDown(1)\r\nMain = deepest");
  basictest::Unit ok(down.arg(2000));
  EXPECT_EQ(basictest::Outcome(ok).toStdString(), "ok: 2000");
  basictest::Unit beyond(down.arg(100000));
  EXPECT_TRUE(basictest::Outcome(beyond).contains(QStringLiteral("Stack overflow"))) << basictest::Outcome(beyond).toStdString();
}

}  // namespace
