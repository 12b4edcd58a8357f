// The machine running hand-built instruction lists: operators, variables, jumps, routine
// calls, protected blocks, indexing, run-time errors and the limits that keep bad lists
// orderly.
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Returns the text of a run-time error. If nothing is thrown, the marker text makes the caller's
// comparison fail with a readable message; exceptions of unrelated types pass through to the test.
QString RuntimeMessage(const std::function<void()>& run) {
  try {
    run();
  } catch (const EwsScripterRuntime& e) {
    return e.OriginalMessage();
  }
  return QStringLiteral("<no run-time error>");
}

// ---- operators ----

struct BinaryCase {
  TInstruction Op;
  Variant A, B;
  // The type is checked apart from the value, so 5 as varInt64 and 5 as varInteger count as
  // different results.
  quint16 Type;
  Variant Expected;
};

// The parameter is an index into BinaryCases, so a failing test's number leads to its row in the
// table.
class BinaryOperators : public ::testing::TestWithParam<int> {};

const std::vector<BinaryCase>& BinaryCases() {
  // Being a local static, the table is built on first use, whichever of the instantiation and the
  // tests asks first. Some rows fix edge rules: Null concatenates as empty text, Null <> Null is
  // False, and -7 mod 2 keeps the sign of the dividend. Shift counts wrap, so 1 shl 65 equals 1
  // shl 1 = 2, and a right shift fills with zeros, so -1 shr 60 is 15.
  static const std::vector<BinaryCase> cases = {
      {inOperAdd, Variant(qint64(2)), Variant(qint64(3)), varInt64, Variant(qint64(5))},
      {inOperAdd, Variant("ab"), Variant("cd"), varUString, Variant("abcd")},
      {inOperConcat, Variant(qint64(1)), Variant::Null(), varUString, Variant("1")},
      {inOperSub, Variant(2.5), Variant(qint64(1)), varDouble, Variant(1.5)},
      {inOperMul, Variant(qint32(6)), Variant(qint32(7)), varInteger, Variant(qint32(42))},
      {inOperSlash, Variant(qint32(7)), Variant(qint32(2)), varDouble, Variant(3.5)},
      {inOperDiv, Variant(qint32(7)), Variant(qint32(2)), varInteger, Variant(qint32(3))},
      {inOperDiv, Variant(-7.5), Variant(qint32(2)), varInteger, Variant(qint32(-4))},  // -8 div 2
      {inOperMod, Variant(qint32(-7)), Variant(qint32(2)), varInteger, Variant(qint32(-1))},
      {inOperAnd, Variant(qint32(6)), Variant(qint32(3)), varInteger, Variant(qint32(2))},
      {inOperOr, Variant(qint32(4)), Variant(2.5), varInteger, Variant(qint32(6))},  // 2.5 rounds to 2
      {inOperXor, Variant(qint32(6)), Variant(qint32(3)), varInteger, Variant(qint32(5))},
      {inOperShl, Variant(qint32(1)), Variant(qint32(65)), varInteger, Variant(qint32(2))},
      {inOperShr, Variant(qint32(-1)), Variant(qint32(60)), varInteger, Variant(qint32(15))},
      {inOperExp, Variant(qint32(2)), Variant(qint32(10)), varDouble, Variant(1024.0)},
      {inOperEqual, Variant(qint32(2)), Variant(2.0), varBoolean, Variant(true)},
      {inOperNE, Variant::Null(), Variant::Null(), varBoolean, Variant(false)},
      {inOperLess, Variant("a"), Variant("b"), varBoolean, Variant(true)},
      {inOperGreater, Variant(qint32(1)), Variant(qint32(2)), varBoolean, Variant(false)},
      {inOperGE, Variant(qint32(2)), Variant(qint32(2)), varBoolean, Variant(true)},
      {inOperLE, Variant(qint32(3)), Variant(qint32(2)), varBoolean, Variant(false)},
  };
  return cases;
}

TEST_P(BinaryOperators, PopTwoPushOne) {
  const BinaryCase& c = BinaryCases()[size_t(GetParam())];
  TestProgram p;
  p.Prepare(0);
  // Operands come in through the arguments of the main block: args -2 and -1.
  p.Op(inPushVar, -2);
  p.Op(inPushVar, -1);
  p.Op(c.Op);
  p.Ret();
  const Variant r = p.Run(QString(), VarArrayOf({c.A, c.B}));
  EXPECT_EQ(r.VType(), c.Type) << InstructionName(c.Op).toStdString();
  EXPECT_TRUE(VarSameValue(r, c.Expected)) << InstructionName(c.Op).toStdString() << " gave "
                                           << VarToStr(r).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, BinaryOperators, ::testing::Range(0, int(BinaryCases().size())));

TEST(Machine, UnaryOperatorsAndIs) {
  struct Row {
    TInstruction Op;
    Variant In;
    Variant Out;
  };
  // The operator inOperNot gives a Boolean for numbers, not a bitwise complement: not 5 is False,
  // and 0.4 counts as zero, so not 0.4 is True.
  const Row rows[] = {
      {inOperNot, Variant(qint32(5)), Variant(false)},
      {inOperNot, Variant(qint32(0)), Variant(true)},
      {inOperNot, Variant(0.4), Variant(true)},
      {inOperNeg, Variant(qint32(5)), Variant(qint32(-5))},
  };
  for (const Row& row : rows) {
    TestProgram p;
    p.Prepare(0);
    p.Op(inPushVar, -1);
    p.Op(row.Op);
    p.Ret();
    // A Variant that is not an array is passed as a single argument, which the routine finds at
    // -1.
    EXPECT_TRUE(VarSameValue(p.Run(QString(), row.In), row.Out)) << InstructionName(row.Op).toStdString();
  }
}

TEST(Machine, ConstantsAndStackShuffles) {
  TestProgram p;
  p.Prepare(0);
  for (int i = 0; i < kConstCount; ++i) p.PushConst(i);
  p.PushInt(7);
  p.PushString(QStringLiteral("x"));
  p.Op(inDuplicate2);  // ..., 7, x, 7, x
  p.Op(inSwap2);       // ..., 7, x, x, 7
  p.Op(inDuplicate);   // ..., 7, x, x, 7, 7
  p.Op(inSaveStackValue, 3);
  p.Op(inLoadStackValue, 3);  // unchanged
  // Nine values are left: the five constants and then 7, x, x, 7. That gives a high bound of 8 in
  // the result.
  p.Op(inDrop, 1);
  p.Ret();
  const Variant r = p.Run();
  ASSERT_EQ(VarArrayHighBound(r, 1), 8);
  const QString expected[] = {"True", "False", "", "", "0", "7", "x", "x", "7"};
  // Null and Empty both print as empty text, so the loop below could not tell them apart; the
  // types are compared here instead.
  EXPECT_EQ(VarArrayGet(r, {2}).VType(), varNull);
  EXPECT_EQ(VarArrayGet(r, {3}).VType(), varEmpty);
  EXPECT_EQ(VarArrayGet(r, {4}).VType(), varByte);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(VarToStr(VarArrayGet(r, {i})), expected[i]) << i;
}

TEST(Machine, StoreConstantFormsAndArrays) {
  TestProgram p;
  p.Prepare(4);
  TSimplifiedCode& s = p.Op(inStoreVarString, 0);
  s.vString = QStringLiteral("abx");  // the constant "ab" followed by the variable's name
  s.vInteger3 = 2;
  TSimplifiedCode& i = p.Op(inStoreVarInteger, 1);
  i.valueInt64 = -3;
  TSimplifiedCode& d = p.Op(inStoreVarDouble, 2);
  d.vDouble = 0.25;
  // This value serves as the array's high bound and also stays on the stack, which is why it turns
  // up as the first result.
  p.PushInt(3);
  p.Op(inInitArray);  // 3 stays, an array 0..3 above it
  p.Op(inStoreVar, 3);
  p.Op(inPushVar, 0);
  p.Op(inPushVar, 1);
  p.Op(inPushVar, 2);
  // Packs the three values pushed just before into one array, with the first pushed at index 0.
  p.Op(inArrayOf, 3);
  p.Op(inPushVar, 3);
  p.Ret();
  const Variant r = p.Run();
  // Results: the 3 kept by inInitArray, the packed array, the initialised array.
  ASSERT_EQ(VarArrayHighBound(r, 1), 2);
  EXPECT_EQ(VarToStr(VarArrayGet(r, {0})), "3");
  const Variant packed = VarArrayGet(r, {1});
  EXPECT_EQ(VarToStr(VarArrayGet(packed, {0})), "ab");
  EXPECT_EQ(VarToStr(VarArrayGet(packed, {1})), "-3");
  EXPECT_EQ(VarToStr(VarArrayGet(packed, {2})), "0.25");
  const Variant init = VarArrayGet(r, {2});
  EXPECT_EQ(VarArrayLowBound(init, 1), 0);
  EXPECT_EQ(VarArrayHighBound(init, 1), 3);
}

// ---- jumps and routines ----

TEST(Machine, LoopWithJumpsSumsOneToTen) {
  TestProgram p;
  p.Prepare(2);                       // 0: local 0 = sum, local 1 = i
  p.Op(inStoreVarConst, 0).vByte = kConstZero;  // 1
  TSimplifiedCode& one = p.Op(inStoreVarInteger, 1);  // 2
  one.valueInt64 = 1;
  const int loop = p.Here();          // 3
  p.Op(inPushVar, 1);
  p.PushInt(10);
  p.Op(inOperLE);
  // The exit lies behind code that is not yet added, so the target starts as 0 and is set once
  // p.Here() gives the real index. Leaving out the patch would send the jump back to the Prepare
  // record.
  TSimplifiedCode& exit = p.Jump(inJumpIfFalse, 0);  // patched below
  p.Op(inPushVar, 0);
  p.Op(inPushVar, 1);
  p.Op(inOperAdd);
  p.Op(inStoreVar, 0);
  p.Op(inPushVar, 1);
  p.PushInt(1);
  p.Op(inOperAdd);
  p.Op(inStoreVar, 1);
  p.Jump(inJump, loop);
  // The loop is left when i reaches 11, after 1 to 10 have been added, so the sum is 55.
  exit.vInteger = p.Here();
  p.Op(inPushVar, 0);
  p.Ret();
  EXPECT_EQ(VarToInt(p.Run()), 55);
}

TEST(Machine, JumpToTheEndOfTheListEndsTheRoutine) {
  TestProgram p;
  p.Prepare(0);
  p.PushInt(1);
  // Records 0 to 3 make up the list, so 4 is its end. The jump skips the second push and the
  // routine ends without a Ret, leaving 1 as the single result.
  p.Jump(inJump, 4);  // one past the last record
  p.PushInt(2);
  EXPECT_EQ(VarToInt(p.Run()), 1);
}

// A main block calling Add(3, 4) and Add(1, 2), and the routine Add with a Result local.
struct AddProgram : TestProgram {
  int AddEntry = 0;
  AddProgram() {
    Prepare(0);
    PushInt(3);
    PushInt(4);
    // Add lies behind the main block, so its entry index is not known yet. Both calls get a
    // placeholder target, which is replaced below by AddEntry.
    TSimplifiedCode& c1 = Call(0, 2, QStringLiteral("Add"));
    Op(inPushOutput, 0);
    PushInt(1);
    PushInt(2);
    TSimplifiedCode& c2 = Call(0, 2, QStringLiteral("Add"));
    Op(inPushOutput, 0);
    Ret();
    AddEntry = Here();
    c1.vInteger = c2.vInteger = AddEntry;
    Prepare(2, QStringLiteral("Add"));  // local 0 = Result, local 1 = scratch
    Op(inPushVar, 1);                   // Null on every call: locals do not survive
    Op(inStoreVar, 1);
    Op(inPushVar, -2);
    Op(inPushVar, -1);
    Op(inOperAdd);
    Op(inStoreVar, 0);
    // The value on the stack at Ret becomes the routine's output, which the caller fetches with
    // inPushOutput 0.
    Op(inPushVar, 0);
    Ret();
  }
};

TEST(Machine, RoutineCallsPassArgumentsAndResults) {
  AddProgram p;
  const Variant r = p.Run();
  // The main block leaves two values, so the result is an array in the order of the calls: 3 + 4 =
  // 7, then 1 + 2 = 3.
  ASSERT_TRUE(VarIsArray(r));
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 7);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 3);
  // A routine can also be started directly from the host, and its name is found whatever the case
  // of its letters.
  EXPECT_EQ(VarToInt(p.Run(QStringLiteral("add"), VarArrayOf({Variant(40), Variant(2)}))), 42);
  EXPECT_FALSE(p.Machine->Running());
}

TEST(Machine, VariableParameterWritesThroughTheReference) {
  TestProgram p;
  p.Prepare(1);
  TSimplifiedCode& init = p.Op(inStoreVarInteger, 0);
  init.valueInt64 = 41;
  // Pushes a reference to local 0 instead of its value, so that Inc can change the caller's
  // variable.
  p.Op(inPushVarByRef, 0);
  TSimplifiedCode& call = p.Call(0, 1, QStringLiteral("Inc"));
  p.Op(inPushVar, 0);
  p.Ret();
  call.vInteger = p.Here();
  p.Prepare(0, QStringLiteral("Inc"));
  // Reading the argument follows the reference and gives 41. The store below goes through the same
  // reference, so the caller's local becomes 42 without any output value.
  p.Op(inPushVar, -1);
  p.PushInt(1);
  p.Op(inOperAdd);
  p.Op(inStoreVarRef, -1);
  p.Ret();
  EXPECT_EQ(VarToInt(p.Run()), 42);
}

TEST(Machine, GlobalsKeepTheirValuesBetweenExecutions) {
  TestProgram p;
  p.Op(inGlobalPrepare, 1);
  p.Prepare(1);
  p.PushInt(5);
  p.Op(inStoreGlobalVar, 0);
  p.Op(inPushVar, 0);  // a local above the globals: Null at the start of every run
  p.Ret();
  p.Prepare(0, QStringLiteral("Get"));
  p.Op(inPushGlobalVar, 0);
  p.Ret();
  EXPECT_EQ(VarType(p.Run()), varNull);
  // The value 5 was stored by the run before this one, so the global has outlived that execution,
  // while the local of the main block starts as Null again in the next run.
  EXPECT_EQ(VarToInt(p.Run(QStringLiteral("Get"))), 5);
  EXPECT_EQ(VarType(p.Run()), varNull);
}

TEST(Machine, CaseTestsJumpOnTheirSense) {
  TestProgram p;
  p.Prepare(1);
  p.Op(inPushVar, -1);
  p.Op(inStoreVar, 0);
  TSimplifiedCode& t = p.Op(inVarTestString);
  // The record tests local 0 against the first vInteger3 characters of vString, here "b" out of
  // "bx".
  t.vInteger2 = 0;
  t.vString = QStringLiteral("bx");
  t.vInteger3 = 1;
  t.vByte = 1;  // jump when equal
  p.PushString(QStringLiteral("other"));
  p.Ret();
  t.vInteger = p.Here();
  p.PushString(QStringLiteral("b"));
  p.Ret();
  EXPECT_EQ(VarToStr(p.Run(QString(), Variant("b"))), "b");
  // The argument equals the whole string in the record but not its one-character constant, so the
  // jump must not be taken.
  EXPECT_EQ(VarToStr(p.Run(QString(), Variant("bx"))), "other");
}

// ---- protected blocks and run-time errors ----

TEST(Machine, TryExceptCatchesAndRecordsTheException) {
  TestProgram p;
  p.Prepare(1);                       // 0
  // The first number is the start of the except block and the second the end of the construct. The
  // division at index 4 fails, execution goes on at 5, and the reported row is the index plus one.
  p.Try(inTryExcept, 5, 7);           // 1
  p.PushInt(1);                       // 2
  p.PushInt(0);                       // 3
  p.Op(inOperDiv);                    // 4: fails, row 5
  p.PushString(QStringLiteral("caught"));  // 5: the except block
  p.Op(inStoreVar, 0);                // 6
  p.Op(inPushVar, 0);                 // 7: end of the construct
  p.Ret();
  EXPECT_EQ(VarToStr(p.Run()), "caught");
  EXPECT_EQ(p.Machine->LastExceptionMessage(), "Division by zero");
  EXPECT_EQ(p.Machine->LastExceptionClassName(), "EDivByZero");
  EXPECT_EQ(p.Machine->LastExceptionLine(), 5);
  EXPECT_EQ(p.Machine->LastExceptionCol(), 1);
  // The count of open blocks must be back at zero, otherwise later errors could be treated as if a
  // block still surrounded them.
  EXPECT_EQ(p.Machine->FInTryExcept, 0);
}

TEST(Machine, ExceptionInCalledRoutineReachesTheCallersBlock) {
  TestProgram p;
  p.Prepare(0);                      // 0
  // The except block starts at 4 and the construct ends at 6. The jump at 3 is the way around the
  // block when the call succeeds, which does not happen here.
  p.Try(inTryExcept, 4, 6);          // 1
  TSimplifiedCode& c = p.Call(0, 0, QStringLiteral("Fail"));  // 2
  p.Jump(inJump, 6);                 // 3
  p.Op(inAbort);                     // 4: except block raises once more...
  p.Ret();                           // 5
  p.PushString(QStringLiteral("end"));  // 6
  p.Ret();                           // 7
  c.vInteger = p.Here();             // 8
  p.Prepare(0, QStringLiteral("Fail"));
  // This instruction raises an error whenever it runs, so Fail needs no Ret. The exception leaves
  // the routine and arrives at the block opened in the main block.
  p.Op(inExecFun);                   // 9: row 10
  // ...and the abort is not a wrapped error: it passes unchanged.
  EXPECT_THROW(p.Run(), EAbort);
  // The last exception is the abort; its position stays that of the first, innermost failure.
  EXPECT_EQ(p.Machine->LastExceptionMessage(), "Operation aborted");
  EXPECT_EQ(p.Machine->LastExceptionClassName(), "EAbort");
  EXPECT_EQ(p.Machine->LastExceptionLine(), 10);
  EXPECT_FALSE(p.Machine->Running());
}

// A handled exception's position does not stick: the next one caught records its own.
TEST(Machine, EachCaughtExceptionRecordsItsOwnPosition) {
  TestProgram p;
  p.Prepare(0);                // 0
  // With the start and the end both at 3 the except block is empty: the error at 2 is swallowed
  // and the run goes on at 3.
  p.Try(inTryExcept, 3, 3);    // 1
  p.Op(inExecFun);             // 2: row 3
  p.Try(inTryExcept, 5, 5);    // 3
  // An abort is also caught by a script's except block, so the second construct records EAbort
  // with its own row 5, not the row 3 of the first.
  p.Op(inAbort);               // 4: row 5
  p.Ret();                     // 5
  p.Run();
  EXPECT_EQ(p.Machine->LastExceptionClassName(), "EAbort");
  EXPECT_EQ(p.Machine->LastExceptionLine(), 5);
}

TEST(Machine, TryFinallyRunsOnNormalEndAndOnException) {
  // With divisor 1 the block ends normally; with 0 the division raises. The finally block must run
  // in both cases, and the second time the error goes on to the caller.
  for (int divisor : {1, 0}) {
    TestProgram p;
    p.Op(inGlobalPrepare, 1);   // 0
    p.Prepare(0);               // 1
    p.Try(inTryFinally, 7, 10); // 2
    p.PushInt(1);               // 3
    p.PushInt(divisor);         // 4
    p.Op(inOperDiv);            // 5: row 6
    p.Op(inDrop, 1);            // 6
    p.PushString("finally");    // 7: the finally block
    p.Op(inStoreGlobalVar, 0);  // 8
    // Ends the finally block by jumping to the end of the construct. In the failing case the
    // pending exception goes on from here, so the push at 10 does not produce a result.
    p.Jump(inJump, 10);         // 9
    p.Op(inPushGlobalVar, 0);   // 10: end of the construct
    p.Ret();
    if (divisor) {
      EXPECT_EQ(VarToStr(p.Run()), "finally");
      EXPECT_EQ(p.Machine->LastExceptionMessage(), "");
    } else {
      const QString msg = RuntimeMessage([&] { p.Run(); });
      EXPECT_TRUE(msg.startsWith("Division by zero when evaluating instruction OperDiv")) << msg.toStdString();
      EXPECT_TRUE(msg.endsWith("Source position: 6,1")) << msg.toStdString();
      // The failed run returns nothing, so the global is read straight from the bottom of the
      // stack, where it stays after the run.
      EXPECT_EQ(VarToStr(p.Machine->FProcStack[0]), "finally");
    }
  }
}

TEST(Machine, WrappedErrorTextMatchesLetterForLetter) {
  TestProgram p;
  p.Op(inGlobalPrepare, 1);        // 0
  p.Prepare(0);                    // 1
  p.PushString("abc");             // 2
  p.Op(inStoreGlobalVar, 0);       // 3
  p.PushInt(7);                    // 4
  p.PushInt(0);                    // 5
  // The text shows the record's number fields in hexadecimal and then its string: vInteger -1
  // appears as $FFFFFFFF, vByte 2 as $2, vInteger2 16 as $10 and vInteger3 0 as $0.
  TSimplifiedCode& div = p.Op(inOperDiv, -1);  // 6: row 7
  div.vString = QStringLiteral("x");
  div.vByte = 2;
  div.vInteger2 = 16;
  div.vInteger3 = 0;
  // The main block's argument (3) lies above the global; the frame is empty when the text is
  // built, so the stack content shows the values below it, top first.
  const QString msg = RuntimeMessage([&] { p.Run(QString(), Variant(qint32(3))); });
  EXPECT_EQ(msg,
            "Division by zero when evaluating instruction OperDiv ($FFFFFFFF,$2,$10,$0,'x').\r\n"
            "Stack content is: [Integer:3,UnicodeString:abc].\r\nSource position: 7,1");
  try {
    p.Run(QString(), Variant(qint32(3)));
    FAIL();
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.Row(), 7);
    EXPECT_EQ(e.Col(), 1);
    // Message adds a heading and the position around the text that OriginalMessage returns
    // unchanged.
    EXPECT_EQ(e.Message(), "RUNTIME ERROR\r\n" + msg + "\r\nPosition: 7, 1");
  }
  EXPECT_FALSE(p.Machine->Running());
  // Left set after a failure, this pointer would still name the routine of a run that is over.
  EXPECT_EQ(p.Machine->FPrepareInstruction, nullptr);

  // More than four values: the four nearest the top, then "...".
  TestProgram q;
  q.Op(inGlobalPrepare, 5);
  q.Prepare(0);
  q.Op(inExecFun).vString = "f";
  const QString many = RuntimeMessage([&] { q.Run(QString(), VarArrayOf({Variant(1.5)})); });
  EXPECT_EQ(many, "Use methods instead of obsolete user functions");  // engine errors pass unchanged
  TestProgram r;
  // Five globals and one argument lie below the frame, six values in all. The text lists 1.5 and
  // three Nulls from the top down, and the dots stand for the other two.
  r.Op(inGlobalPrepare, 5);
  r.Prepare(0);
  r.PushInt(1);
  r.PushString("z");
  r.Op(inOperSub);  // row 5
  const QString five = RuntimeMessage([&] { r.Run(QString(), Variant(1.5)); });
  // Searched for inside the text because the message starts with the conversion error, which this
  // check leaves open.
  EXPECT_NE(five.indexOf("Stack content is: [Double:1.5,Null,Null,Null...].\r\nSource position: 5,1"), -1) << five.toStdString();
}

TEST(Machine, ErrorAfterACompletedTryExceptIsWrapped) {
  TestProgram p;
  p.Prepare(0);               // 0
  // The protected part is record 2 alone and it ends without an error. The failure at 4 then lies
  // outside any block and must get the full text with its position, 5,1.
  p.Try(inTryExcept, 3, 3);   // 1
  p.PushInt(1);               // 2
  p.PushString("a");          // 3
  p.Op(inOperMul);            // 4: "a" is no number
  p.Ret();
  const QString msg = RuntimeMessage([&] { p.Run(); });
  EXPECT_NE(msg.indexOf("when evaluating instruction OperMul"), -1) << msg.toStdString();
  EXPECT_TRUE(msg.endsWith(".\r\nSource position: 5,1")) << msg.toStdString();
}

TEST(Machine, RunTimeErrorTexts) {
  struct Row {
    const char* Name;
    std::function<void(TestProgram&)> Build;
    QString Label;
    QString Expected;
  };
  // Build fills a fresh program and Label names the routine to run, where empty text means the
  // main block. The call to 99 points outside the list, while the call to 2 hits a Ret, which
  // exists but is no routine entry.
  const Row rows[] = {
      {"unknown routine", [](TestProgram& p) { p.Prepare(0); }, "Nope", "Subroutine 'Nope' does not exist in script"},
      {"obsolete", [](TestProgram& p) { p.Prepare(0); p.Op(inExecFun); }, "",
       "Use methods instead of obsolete user functions"},
      {"not an array",
       [](TestProgram& p) { p.Prepare(1); p.PushInt(1); p.Indexed(inPushIdxVar, 0, 1); }, "",
       "Variable is not an array"},
      {"string two indexes",
       [](TestProgram& p) {
         p.Prepare(1);
         p.PushString("abc");
         p.Op(inStoreVar, 0);
         p.PushInt(1);
         p.PushInt(1);
         p.Indexed(inPushIdxVar, 0, 2);
       },
       "", "String variable has only one dimension"},
      {"unbound call", [](TestProgram& p) { p.Prepare(0); p.Call(99, 0, "Far"); }, "",
       "Call of routine 'Far' whose entry point is not in the code"},
      {"call into a routine's body", [](TestProgram& p) { p.Prepare(0); p.Call(2, 0, "Mid"); p.Ret(); }, "",
       "Invalid subroutine call. Entry point should be a \"Prepare\" instruction"},
  };
  for (const Row& row : rows) {
    TestProgram p;
    row.Build(p);
    // The row's name is printed on a mismatch, since all rows share this one test.
    EXPECT_EQ(RuntimeMessage([&] { p.Run(row.Label); }), row.Expected) << row.Name;
  }
}

TEST(Machine, IndexedVariables) {
  TestProgram p;
  p.Prepare(2);
  p.PushString("abc");
  p.Op(inStoreVar, 0);
  // String positions count from 1, so index 2 of "abc" is 'b'.
  p.PushInt(2);
  p.Indexed(inPushIdxVar, 0, 1);  // 'b'
  // The value is pushed before its index. Storing "XY" at position 3 replaces the single character
  // 'c' with both characters, so the string grows to "abXY".
  p.PushString("XY");
  p.PushInt(3);
  p.Indexed(inStoreIdxVar, 0, 1);  // "abXY"
  p.Op(inPushVar, 0);
  p.Ret();
  const Variant r = p.Run();
  EXPECT_EQ(VarToStr(VarArrayGet(r, {0})), "b");
  EXPECT_EQ(VarToStr(VarArrayGet(r, {1})), "abXY");
}

TEST(Machine, IndexedArraysAndTooFewIndexes) {
  // A 2 x 3 array as argument: write [1,2] := 9, read it back, then read with one index.
  TestProgram p;
  p.Prepare(0);
  // The order is the value first, then the indexes from the first dimension to the last. The store
  // writes into the argument itself, so the read that follows finds the 9.
  p.PushInt(9);
  p.PushInt(1);
  p.PushInt(2);
  p.Indexed(inStoreIdxVarRef, -1, 2);
  p.PushInt(1);
  p.PushInt(2);
  p.Indexed(inPushIdxVar, -1, 2);
  p.Ret();
  p.Prepare(0, "One");
  p.PushInt(1);
  p.Indexed(inPushIdxVar, -1, 1);
  p.Ret();
  // The numbers are pairs of bounds: 0..1 for the first dimension and 0..2 for the second.
  const Variant grid = VarArrayCreate({0, 1, 0, 2}, varVariant);
  // The grid is wrapped in a one-element array because the outer array is spread over the
  // arguments. Passed bare, the grid would itself be taken as the argument list.
  EXPECT_EQ(VarToInt(p.Run(QString(), VarArrayOf({grid}))), 9);
  EXPECT_EQ(RuntimeMessage([&] { p.Run("One", VarArrayOf({grid})); }),
            "Not enough indexes for array: 1 given, 2 dimensions");
}

// ---- the limits that keep bad lists orderly ----

TEST(Machine, RunawayRecursionIsStackOverflow) {
  TestProgram p;
  p.Prepare(0);
  // Target 2 is the Prepare of R right behind this call. R calls the same index without end, and
  // since it has no locals the depth of calls is what grows.
  p.Call(2, 0, "R");
  p.Prepare(0, "R");
  p.Call(2, 0, "R");
  p.Ret();
  EXPECT_EQ(RuntimeMessage([&] { p.Run(); }), "Stack overflow");
  EXPECT_FALSE(p.Machine->Running());
  // The error has to unwind the nesting count completely, or the machine would look as if it were
  // still inside a run.
  EXPECT_EQ(p.Machine->FRunDepth, 0);
  // The machine runs again afterwards.
  TestProgram q;
  q.Prepare(0);
  q.PushInt(1);
  q.Ret();
  EXPECT_EQ(VarToInt(q.Run()), 1);
}

TEST(Machine, RecursionFillingTheOperandStackIsStackOverflow) {
  TestProgram p;
  p.Prepare(0);
  p.Call(2, 0, "R");
  // Ten locals per level make each call take room on the operand stack too, unlike the routine
  // without locals in the test before.
  p.Prepare(10, "R");
  p.Call(2, 0, "R");
  p.Ret();
  EXPECT_EQ(RuntimeMessage([&] { p.Run(); }), "Stack overflow");
}

TEST(Machine, StackBoundsAreChecked) {
  // Each program breaks one bound: too many locals, an operator without operands, a local and an
  // argument outside the stack, a drop from an empty frame, 51 saved values, a load with nothing
  // saved, and an output index below zero. Going under a bound and going over it give the same
  // text.
  const std::function<void(TestProgram&)> builds[] = {
      [](TestProgram& p) { p.Prepare(5000); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inOperAdd); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inPushVar, 4000); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inPushVar, -1); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inDrop, 3); },
      [](TestProgram& p) { p.Prepare(0); p.PushInt(1); p.Op(inSaveStackValue, 51); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inLoadStackValue, 1); },
      [](TestProgram& p) { p.Prepare(0); p.Op(inPushOutput, -10); },
  };
  int i = 0;
  for (const auto& build : builds) {
    TestProgram p;
    build(p);
    EXPECT_EQ(RuntimeMessage([&] { p.Run(); }), "Stack overflow") << "case " << i;
    ++i;
  }
}

TEST(Machine, BadJumpTargetIsRefusedAtBinding) {
  // One target lies before the list and one behind its three records. Index 3, one past the last
  // record, would be accepted, since a jump there ends the routine.
  for (qint32 target : {-1, 7}) {
    TestProgram p;
    p.Prepare(0);
    p.Jump(inJumpIfTrue, target);
    p.Ret();
    EXPECT_EQ(RuntimeMessage([&] { p.Run(); }),
              QStringLiteral("Error in compiled code: instruction 1 jumps to %1, outside the code").arg(target));
    // The refusal comes while the addresses are being solved, before any record runs, and the unit
    // stays unsolved.
    EXPECT_FALSE(p.Unit.FSolvedAddressing);
  }
}

TEST(Machine, ForgedObjectReferenceIsRefused) {
  TestProgram p;
  p.Prepare(1);
  p.PushInt(0x12345678);
  p.Op(inStoreVar, 0);
  p.PushInt(0);
  // Indexing an integer makes the machine take it for an object reference. The number must be
  // found among the live objects before it is used, because treating it directly as a pointer
  // would read arbitrary memory.
  p.Indexed(inPushIdxVar, 0, 1);  // an integer indexed as an object with a default property
  p.Ret();
  const QString msg = RuntimeMessage([&] { p.Run(); });
  EXPECT_TRUE(msg.startsWith("Invalid object reference: $12345678 is not a live object when evaluating "
                             "instruction PushIdxVar"))
      << msg.toStdString();
}

// ---- executions, halting and nesting ----

TEST(Machine, HaltWhilePausedInsideTryFinallyRunsTheFinallyBlock) {
  TestProgram p;
  p.Op(inGlobalPrepare, 1);        // 0
  p.Prepare(0);                    // 1
  p.Try(inTryFinally, 5, 7);       // 2
  p.PushInt(1);                    // 3: the exec hook pauses here...
  p.PushInt(2);                    // 4: ...and the machine waits after this one
  p.PushString("finally");         // 5
  p.Op(inStoreGlobalVar, 0);       // 6
  p.PushString("after");           // 7
  p.Op(inStoreGlobalVar, 0);       // 8
  p.Ret();
  // The hook gets this record's address as its data and compares it with the current instruction,
  // so the pause is asked for at one place in the code.
  TSimplifiedCode* pauseAt = p.Unit.Code().Item(3);
  struct Hook {
    static void Exec(void* data, TwsVirtualMachine* m) {
      if (m->CurrentInstruction() == data) m->SetPaused(true);
    }
  };
  p.Machine->OnExecHook = {&Hook::Exec, pauseAt};
  // Assigning the hook is not enough; this switch makes the machine call it.
  p.Machine->SetCallExecHookEvent(true);
  p.Machine->OnPauseWait = [](TwsVirtualMachine& m) {
    // The halt arrives while the machine waits, and returning false ends the wait. The run then
    // has to leave through the finally block.
    m.Halt();
    return false;
  };
  p.Run();
  // Record 8 would have stored "after" in the same global. Finding "finally" shows that the block
  // ran and that the code behind it did not.
  EXPECT_EQ(VarToStr(p.Machine->FProcStack[0]), "finally");
  EXPECT_FALSE(p.Machine->Halted());
  EXPECT_FALSE(p.Machine->Running());
}

TEST(Machine, NestedExecutionFromAHostCallKeepsTheCallersState) {
  TestProgram p;
  p.Op(inGlobalPrepare, 1);  // 0
  p.Prepare(1);              // 1
  p.PushString("below");     // 2: stays on the stack across the nested run
  // The record carries a handler in vProc, so it can play the part of a host call without a
  // registry or a class.
  TSimplifiedCode& bp = p.Op(inBreakPoint);  // 3: the "host call"
  p.PushString("above");     // 4
  p.Op(inOperConcat);        // 5
  p.Op(inPushGlobalVar, 0);  // 6
  p.Ret();                   // 7
  p.Prepare(1, "Inner");     // 8
  p.PushString("inner");
  p.Op(inStoreGlobalVar, 0);
  p.PushInt(5);
  p.PushInt(6);
  p.Op(inOperAdd);
  p.Ret();
  struct Host {
    static void Call(void* data, TwsVirtualMachine* m) {
      auto* result = static_cast<Variant*>(data);
      TSimplifiedCode* current = m->CurrentInstruction();
      *result = m->ExecuteSubroutine("Inner");
      // The nested run moves through its own instructions, so the outer position has to be
      // restored before control returns to the handler.
      EXPECT_EQ(m->CurrentInstruction(), current);
      EXPECT_TRUE(m->Running());
    }
  };
  Variant inner;
  bp.vProc = TMachineProc{&Host::Call, &inner};
  const Variant r = p.Run();
  EXPECT_EQ(VarToInt(inner), 11);
  // The text "below" was on the stack during the nested run and is joined to "above" after it. If
  // the inner run had touched the outer operands, the result would differ.
  EXPECT_EQ(VarToStr(VarArrayGet(r, {0})), "belowabove");
  EXPECT_EQ(VarToStr(VarArrayGet(r, {1})), "inner");
}

TEST(Machine, HaltRefusesNewExecutionsUntilTheRunEnds) {
  TestProgram p;
  p.Prepare(0);
  TSimplifiedCode& bp = p.Op(inBreakPoint);
  p.PushInt(1);
  p.Ret();
  p.Prepare(0, "Other");
  p.Ret();
  struct Host {
    static void Call(void* data, TwsVirtualMachine* m) {
      // The string is both the result and the marker: it is empty in the first run and holds the
      // refusal text in the second, so the handler then returns at once.
      if (!static_cast<QString*>(data)->isEmpty()) return;  // halt the first run only
      m->Halt();
      *static_cast<QString*>(data) = [&] {
        try {
          m->ExecuteSubroutine("Other");
        } catch (const EwsScripterFatal& e) {
          return e.Message();
        }
        // Reached if the nested start was not refused; the empty text then fails the comparison
        // below.
        return QString();
      }();
    }
  };
  QString refused;
  bp.vProc = TMachineProc{&Host::Call, &refused};
  EXPECT_EQ(VarType(p.Run()), varNull);  // halted before the push
  EXPECT_EQ(refused,
            "Script execution is being halted. A new execution can only start after the current execution finishes.");
  EXPECT_FALSE(p.Machine->Halted());
  // The halt applied to the run it was asked in. The next run goes past the handler and reaches
  // the push.
  EXPECT_EQ(VarToInt(p.Run()), 1);
}

TEST(Machine, ExecuteSubroutineResultShapes) {
  TestProgram p;
  p.Prepare(0);
  p.Ret();
  p.Prepare(0, "Two");
  p.PushInt(1);
  p.PushString("b");
  p.Ret();
  // The shape depends on how many values the routine leaves: none gives Null, a single one is
  // returned as itself, and two or more come as an array in the order they were pushed.
  EXPECT_EQ(VarType(p.Run()), varNull);
  const Variant two = p.Run("TWO");
  ASSERT_TRUE(VarIsArray(two));
  EXPECT_EQ(VarArrayHighBound(two, 1), 1);
  EXPECT_EQ(VarToStr(VarArrayGet(two, {1})), "b");
  // An empty unit runs nothing.
  TestProgram empty;
  EXPECT_EQ(VarType(empty.Run()), varNull);
}

TEST(Machine, RunningChangedFiresForTopLevelRunsOnly) {
  AddProgram p;
  struct Count {
    static void Fire(void* data, TwsVirtualMachine*) { ++*static_cast<int*>(data); }
  };
  int fired = 0;
  p.Machine->OnRunningChanged = {&Count::Fire, &fired};
  p.Run();
  // The two notifications are the start and the end of the run. The two script calls to Add inside
  // it add none.
  EXPECT_EQ(fired, 2);
}

}  // namespace

namespace {

TEST(Machine, ConstantArgumentListsWriteVariablesBack) {
  struct RefUnit : TestUnit {
    // When arguments come from the host, the machine has no inPushVarByRef to go by and asks the
    // unit which ones are references: here the first argument of Inc.
    bool IsByRefArg(const QString& name, int index) const override {
      return name.compare("Inc", Qt::CaseInsensitive) == 0 && index == 0;
    }
  } unit;
  TwsHeadlessMachine* m = unit.Machines().Add<TwsHeadlessMachine>();
  auto op = [&](TInstruction code, qint32 v = 0) -> TSimplifiedCode& {
    TSimplifiedCode* r = unit.Code().Add(code);
    r->vInteger = v;
    return *r;
  };
  // A main block that does nothing; the test enters at Inc by name.
  op(inPrepare).vString = "";
  op(inRet);
  op(inPrepare).vString = "Inc";
  op(inPushVar, -2);
  op(inPushVar, -1);
  op(inOperAdd);
  // The first of two arguments is at -2. The sum 40 + 2 is written through the reference and then
  // read back as the result, so both paths are checked.
  op(inStoreVarRef, -2);
  op(inPushVar, -2);
  op(inRet);
  Variant counter(qint32(40));
  // The first entry holds the address of counter, which lets the new value reach the host's
  // variable.
  TVarRec args[] = {TVarRec(&counter), TVarRec(2)};
  const Variant r = m->ExecuteSubroutine("Inc", std::span<TVarRec>(args));
  EXPECT_EQ(VarToInt(r), 42);
  EXPECT_EQ(VarToInt(counter), 42);
}

}  // namespace

namespace {

// The machine's integer fast paths give exactly what the Variant operations give, at the
// overflow edges too.
TEST(Machine, IntegerFastPathsAgreeWithTheVariantOperations) {
  // The list mixes 32-bit and 64-bit limits so that sums and differences overflow in both widths,
  // while 2.5 brings in pairs that are not integers. All 64 ordered pairs are run for each of the
  // four operators.
  const Variant values[] = {Variant(qint32(INT32_MAX)), Variant(qint32(INT32_MIN)), Variant(qint32(-1)),
                            Variant(qint64(INT64_MAX)), Variant(qint64(INT64_MIN)), Variant(qint64(7)),
                            Variant(qint32(0)),         Variant(2.5)};
  const struct {
    TInstruction Op;
    // The expected result comes from the Variant functions themselves, so the test makes no
    // assumption of its own about the type an overflowing sum is widened to.
    std::function<Variant(const Variant&, const Variant&)> Ref;
  } ops[] = {
      {inOperAdd, [](const Variant& a, const Variant& b) { return VarAdd(a, b); }},
      {inOperSub, [](const Variant& a, const Variant& b) { return VarSub(a, b); }},
      {inOperLess, [](const Variant& a, const Variant& b) { return Variant(VarCompare(a, b) == vrLessThan); }},
      {inOperEqual, [](const Variant& a, const Variant& b) { return Variant(VarCompare(a, b) == vrEqual); }},
  };
  for (const auto& op : ops) {
    TestProgram p;
    p.Prepare(0);
    p.Op(inPushVar, -2);
    p.Op(inPushVar, -1);
    p.Op(op.Op);
    p.Ret();
    for (const Variant& a : values)
      for (const Variant& b : values) {
        const Variant expected = op.Ref(a, b);
        const Variant got = p.Run(QString(), VarArrayOf({a, b}));
        EXPECT_EQ(got.VType(), expected.VType()) << InstructionName(op.Op).toStdString() << " " << VarToStr(a).toStdString()
                                                 << ", " << VarToStr(b).toStdString();
        EXPECT_TRUE(VarSameValue(got, expected)) << InstructionName(op.Op).toStdString();
      }
  }
}

}  // namespace

namespace {

TEST(Machine, GlobalInitialisationRunsOncePerBinding) {
  TestProgram p;
  p.Op(inGlobalPrepare, 1);   // 0
  p.Op(inPushGlobalVar, 0);   // 1: counts how often the initialisation code runs
  p.Op(inPushInteger).valueInt64 = 1;
  p.Op(inOperAdd);            // Null + 1 is Null: start from 0 instead
  // Drops the probing sum again, so the initialisation code leaves nothing on the stack; its one
  // lasting effect is the store that follows.
  p.Op(inDrop, 1);
  TSimplifiedCode& init = p.Op(inStoreVarInteger, 0);  // global 0 := 10 (the globals are the frame here)
  init.valueInt64 = 10;
  p.Prepare(0);               // main block
  p.Op(inPushGlobalVar, 0);
  p.PushInt(1);
  p.Op(inOperAdd);
  p.Op(inStoreGlobalVar, 0);
  p.Op(inPushGlobalVar, 0);
  p.Ret();
  EXPECT_EQ(VarToInt(p.Run()), 11);
  // Running the initialisation again would have set the global back to 10 and given 11 a second
  // time.
  EXPECT_EQ(VarToInt(p.Run()), 12);  // initialised once: the global keeps counting
  p.Unit.FSolvedAddressing = false;  // a new compile of the same list
  // Solving the addresses again also runs the initialisation again, so counting restarts: 10 + 1 =
  // 11.
  EXPECT_EQ(VarToInt(p.Run()), 11);
}

}  // namespace

namespace {

TEST(Machine, ClearingTheCodeLeavesNothingPointingIntoIt) {
  TestProgram p;
  p.Prepare(0);
  p.PushInt(1);
  p.Ret();
  EXPECT_EQ(VarToInt(p.Run()), 1);
  p.Unit.ClearCode();
  // The machine keeps pointers to records between runs. They must be reset together with the list,
  // or the next run would start in freed records.
  EXPECT_EQ(p.Machine->FMainBegin, nullptr);
  EXPECT_FALSE(p.Machine->FInitialized);
  p.Prepare(0);
  p.PushInt(2);
  p.Ret();
  // The same machine runs the new list and returns the new value, so it has found its main block
  // afresh.
  EXPECT_EQ(VarToInt(p.Run()), 2);
}

TEST(Machine, FailuresDoNotLeakTemporaryStackSlots) {
  // Between inSaveStackValue and inLoadStackValue the access in the middle fails. Caught 60
  // times in one execution (more than the 50 temporary slots), and left uncaught in 60
  // executions, it leaves nothing behind: the save and load around it keep working.
  TestProgram p;
  p.Prepare(1);                    // 0
  p.Op(inStoreVarInteger, 0);      // 1: i := 0
  // The except block is empty, so each failure at 7 continues at 8 with the saved value still
  // outstanding unless the machine drops it.
  p.Try(inTryExcept, 8, 8);        // 2: loop body, except block empty
  p.PushInt(1);                    // 3
  p.Op(inSaveStackValue, 1);       // 4
  p.PushInt(1);                    // 5
  p.PushInt(0);                    // 6
  p.Op(inOperDiv);                 // 7: fails
  p.Op(inPushVar, 0);              // 8: i := i + 1
  p.PushInt(1);
  p.Op(inOperAdd);
  p.Op(inStoreVar, 0);
  // Jumps back to record 2 while local 0 differs from 60, because vByte 0 reverses the sense of
  // the test. With one saved value per pass, a leak would fill the 50 slots before the loop ends.
  TSimplifiedCode& test = p.Op(inVarTestInteger, 2);  // 12: while i <> 60
  test.vInteger2 = 0;
  test.vInteger3 = 60;
  test.vByte = 0;
  p.PushInt(7);                    // 13: a save and load that must still work
  p.Op(inSaveStackValue, 1);
  p.Op(inLoadStackValue, 1);
  p.Ret();
  EXPECT_EQ(VarToInt(p.Run()), 7);
  EXPECT_EQ(p.Machine->FTempStackTop, 0);

  TestProgram q;
  q.Prepare(0);
  q.PushInt(1);
  q.Op(inSaveStackValue, 1);
  // Fails between the save and any load, and nothing catches it, so clearing the saved value is
  // left to the end of the run.
  q.Op(inExecFun);
  q.Prepare(0, "Ok");
  q.PushInt(8);
  q.Op(inSaveStackValue, 1);
  q.Op(inLoadStackValue, 1);
  q.Ret();
  for (int i = 0; i < 60; ++i) EXPECT_THROW(q.Run(), EwsScripterRuntime);
  // This routine needs a free temporary slot; with one slot lost in each of the 60 failed runs it
  // would end in a stack overflow.
  EXPECT_EQ(VarToInt(q.Run("Ok")), 8);
}

TEST(Machine, ARoutineCalledTwiceStartsWithNullLocals) {
  // F leaves its local's value as it found it, then sets the local to 5.
  TestProgram p;
  p.Prepare(0);                            // 0
  TSimplifiedCode& c1 = p.Call(0, 0, "F"); // 1
  p.Op(inPushOutput, 0);                   // 2
  TSimplifiedCode& c2 = p.Call(0, 0, "F"); // 3
  p.Op(inPushOutput, 0);                   // 4
  p.Ret();                                 // 5
  c1.vInteger = c2.vInteger = p.Here();
  p.Prepare(1, "F");
  // The old value of the local is what F returns, and the store below changes it afterwards. If
  // the 5 survived into the next call's frame, the second result would show it.
  p.Op(inPushVar, 0);
  TSimplifiedCode& five = p.Op(inStoreVarInteger, 0);
  five.valueInt64 = 5;
  p.Ret();
  const Variant r = p.Run();
  EXPECT_EQ(VarType(VarArrayGet(r, {0})), varNull);
  EXPECT_EQ(VarType(VarArrayGet(r, {1})), varNull);
}

}  // namespace
