// The scripter's language options reach the units it compiles.
#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <gtest/gtest.h>

namespace {

// These tests check that two switches set on a scripter change what its Pascal unit compiles to or
// accepts. Each run builds a fresh scripter with a headless machine, sets the switch before
// Compile, then judges the outcome by the value the script returns or by the exception Compile
// raises. No scripter is shared between settings, so one setting cannot leak into the next.
TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// The right operand of "and" counts its evaluations.
const char* kSideEffect = R"(var n;
function Side(x);
begin
  n := n + 1;
  Result := x;
end;
begin
  n := 0;
  if Side(False) and Side(True) then n := 100;
  if Side(True) or Side(False) then n := n + 10;
  Result := n;
end.)";

Variant RunWithShortEval(bool on) {
  TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
  s.SetShortBooleanEval(on);
  s.CurrentScript()->SetSourceText(QString::fromUtf8(kSideEffect));
  s.Compile();
  return s.Execute();
}

TEST(ScripterOptions, ShortBooleanEvalComesFromTheScripter) {
  // Side(False) makes n 1 and settles the "and"; Side(True) makes it 2 and settles the "or", whose
  // branch adds 10.
  EXPECT_EQ(VarToStr(RunWithShortEval(true)), "12");   // one call per condition
  // Two calls per condition bring n to 4 before the 10 is added.
  EXPECT_EQ(VarToStr(RunWithShortEval(false)), "14");  // both operands every time
}

TEST(ScripterOptions, OptionExplicitRefusesUndeclaredNames) {
  for (bool on : {false, true}) {
    TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
    s.SetOptionExplicit(on);
    s.CurrentScript()->SetSourceText(QStringLiteral("begin x := 2; Result := x * 3; end."));
    if (on) {
      // The refusal has to come from Compile, before the script runs; with the option off the same
      // text gives 2 * 3.
      EXPECT_THROW(s.Compile(), Exception);
    } else {
      s.Compile();
      EXPECT_EQ(VarToStr(s.Execute()), "6");
    }
  }
}

}  // namespace
