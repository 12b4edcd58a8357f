// A uses clause that the refactorer adds compiles and makes the library's routines visible, in
// WyxPascal and in Basic.
#include "engine/refactor/refactor.h"
#include "languages/basic/basic_unit.h"
#include "languages/libraries/tests/system_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(RefactoredUnits, AddedUsesClauseCompiles) {
  // For each language one source has no uses clause and one already names General, so the
  // refactorer has to cope with both.
  const struct {
    TwsScriptFactory Language;
    const char* Source;
  } cases[] = {
      {&TwsWyxPascalScript::Create, "begin\n  Result := Power(2, 3);\nend."},
      {&TwsWyxPascalScript::Create, "uses General;\nbegin\n  Result := Power(2, 3);\nend."},
      {&TwsBasicScript::Create, "Main = Power(2, 3)"},
      {&TwsBasicScript::Create, "uses General\nMain = Power(2, 3)"},
  };
  for (const auto& c : cases) {
    systest::Script s(QString::fromUtf8(c.Source));
    // The helper starts with a unit of its own. The edited unit, in the language of the row, is
    // added first and then takes its place as the current one, so Outcome runs it.
    TwsScript* unit = s.scripter.AddScript(QStringLiteral("Edited"), systest::ToCrLf(QString::fromUtf8(c.Source)), c.Language);
    s.scripter.RemoveScript(s.scripter.CurrentScript());
    s.scripter.SetCurrentScript(unit);
    ASSERT_NE(unit->Refactor(), nullptr);
    unit->Refactor()->AddUsedUnit(QStringLiteral("Math"));
    // The sources call Power without naming Math, so 8 can only come from the added clause.
    EXPECT_EQ(s.Outcome().toStdString(), "ok: 8") << unit->SourceCode().join(QStringLiteral("\n")).toStdString();
  }
}

}  // namespace
