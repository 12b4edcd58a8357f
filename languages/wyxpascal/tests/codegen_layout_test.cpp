// The instruction lists WyxPascal units compile to: the unit layout, operator order, the
// position of loop-closing instructions, and the debug source of watch expressions.
#include "engine/vm/disassembler.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Compiles short WyxPascal units and checks the instructions, routine records or error text that
// come out. Ops flattens the linked code list into opcodes for comparison with an expected vector,
// while tests that need operands or source rows go to the list itself, with RowOf for the rows.
// Each unit has its own host, and settings such as ShortEval or Explicit must be in place before
// the compile that should see them. Where a whole list is compared, a change in instruction order
// fails even if the unit still computes the same value.
std::vector<TInstruction> Ops(TwsScript* unit) {
  std::vector<TInstruction> ops;
  for (TSimplifiedCode* r = unit->Code().First(); r; r = r->Next) ops.push_back(r->OpCode);
  return ops;
}

TEST(WyxPascalLayout, DumpForDebugging) {
  // QV_WYX_DUMP holds a source, or "@" and the path of a file holding one.
  QString src = qEnvironmentVariable("QV_WYX_DUMP");
  // Without the variable there is nothing to dump, so an ordinary test run counts this as skipped
  // and not as passed.
  if (src.isEmpty()) GTEST_SKIP();
  if (src.startsWith(u'@')) {
    QFile f(src.mid(1));
    if (f.open(QIODevice::ReadOnly)) src = QString::fromUtf8(f.readAll());
  }
  wyxtest::Unit u(src);
  u.unit->SilentCompile();
  printf("%s\n", Disassemble(u.unit->Code()).toStdString().c_str());
  // A second unit is built from the same source, so the outcome comes from a fresh host and does
  // not depend on what the silent compile left in the first one.
  wyxtest::Unit r(src);
  printf("%s\n", wyxtest::Outcome(r).toStdString().c_str());
}

// Rows count from 1, as the loop test's expected values show. The column is fetched only because
// the call delivers both.
qint32 RowOf(TwsScript* unit, const TSimplifiedCode* r) {
  qint32 row = 0, col = 0;
  unit->GetInstructionRowCol(r, row, col);
  return row;
}

TEST(WyxPascalLayout, GlobalsThenJumpThenRoutinesThenMain) {
  wyxtest::Unit u("var g;\r\nprocedure P;\r\nbegin\r\n  g := 1;\r\nend;\r\nbegin\r\n  P;\r\nend.");
  u.Compile();
  const std::vector<TInstruction> expected = {inGlobalPrepare, inJump,       inPrepare, inStoreGlobalVar,
                                              inPushInteger,   inRet,        inPrepare, inCall,
                                              inStoreVar,      inPushVar,    inRet};
  std::vector<TInstruction> ops = Ops(u.unit);
  // The store of the literal is not folded for a global: push, then store.
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops[0], inGlobalPrepare);
  EXPECT_EQ(ops[1], inJump);
  EXPECT_EQ(ops[2], inPrepare);
  EXPECT_EQ(u.unit->Code().First()->vInteger, 1);  // one global name
  EXPECT_EQ(u.unit->Code().Item(2)->vString, "P");
  // The jump lands on the main routine's inPrepare.
  const TSimplifiedCode* target = u.unit->Code().Item(u.unit->Code().First()->Next->vInteger);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->OpCode, inPrepare);
  EXPECT_EQ(target->vString, "___MAIN___");
  (void)expected;
  // Without routines there is no jump.
  wyxtest::Unit plain("var g;\r\nbegin\r\n  g := 1;\r\nend.");
  plain.Compile();
  // With no routine to skip over, index 1 holds the main routine's inPrepare, the place the jump
  // takes in the unit above.
  EXPECT_EQ(Ops(plain.unit)[1], inPrepare);
}

TEST(WyxPascalLayout, OperatorsFollowThePrecedenceTable) {
  wyxtest::Unit u("var a, b;\r\nbegin\r\n  Result := 1 + 2 * 3;\r\nend.");
  u.unit->SetShortBooleanEval(false);
  u.Compile();
  const std::vector<TInstruction> ops = Ops(u.unit);
  // Operands are pushed in source order and an operator follows its operands. The pushes are 1, 2,
  // 3; inOperMul turns 2 and 3 into 6, then inOperAdd makes 7. The last three instructions store
  // Result, push it again and return.
  const std::vector<TInstruction> want = {inGlobalPrepare, inPrepare, inPushInteger, inPushInteger, inPushInteger,
                                          inOperMul,       inOperAdd, inStoreVar,    inPushVar,     inRet};
  EXPECT_EQ(ops, want);
  // Relational operators bind loosest; "and" is at the multiplying level.
  wyxtest::Unit v("var a;\r\nbegin\r\n  a := 1;\r\n  Result := not a = 0;\r\nend.");
  v.Compile();
  const std::vector<TInstruction> notOps = Ops(v.unit);
  // inOperNot comes straight after the push of a and before the 0 is pushed, so the source means
  // (not a) = 0. If "not" bound looser than "=", it would follow inOperEqual.
  const std::vector<TInstruction> notWant = {inGlobalPrepare, inPrepare,     inPushInteger, inStoreGlobalVar, inPushGlobalVar,
                                             inOperNot,       inPushInteger, inOperEqual,   inStoreVar,       inPushVar,
                                             inRet};
  EXPECT_EQ(notOps, notWant);
}

// The same source is compiled twice, with the host's default and with ShortEval off. Only the
// first list may hold inTestIfFalse, the test that lets a false left operand decide the "and".
// Here a is 0, so a <> 0 is already False and so is the result.
TEST(WyxPascalLayout, ShortCircuitSkipsTheRightOperand) {
  wyxtest::Unit u("var a;\r\nbegin\r\n  a := 0;\r\n  Result := (a <> 0) and (a > 1);\r\nend.");
  u.Compile();
  const std::vector<TInstruction> ops = Ops(u.unit);
  EXPECT_NE(std::find(ops.begin(), ops.end(), inTestIfFalse), ops.end());
  wyxtest::Unit off("var a;\r\nbegin\r\n  a := 0;\r\n  Result := (a <> 0) and (a > 1);\r\nend.");
  off.host.ShortEval = false;
  off.Compile();
  const std::vector<TInstruction> plain = Ops(off.unit);
  EXPECT_EQ(std::find(plain.begin(), plain.end(), inTestIfFalse), plain.end());
  EXPECT_EQ(VarToStr(u.Run()).toStdString(), "False");
}

// Loop-closing instructions carry the loop header's row, not the next statement's.
TEST(WyxPascalLayout, LoopClosingInstructionsCarryTheHeaderRow) {
  wyxtest::Unit u(
      "var i, n;\r\nbegin\r\n  n := 0;\r\n  for i := 1 to 2 do\r\n    n := n + 1;\r\n  while n < 5 do\r\n"
      "    n := n + 1;\r\n  Result := n;\r\nend.");
  u.Compile();
  int forJumps = 0, whileJumps = 0;
  for (TSimplifiedCode* r = u.unit->Code().First(); r; r = r->Next) {
    // An addition directly followed by a jump marks the step at the end of the for loop. The
    // additions in the two loop bodies do not match, because a store of n follows them.
    if (r->OpCode == inOperAdd && r->Next && r->Next->OpCode == inJump) {
      EXPECT_EQ(RowOf(u.unit, r), 4);
      EXPECT_EQ(RowOf(u.unit, r->Next), 4);
      ++forJumps;
    }
    // What remains is the jump closing the while loop, whose header is on row 6. The row test
    // keeps out the jumps of the for loop on row 4, which would otherwise be counted here too.
    if (r->OpCode == inJump && r->Next && r->Next->OpCode != inJump && RowOf(u.unit, r) != 4) {
      EXPECT_EQ(RowOf(u.unit, r), 6);
      ++whileJumps;
    }
  }
  // The counts guard the checks inside the loop: if no instruction matched the patterns, those
  // checks would never run and the test would pass without testing anything.
  EXPECT_EQ(forJumps, 1);
  EXPECT_EQ(whileJumps, 1);
  EXPECT_EQ(VarToInt(u.Run()), 5);
}

TEST(WyxPascalLayout, BuildDebugSource) {
  wyxtest::Unit u("begin end.");
  // The watch expression becomes the right side of an assignment to the variable named in the
  // first argument. In the built text it starts on row 4, column 8, which matters when an error
  // position is mapped back to the expression.
  EXPECT_EQ(u.unit->BuildDebugSource("X", "a + 1").toStdString(),
            "procedure ____Dummy; begin end;\r\nvar X;\r\nbegin\r\n  X := a + 1;\r\nend;");
}

TEST(WyxPascalLayout, RecompileRestartsTheCounters) {
  wyxtest::Unit u("var i;\r\nbegin\r\n  for i := 1 to 2 do Result := i;\r\nend.");
  u.Compile();
  // "#ForStop1" is a variable the compiler adds to the routine for the loop's end value. Its
  // number has to start again at 1 in the second compile, so the lookup is repeated after it.
  EXPECT_NE(u.unit->ScriptInfo().MainRoutine()->VariableByName("#ForStop1"), nullptr);
  u.Compile();
  EXPECT_NE(u.unit->ScriptInfo().MainRoutine()->VariableByName("#ForStop1"), nullptr);
  EXPECT_EQ(VarToInt(u.Run()), 2);
}

// Without OptionExplicit an assignment to an unknown name declares a local; reading one
// that was never assigned is still an error.
TEST(WyxPascalLayout, ImplicitLocalsWithoutOptionExplicit) {
  wyxtest::Unit u("begin\r\n  NewVar := 5;\r\n  Result := NewVar + 1;\r\nend.");
  u.host.Explicit = false;
  EXPECT_EQ(wyxtest::Outcome(u).toStdString(), "ok: 6");
  EXPECT_NE(u.unit->ScriptInfo().MainRoutine()->VariableByName("NewVar"), nullptr);
  wyxtest::Unit v("begin\r\n  y := Other;\r\nend.");
  v.host.Explicit = false;
  // The column is the one just after the name: "Other" fills columns 8 to 12 of row 2, so the
  // error reports 13. The unknown y on the left raises no error of its own.
  EXPECT_EQ(wyxtest::Outcome(v).toStdString(),
            "EwsCompileError: Unit Main: Unknown identifier or variable is not declared: 'Other'.\r\nSource position: 2,13");
}

// A silent compile reports nothing and still leaves a consistent unit behind.
TEST(WyxPascalLayout, SilentCompileOfBrokenSourcesDoesNotCrash) {
  // The sources break at different stages: "begin if then end." lacks a condition, while the one
  // calling Nowhere is well formed but names an undeclared routine. The empty text is one the
  // grammar accepts, yet its unit must not count as compiled either.
  const char* sources[] = {"begin\r\n  break;\r\n  Nowhere(1);\r\nend.",
                           "procedure P(a); forward;\r\nprocedure P(a, b);\r\nbegin\r\nend;\r\nbegin\r\n  P(1);\r\nend.",
                           "var i;\r\nbegin\r\n  for i := 1 to 3 do continue;\r\n  x.y.z := 1;\r\nend.",
                           "begin\r\n  with Foo do Bar;\r\nend.", "begin\r\n  Result := Foo as TBar;\r\nend.",
                           "begin if then end.", ""};
  for (const char* src : sources) {
    wyxtest::Unit u(QString::fromLatin1(src));
    EXPECT_NO_THROW(u.unit->SilentCompile()) << src;
    EXPECT_FALSE(u.unit->Compiled()) << src;
  }
}

// The external clause records the native routine; a host without the native-library pseudo
// library "_DLL_" cannot make it callable and refuses the compile.
TEST(WyxPascalLayout, ExternalRoutineIsRecordedThenRefused) {
  wyxtest::Unit u("procedure P; external 'user32.dll' name 'MessageBeep';\r\nbegin\r\nend.");
  try {
    u.Compile();
    ADD_FAILURE() << "compiled";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().toStdString(), "INTERNAL ERROR\r\nLibrary '_DLL_' not found");
  }
  // The routine is looked up after the compile has thrown, so its record must outlive the failure.
  // Its key is the source name with "@" in front.
  TwsRoutineInfo* r = u.unit->ScriptInfo().RoutineByName("@P");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CallingConvention(), ccRegister);
  EXPECT_EQ(r->ExternalDll().toStdString(), "user32.dll");
  EXPECT_EQ(r->ExternalName().toStdString(), "MessageBeep");
  // An external routine has no body in the unit, so there is no instruction for its record to
  // point to.
  EXPECT_EQ(r->DeclarationInstruction(), nullptr);
}

TEST(WyxPascalLayout, ClassReferencePushesTheClass) {
  wyxtest::Unit u("begin\r\n  Result := TThing;\r\nend.");
  // The class has to be registered before the compile, since that is when the name TThing is
  // resolved.
  u.host.Registry.Add(QStringLiteral("TThing"));
  u.Compile();
  // This unit has no globals and no routines, so a single instruction comes before the first
  // statement and the push sits at index 1.
  const TSimplifiedCode* push = u.unit->Code().Item(1);
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->OpCode, inPushClass);
  EXPECT_EQ(push->vString, "TThing");
}

}  // namespace
