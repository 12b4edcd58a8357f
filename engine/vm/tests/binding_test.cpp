// Binding: handlers, targets, class and member references by index and by name, the
// late-bound special values and the unit's internal class; plus stepping and the listing.
#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/vm/binding.h"
#include "engine/vm/disassembler.h"
#include "engine/vm/member_access.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

namespace {

// Noop and Other have empty bodies because the Binding tests stop after address solving. What
// counts is that their addresses differ, so comparing vProc shows which handler a record was bound
// to.
void Noop(void*, TwsVirtualMachine*) {}
void Other(void*, TwsVirtualMachine*) {}

struct Binding : ::testing::Test {
  struct Unit : TestUnit {
    // The value -1 matches no registered class; a test stores the index of its internal class here
    // before it binds.
    int Internal = -1;
    int InternalClassIndex() const override { return Internal; }
  };
  TwsClasses Classes;
  Unit U;
  TwsHeadlessMachine* M = U.Machines().Add<TwsHeadlessMachine>();

  // Classes is declared before U, so it is destroyed after it and this pointer stays valid for the
  // unit's whole life.
  Binding() { U.Registry = &Classes; }

  // Appends one record that refers to a member both by saved index (ref) and by name (cls,
  // member). Tests hold the returned reference while they add more records, so they rely on the
  // code list not moving its records.
  TSimplifiedCode& Access(TInstruction op, qint32 vInteger, quint32 ref, const QString& cls, const QString& member) {
    TSimplifiedCode* r = U.Code().Add(op);
    r->vInteger = vInteger;
    r->vSave2 = ref;
    r->vString2 = cls;
    r->vString = member;
    return *r;
  }
  // Marks the unit as unsolved first, so a test can bind the same list several times, with saved
  // indexes (fast) or by name.
  void Bind(bool fast) {
    U.FSolvedAddressing = false;
    M->FFastSolving = fast;
    M->SolveAbsoluteAddressing();
  }
};

TEST_F(Binding, HandlersTargetsAndLateBoundValues) {
  TwsClass* a = Classes.Add("TA");
  a->DefineIntegerProp("P", TMachineProc{&Noop, nullptr}, TMachineProc{&Other, nullptr});
  U.Code().Add(inPrepare);
  TSimplifiedCode* jump = U.Code().Add(inJump);
  jump->vInteger = 3;  // one past the last record: ends the routine
  TSimplifiedCode& late = Access(inCallProc, -1, ekGetter, "", "P");  // property 0 of class 0: value 1
  Bind(true);
  EXPECT_EQ(U.Code().First()->Compute.FData, M);
  // Target 3 is the end of the list only while it has three records. The record added below takes
  // index 3, so this check has to come before the second Bind.
  EXPECT_EQ(jump->vPointer, nullptr);
  EXPECT_EQ(late.vProc, TwsMemberAccess::LateBoundGetter());
  // The same reference through inCallClassProc has no late-bound meaning: property 0 of class 0.
  TSimplifiedCode& cls = Access(inCallClassProc, 0, ekSetter, "TA", "P");
  Bind(true);
  EXPECT_EQ(cls.vPointer, a);
  EXPECT_EQ(cls.vProc, (TMachineProc{&Other, nullptr}));
  // Binding again reads the saved reference, not the handler that overwrote it.
  Bind(false);
  EXPECT_EQ(late.vProc, TwsMemberAccess::LateBoundGetter());
  EXPECT_EQ(cls.vProc, (TMachineProc{&Other, nullptr}));
}

TEST_F(Binding, ReferencesOfALoadedImageRebindByNameSearchingOutward) {
  Classes.Add("TFirst");
  Classes.Add("TSame");  // 1
  Classes.Add("TMid");
  TwsClass* target = Classes.Add("TTarget");  // 3: two places after the saved index 1
  Classes.Add("TSame");                        // 4
  target->DefineMethod("Run", 0, tkNone, nullptr, TMachineProc{&Other, nullptr});
  // Index 1 exists but is called TSame, so the name has to win over the saved index. Searching
  // outward from 1 passes 0 and 2 before it reaches TTarget at 3.
  TSimplifiedCode& moved = Access(inCallClassProc, 1, MakeElementRef(ekMethod, 0, 1), "TTarget", "Run");
  Bind(false);
  EXPECT_EQ(moved.vPointer, target);
  EXPECT_EQ(moved.vProc, (TMachineProc{&Other, nullptr}));

  TwsClasses twins;
  twins.Add("TA");
  twins.Add("TSame");
  twins.Add("TA");
  twins.Add("TSame");
  // The name is matched without regard to case.
  EXPECT_EQ(ResolveClassRef(&U, &twins, 2, "TSAME"), twins.GetItem(3));  // 1 and 3 tie: the later
  // Start index 9 lies outside the four entries. Of the two classes named TA, at 0 and 2, the one
  // nearer to the start is taken.
  EXPECT_EQ(ResolveClassRef(&U, &twins, 9, "TA"), twins.GetItem(2));
  try {
    ResolveClassRef(&U, &twins, 0, "TNone");
    FAIL();
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.OriginalMessage(), "Error in loaded compiled code: Class \"TNone\" not registered");
  }
}

TEST_F(Binding, InternalObjectReferencesBindToTheUnitsOwnClass) {
  Classes.Add("TwsInternalObject1");
  TwsClass* own = Classes.Add("TwsInternalObject77");
  own->DefineMethod("Go", 0, tkNone, nullptr, TMachineProc{&Other, nullptr});
  // The own class has index 1 here, behind another internal class at 0 that has no Go. A reference
  // bound to the wrong one could not find the method.
  U.Internal = own->Index();
  // Saved against class 5 under another internal name: whatever digits follow, the unit's own.
  TSimplifiedCode& r = Access(inCallProc, -1, MakeElementRef(ekMethod, 0, 5), "TWSINTERNALOBJECT123", "Go");
  Bind(false);
  EXPECT_EQ(r.vProc, (TMachineProc{&Other, nullptr}));
}

TEST_F(Binding, FastIndexesOutsideTheRegistryFallBackToNames) {
  TwsClass* a = Classes.Add("TA");
  a->DefineMethod("Go", 0, tkNone, nullptr, TMachineProc{&Other, nullptr});
  // Both saved indexes are out of range: class 40 of one class, and method 300 of one method. Fast
  // binding must check the ranges before it uses them.
  TSimplifiedCode& r = Access(inCallClassProc, 40, MakeElementRef(ekMethod, 300, 40), "TA", "Go");
  Bind(true);
  EXPECT_EQ(r.vPointer, a);
  EXPECT_EQ(r.vProc, (TMachineProc{&Other, nullptr}));
  // For this instruction vInteger is the number of a default instance, and the names in the record
  // do not stand in for a missing one, so binding fails.
  TSimplifiedCode& bad = Access(inCallProc, 5, MakeElementRef(ekMethod, 0, 0), "TA", "Go");  // no instance 5
  (void)bad;
  try {
    Bind(true);
    FAIL();
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.OriginalMessage(), "Error in compiled code: default instance 5 does not exist");
  }
  // A failed binding leaves the unit marked as unsolved.
  EXPECT_FALSE(U.FSolvedAddressing);
}

TEST(Stepping, AutoPauseStopsAtTheNextLine) {
  TestProgram p;
  p.Prepare(0);  // row 1
  p.PushInt(1);  // row 2
  p.PushInt(2);  // row 3
  p.Op(inOperAdd);
  p.Ret();
  QList<int> rows;
  p.Machine->OnPauseWait = [&](TwsVirtualMachine& m) {
    // The row belongs to the instruction about to run, so a stop at row 2 comes before the first
    // push has happened.
    rows.append(m.DebugExecutionLine(m.NextInstruction()));
    // Step again from here.
    m.FAutoPause = true;
    m.FAutoPauseCurLine = m.DebugExecutionLine(m.NextInstruction());
    return false;
  };
  p.Machine->FAutoPause = true;
  // Row 1 counts as the current line, so the first stop is at row 2. The four stops at rows 2 to 5
  // are followed by one after Ret, which reports 0.
  p.Machine->FAutoPauseCurLine = 1;
  p.Machine->FMaxPauseStackLevel = 10;
  EXPECT_EQ(VarToInt(p.Run()), 3);
  EXPECT_EQ(rows, (QList<int>{2, 3, 4, 5, 0}));
}

TEST(Listing, OneLinePerRecord) {
  TestProgram p;
  p.Prepare(2, "Main");
  p.PushString("hi");
  p.Call(0, 2, "Add");
  TSimplifiedCode& s = p.Op(inStoreVarString, 1);
  s.vString = "abx";
  // The string holds the constant and then more text; this length cuts it, so the listing shows
  // 'ab' and not 'abx'.
  s.vInteger3 = 2;
  const QStringList lines = Disassemble(p.Unit.Code()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "   0  inPrepare           locals=2 'Main'");
  EXPECT_EQ(lines[1], "   1  inPushString        'hi'");
  EXPECT_EQ(lines[2], "   2  inCall              target=0 args=2 'Add'");
  EXPECT_EQ(lines[3], "   3  inStoreVarString    local=1 'ab'");
}

}  // namespace
