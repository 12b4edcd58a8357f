// Units with many globals: the globals sit below the routines' frames and take no room from
// them, whether the unit is compiled or loaded from its image; recursion still ends in
// "Stack overflow", never in a crash.
#include "languages/wyxpascal/tests/codegen_test_support.h"

#include <gtest/gtest.h>

namespace {

// `count` globals g0 .. g<count-1>, a recursive routine and a main block using the last global.
QString ManyGlobals(int count, const QString& main) {
  QString s = QStringLiteral("var\r\n");
  for (int i = 0; i < count; ++i) s += QStringLiteral("  g%1: Integer;\r\n").arg(i);
  s += QStringLiteral(
      "function Depth(n: Integer): Integer;\r\n"
      "var a, b, c: Integer;\r\n"
      "begin\r\n"
      "  if n = 0 then Result := g0 else Result := Depth(n - 1) + 1;\r\n"
      "end;\r\n"
      "begin\r\n");
  s += main;
  s += QStringLiteral("end.\r\n");
  return s;
}

TEST(WyxPascalGlobals, ThousandsOfGlobalsLeaveTheRoutinesTheirStack) {
  for (int count : {2999, 3000, 5000, 20000}) {
    const QString main = QStringLiteral("  g0 := 7;\r\n  g%2 := 0;\r\n  g%1 := Depth(200);\r\n  Result := g%1 + g%2;\r\n")
                             .arg(count - 1)
                             .arg(count / 2);
    wyxtest::Unit u(ManyGlobals(count, main));
    EXPECT_EQ(wyxtest::Outcome(u).toStdString(), "ok: 207") << count;
    // A second run starts from fresh globals again.
    EXPECT_EQ(VarToStr(u.Run()).toStdString(), "207") << count;
  }
}

TEST(WyxPascalGlobals, EndlessRecursionStillOverflowsInABigUnit) {
  wyxtest::Unit u(ManyGlobals(5000, QStringLiteral("  Result := Depth(-1);\r\n")));
  EXPECT_NE(wyxtest::Outcome(u).indexOf(QStringLiteral("Stack overflow")), -1);
}

TEST(WyxPascalGlobals, AnImageWithThousandsOfGlobalsLoadsAndRuns) {
  wyxtest::Unit original(ManyGlobals(6000, QStringLiteral("  g0 := 0;\r\n  g5999 := Depth(10);\r\n  Result := g5999;\r\n")));
  original.Compile();
  const QByteArray image = original.unit->SaveCodeToStream();
  wyxtest::Unit copy{QString()};
  copy.unit->LoadCodeFromStream(image);
  EXPECT_EQ(VarToStr(copy.Run()).toStdString(), "10");
}

}  // namespace
