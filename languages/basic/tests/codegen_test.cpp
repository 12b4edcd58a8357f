// The instruction lists Basic units compile to, their symbol tables, and the members of
// registered host classes reached through "New" and "With".
#include "engine/values/host_objects.h"
#include "engine/values/object_ref.h"
#include "engine/vm/disassembler.h"
#include "languages/basic/tests/basic_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <vector>

namespace {

// Flattens the unit's linked instruction list so that tests can index it and look backwards. The
// pointers still refer to the unit's own instructions, so take a new list after each compile.
std::vector<TSimplifiedCode*> Code(TwsScript* unit) {
  std::vector<TSimplifiedCode*> list;
  for (TSimplifiedCode* r = unit->Code().First(); r; r = r->Next) list.push_back(r);
  return list;
}

// Tells only that the opcode occurs somewhere, not where or how often.
bool HasOp(TwsScript* unit, TInstruction op) {
  for (TSimplifiedCode* r : Code(unit))
    if (r->OpCode == op) return true;
  return false;
}

TEST(BasicLayout, DumpForDebugging) {
  // QV_BASIC_DUMP holds a source, or "@" and the path of a file holding one.
  QString src = qEnvironmentVariable("QV_BASIC_DUMP");
  // In an ordinary run the variable is unset and the test is skipped; it prints a listing and
  // checks nothing.
  if (src.isEmpty()) GTEST_SKIP();
  if (src.startsWith(u'@')) {
    QFile f(src.mid(1));
    if (f.open(QIODevice::ReadOnly)) src = basictest::ToCrLf(QString::fromUtf8(f.readAll()));
  }
  basictest::Unit u(src);
  u.unit->SilentCompile();
  printf("%s\n", Disassemble(u.unit->Code()).toStdString().c_str());
}

// The main program compiles as a function whose result variable bears the unit's name, "Main".
// That is why the scripts further down give their result by assigning to Main. The last two
// instructions push that result and return.
TEST(BasicLayout, GlobalPrepareThenMainWithItsResult) {
  basictest::Unit u("Dim x\r\nx = 1");
  u.Compile();
  const std::vector<TSimplifiedCode*> code = Code(u.unit);
  ASSERT_GE(code.size(), 4u);
  EXPECT_EQ(code[0]->OpCode, inGlobalPrepare);
  EXPECT_EQ(code[0]->vInteger, 1);
  EXPECT_EQ(code[1]->OpCode, inPrepare);
  EXPECT_EQ(code[1]->vString, "___MAIN___");
  EXPECT_EQ(code[code.size() - 2]->OpCode, inPushVar);
  EXPECT_EQ(code[code.size() - 2]->vString, "___MAIN___");
  EXPECT_EQ(code.back()->OpCode, inRet);
  TwsRoutineInfo* main = u.unit->ScriptInfo().MainRoutine();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsFunction());
  // The result's place in the variable list is ResultIndex() plus the number of arguments, the
  // same sum that the RETURN statement uses to find it.
  EXPECT_EQ(main->Variables().GetItem(main->ResultIndex() + main->ArgCount())->VarName(), "Main");
}

// The code of S lies between the jump and the main program, so a run starting at the top must not
// fall into it. The jump's vInteger is a position that Code().Item() resolves to an instruction.
TEST(BasicLayout, RoutinesAreJumpedOver) {
  basictest::Unit u("Dim g\r\nSub S\r\n  g = 1\r\nEnd Sub\r\nS");
  u.Compile();
  const std::vector<TSimplifiedCode*> code = Code(u.unit);
  ASSERT_GE(code.size(), 3u);
  EXPECT_EQ(code[1]->OpCode, inJump);
  const TSimplifiedCode* target = u.unit->Code().Item(code[1]->vInteger);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->OpCode, inPrepare);
  EXPECT_EQ(target->vString, "___MAIN___");
}

// A parameter is passed by value unless ByRef is written, and ByRef shows up as the modifier
// moVar. In F the arguments take places 0 and 1 of the variable list, and the result is a variable
// named after the function.
TEST(BasicLayout, Parameters) {
  basictest::Unit u(
      "Sub R(ByRef a)\r\nEnd Sub\r\nSub T(a As Integer)\r\nEnd Sub\r\nFunction F(a, ByVal b) As String\r\n"
      "F = a\r\nEnd Function");
  u.Compile();
  TwsScriptInfo& info = u.unit->ScriptInfo();
  TwsRoutineInfo* r = info.RoutineByName("R");
  TwsRoutineInfo* t = info.RoutineByName("T");
  TwsRoutineInfo* f = info.RoutineByName("F");
  ASSERT_TRUE(r && t && f);
  EXPECT_TRUE(r->IsByRefArg(0));
  EXPECT_EQ(r->Variables().GetItem(0)->Modifier(), moVar);
  EXPECT_EQ(t->Variables().GetItem(0)->TypeDecl(), "Integer");
  EXPECT_FALSE(t->IsByRefArg(0));
  EXPECT_EQ(f->ArgCount(), 2);
  EXPECT_EQ(f->Variables().GetItem(0)->ArgIndex(), 0);
  EXPECT_EQ(f->Variables().GetItem(1)->ArgIndex(), 1);
  TwsVariableInfo* result = f->Variables().GetItem(f->ResultIndex() + f->ArgCount());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->VarName(), "F");
  EXPECT_EQ(result->TypeDecl(), "String");
  EXPECT_EQ(f->ResultTypeDecl(), "String");
}

// The prototype stays in the symbol table as "#P", while "P" is the routine with the body and
// points back to it. Both headers say Private because a differing visibility is a compile error.
TEST(BasicLayout, ForwardPrototypeIsReplaced) {
  basictest::Unit u("Private Sub P(a) Forward\r\nPrivate Sub P(a)\r\nEnd Sub\r\nP(1)");
  u.Compile();
  TwsScriptInfo& info = u.unit->ScriptInfo();
  ASSERT_NE(info.RoutineByName("#P"), nullptr);
  TwsRoutineInfo* p = info.RoutineByName("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Prototype(), info.RoutineByName("#P"));
  EXPECT_EQ(p->Visibility(), rvPrivate);
  EXPECT_NE(p->DeclarationInstruction(), nullptr);
}

// The sign of the step literal picks the comparison at compile time: Step -1 gives only inOperGE,
// while 0.5 or no step gives only inOperLE. A missing step is pushed as an integer, so the loop
// variable does not become a floating-point value.
TEST(BasicLayout, ForLoopTestAndStep) {
  const struct {
    const char* Header;
    TInstruction Test;
    TInstruction StepPush;
  } rows[] = {{"For i = 10 To 1 Step -1", inOperGE, inPushInteger},
              {"For i = 1 To 5 Step 0.5", inOperLE, inPushDouble},
              {"For i = 1 To 5", inOperLE, inPushInteger}};
  for (const auto& row : rows) {
    basictest::Unit u(QStringLiteral("Dim i\r\n%1\r\nNext").arg(QLatin1String(row.Header)));
    u.Compile();
    EXPECT_TRUE(HasOp(u.unit, row.Test)) << row.Header;
    EXPECT_FALSE(HasOp(u.unit, row.Test == inOperGE ? inOperLE : inOperGE)) << row.Header;
    // The increment is pushed right before the loop variable is added to it.
    const std::vector<TSimplifiedCode*> code = Code(u.unit);
    // The scan starts at 2 because it looks two instructions back. The sources contain no other
    // addition, so an inOperAdd found here is the loop's increment.
    for (size_t k = 2; k < code.size(); ++k)
      if (code[k]->OpCode == inOperAdd) {
        EXPECT_EQ(code[k - 2]->OpCode, row.StepPush) << row.Header;
        if (row.StepPush == inPushDouble) {
          // 0.5 has an exact binary form, so comparing for equality is sound.
          EXPECT_EQ(code[k - 2]->vDouble, 0.5);
        }
        if (row.Test == inOperGE) {
          EXPECT_EQ(code[k - 2]->valueInt64, -1);
        }
      }
  }
}

// 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. The literal is kept
// as the same 64 bits with vByte set to 1, and the test casts it back to unsigned to compare. 0x10
// must arrive as 16.
TEST(BasicLayout, ConstantWordsAndLiterals) {
  basictest::Unit u("Dim a, b, c, d, e\r\na = Nothing\r\nb = Empty\r\nc = true\r\nd = 9223372036854775808\r\ne = 0x10");
  u.Compile();
  std::vector<std::pair<QString, int>> consts;
  bool unsignedLiteral = false, hex = false;
  for (TSimplifiedCode* r : Code(u.unit)) {
    if (r->OpCode == inPushConst) consts.push_back({r->vString, r->vByte});
    if (r->OpCode == inPushInteger && r->vByte == 1 && quint64(r->valueInt64) == 9223372036854775808ull)
      unsignedLiteral = true;
    if (r->OpCode == inPushInteger && r->valueInt64 == 16) hex = true;
  }
  // The order is that of the assignments in the source, and the words are stored in upper case
  // whatever their spelling there.
  const std::vector<std::pair<QString, int>> expected{{"NOTHING", 4}, {"EMPTY", 3}, {"TRUE", 0}};
  EXPECT_EQ(consts, expected);
  EXPECT_TRUE(unsignedLiteral);
  EXPECT_TRUE(hex);
}

// With a base of 100000 the first loop and the first select each get number 100001, so the two
// kinds count separately. Had the second compile carried on counting, the names would end in a
// higher number and the lookups would return null.
TEST(BasicLayout, DebugUnitCountersStartAtTheirBase) {
  basictest::Unit u("Dim i\r\nFor i = 1 To 2\r\n  Select Case i\r\n  End Select\r\nNext");
  u.unit->SetCounterInit(100000);
  u.Compile();
  u.unit->Clear();  // counters back to the base before the next compile
  u.Compile();
  TwsRoutineInfo* main = u.unit->ScriptInfo().MainRoutine();
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main->VariableByName("#ForStop100001"), nullptr);
  EXPECT_NE(main->VariableByName("#Case100001"), nullptr);
}

// ---- host classes ----

struct Thing {
  qint64 Value = 0;
};

// The same descriptor is used for registering the class and for wrapping its objects in variants,
// which ties a wrapped Thing to the members defined in HostUnit.
const TwsHostClass kThingClass(QStringLiteral("TThing"));
// Only its address is used, paired with each callback at registration; the callbacks ignore their
// first parameter.
int kTag = 0;
// Owns the objects that scripts create, since the variants are built from plain pointers. Holding
// them through unique_ptr keeps their addresses fixed while the vector grows.
std::vector<std::unique_ptr<Thing>> gThings;

// Stands behind "New TThing(n)": the argument becomes Value, and the new object goes back as the
// call's output.
void CreateThing(void*, TwsVirtualMachine* m) {
  gThings.push_back(std::make_unique<Thing>());
  gThings.back()->Value = m->GetInputArgAsInt64(0);
  m->ReturnOutputArg(ObjectToVar(gThings.back().get(), &kThingClass));
}
void GetValue(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(static_cast<Thing*>(m->CurrentObject())->Value)); }
// Serves both Value and WriteOnly, so assigning to either changes the same field.
void SetValue(void*, TwsVirtualMachine* m) { static_cast<Thing*>(m->CurrentObject())->Value = m->GetInputArgAsInt64(0); }
void Twice(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(static_cast<Thing*>(m->CurrentObject())->Value * 2));
}

// The unit starts with an empty source so that TThing can be registered in its host before the
// real text is set and compiled.
struct HostUnit {
  basictest::Unit u{QString()};
  explicit HostUnit(const QString& source) {
    TwsClass* cls = u.host.Registry.Add(QStringLiteral("TThing"), &kThingClass);
    // The declared count of 1 is what makes "New TThing(1, 2)" fail to compile with "Expected 1
    // parameters".
    cls->DefineMethod(QStringLiteral("Create"), 1, tkClass, &kThingClass, {&CreateThing, &kTag}, true);
    cls->DefineIntegerProp(QStringLiteral("Value"), {&GetValue, &kTag}, {&SetValue, &kTag});
    // The getter is left empty on purpose: reading the property compiles and then fails at run
    // time, as one of the rows below expects.
    cls->DefineIntegerProp(QStringLiteral("WriteOnly"), {}, {&SetValue, &kTag});
    cls->DefineMethod(QStringLiteral("Twice"), 0, tkInteger, nullptr, {&Twice, &kTag});
    u.unit->SetSourceText(source);
  }
  std::string Outcome() { return basictest::Outcome(u).toStdString(); }
};

// Each row runs in a fresh host. In the With row, Value and Twice have no object in front and
// resolve to the new Thing: 3 becomes 4, and Twice gives 8. The error rows compare the whole
// message, position included.
TEST(BasicHost, NewAndWith) {
  const struct {
    const char* Source;
    const char* Expected;
  } rows[] = {
      {"Dim o\r\no = New TThing(5)\r\nMain = o.Value", "ok: 5"},
      {"Dim o = New TThing(2)\r\no.Value = o.Twice()\r\nMain = o.Value", "ok: 4"},
      {"Dim r\r\nWith New TThing(3)\r\n  Value = Value + 1\r\n  r = Twice()\r\nEnd With\r\nMain = r", "ok: 8"},
      {"Dim o\r\no = New TThing(1, 2)",
       "EwsCompileError: Unit Main: Too many parameters for method 'Create'. Expected 1 parameters.\r\n"
       "Source position: 2,20"},
      {"Dim o = New TThing(1)\r\nMain = o.WriteOnly",
       "EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: Property 'WriteOnly' cannot be readed.\r\n"
       "Source position: 2,19\r\nPosition: 2, 19"},
      {"Dim o = 1\r\nWith o\r\nEnd With",
       "EwsCompileError: Unit Main: Undefined class in \"with\" clause. \r\nCast the expression to a known class or use "
       "a variable that was declared with a defined class.\r\nSource position: 2,6"},
      {"With True\r\nEnd With", "EwsCompileError: Unit Main: Object or variable required in \"with\" clause.\r\n"
                                "Source position: 1,9"},
      {"Dim o = New TOther(1)",
       "EwsCompileError: Unit Main: Unknown class or create method not found in class: 'TOther'.\r\n"
       "Source position: 1,21"},
  };
  for (const auto& row : rows) {
    HostUnit h(QString::fromLatin1(row.Source));
    EXPECT_EQ(h.Outcome(), row.Expected) << row.Source;
  }
  // By now each row's HostUnit has been destroyed, so no script still refers to these objects.
  gThings.clear();
}

// The unit is compiled but not run, so no Thing is created. The call names its class by registry
// index and its method by name, and the instruction after it pushes the new object for the
// assignment.
TEST(BasicHost, NewCallsTheClassMethodOnTheClassNamed) {
  HostUnit h("Dim o = New TThing(7)");
  h.u.Compile();
  bool found = false;
  for (TSimplifiedCode* r : Code(h.u.unit))
    if (r->OpCode == inCallClassProc) {
      found = true;
      EXPECT_EQ(r->vString, "Create");
      EXPECT_EQ(r->vByte, 1);
      EXPECT_EQ(r->vInteger, h.u.host.Registry.ClassByName("TThing")->Index());
      ASSERT_NE(r->Next, nullptr);
      EXPECT_EQ(r->Next->OpCode, inPushOutput);
    }
  // Without this check the test would pass even if no class call had been generated, because the
  // expectations sit inside the if.
  EXPECT_TRUE(found);
}

}  // namespace
