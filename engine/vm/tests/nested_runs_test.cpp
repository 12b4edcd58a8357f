// Executions nested inside a host call (event handlers, debugger commands): what they give
// back to the interrupted routine, and how a halt requested inside one ends the whole run.
#include "engine/values/errors.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A host call (a breakpoint handler) that runs `Run` on the machine.
struct HostCall {
  std::function<void(TwsVirtualMachine*)> Run;
  static void Call(void* data, TwsVirtualMachine* m) { static_cast<HostCall*>(data)->Run(m); }
  TMachineProc Proc() { return TMachineProc{&HostCall::Call, this}; }
};

// Main block: host call, then stores "after" into global 0. Routine Inner: host call, then
// stores "inner after" into global 0.
struct HaltProgram : TestProgram {
  HostCall Outer, Inner;
  HaltProgram() {
    Op(inGlobalPrepare, 1);
    Prepare(0);
    Op(inBreakPoint).vProc = Outer.Proc();
    PushString("after");
    Op(inStoreGlobalVar, 0);
    Ret();
    Prepare(0, "Inner");
    Op(inBreakPoint).vProc = Inner.Proc();
    PushString("inner after");
    Op(inStoreGlobalVar, 0);
    Ret();
  }
  QString Global() const { return VarToStr(Machine->FProcStack[0]); }
};

TEST(NestedRuns, HaltInsideANestedExecutionEndsTheWholeRun) {
  for (const bool fromEntry : {false, true}) {
    HaltProgram p;
    bool halt = true;
    bool haltedAfterNested = false;
    p.Inner.Run = [&](TwsVirtualMachine* m) {
      if (halt) m->Halt();
    };
    p.Outer.Run = [&](TwsVirtualMachine* m) {
      if (fromEntry)
        m->ExecuteFromEntry(p.Unit.EntryPoint("Inner"), 0);
      else
        m->ExecuteSubroutine("Inner");
      haltedAfterNested = m->Halted();
      // While the halt is pending no new execution starts.
      EXPECT_THROW(m->ExecuteSubroutine("Inner"), EwsScripterFatal);
    };
    p.Run();
    EXPECT_TRUE(haltedAfterNested) << fromEntry;
    EXPECT_EQ(p.Global(), "") << "the interrupted routine went on after the halt; fromEntry " << fromEntry;
    EXPECT_FALSE(p.Machine->Halted());
    EXPECT_FALSE(p.Machine->Running());
    // The next execution runs to its end.
    halt = false;
    p.Outer.Run = [&](TwsVirtualMachine* m) { m->ExecuteSubroutine("Inner"); };
    p.Run();
    EXPECT_EQ(p.Global(), "after");
  }
}

TEST(NestedRuns, ExecuteFromEntryGivesTheHostCallItsRegistersBack) {
  TestProgram p;
  p.Prepare(0);
  TSimplifiedCode& call = p.Op(inBreakPoint);
  p.PushInt(1);
  p.Ret();
  TSimplifiedCode& twice = p.Prepare(0, "Twice");  // Twice(x) = x + x
  p.Op(inPushVar, -1);
  p.Op(inPushVar, -1);
  p.Op(inOperAdd);
  p.Ret();
  HostCall host;
  int marker = 0;
  Variant nested;
  host.Run = [&](TwsVirtualMachine* m) {
    m->FCurrentObject = &marker;
    m->FCurrentInputArgBase = 7;
    const qint32 top = m->FStackTop;
    m->Push(Variant(qint32(21)));
    nested = m->ExecuteFromEntry(&twice, 1);
    EXPECT_EQ(m->CurrentInstruction(), &call);
    EXPECT_EQ(m->CurrentObject(), &marker);
    EXPECT_EQ(m->FCurrentInputArgBase, 7);
    EXPECT_EQ(m->FStackTop, top);  // the argument left with the nested run
    EXPECT_TRUE(m->Running());
  };
  call.vProc = host.Proc();
  EXPECT_EQ(VarToInt(p.Run()), 1);
  EXPECT_EQ(VarToInt(nested), 42);
}

TEST(NestedRuns, ErrorOfANestedRunInsideAProtectedBlockIsWrappedWithItsOwnInstruction) {
  // The interrupted routine runs inside try/except; the nested run's failure still carries the
  // wrapped text of the instruction that failed in it, and the outer block catches it.
  TestProgram p;
  p.Prepare(0);                             // 0
  p.Try(inTryExcept, 3, 4);                 // 1: except block at 3, end at 4
  TSimplifiedCode& call = p.Op(inBreakPoint);  // 2
  p.Op(inJump, 4);                          // 3: the except block does nothing
  p.Ret();                                  // 4
  p.Prepare(0, "Fail");                     // 5
  p.PushInt(1);
  p.PushInt(0);
  p.Op(inOperDiv);
  p.Ret();
  HostCall host;
  QString nestedError;
  host.Run = [&](TwsVirtualMachine* m) {
    try {
      m->ExecuteSubroutine("Fail");
    } catch (const EwsScripterRuntime& e) {
      nestedError = e.OriginalMessage();
      throw;
    }
  };
  call.vProc = host.Proc();
  p.Run();
  EXPECT_TRUE(nestedError.startsWith("Division by zero when evaluating instruction OperDiv")) << nestedError.toStdString();
  EXPECT_EQ(p.Machine->LastExceptionClassName(), "EwsScripterRuntime");
  EXPECT_EQ(TwsVirtualMachine::CallerFrames(), nullptr) << "a failed run left its caller frames behind";
}

TEST(NestedRuns, CallerFramesListEveryCallOutToTheOutermostAcrossMachines) {
  // Outer: the main block calls A, whose host call runs Deep on a second machine; inside Deep
  // the callers are A's host call, then the main block's call of A.
  TestProgram inner;
  inner.Prepare(0);
  inner.Ret();
  inner.Prepare(0, "Deep");
  TSimplifiedCode& deepStop = inner.Op(inBreakPoint);
  inner.Ret();
  TestProgram outer;
  TSimplifiedCode& main = outer.Prepare(0);  // 0
  TSimplifiedCode& callA = outer.Call(3, 0, "A");  // 1
  outer.Ret();  // 2
  TSimplifiedCode& a = outer.Prepare(0, "A");  // 3
  TSimplifiedCode& hostCall = outer.Op(inBreakPoint);  // 4
  outer.Ret();
  struct Seen {
    TwsVirtualMachine* Machine;
    const TSimplifiedCode* Call;
    const TSimplifiedCode* Routine;
  };
  std::vector<Seen> seen;
  HostCall inDeep, inA;
  inDeep.Run = [&](TwsVirtualMachine* m) {
    EXPECT_EQ(TwsVirtualMachine::InnermostMachine(), m);
    for (const TwsCallerFrame* f = TwsVirtualMachine::CallerFrames(); f; f = f->Caller)
      seen.push_back({f->Machine, f->CallInstruction, f->Routine});
  };
  inA.Run = [&](TwsVirtualMachine*) { inner.Machine->ExecuteSubroutine("Deep"); };
  deepStop.vProc = inDeep.Proc();
  hostCall.vProc = inA.Proc();
  outer.Run();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Machine, outer.Machine);
  EXPECT_EQ(seen[0].Call, &hostCall);
  EXPECT_EQ(seen[0].Routine, &a);
  EXPECT_EQ(seen[1].Machine, outer.Machine);
  EXPECT_EQ(seen[1].Call, &callA);
  EXPECT_EQ(seen[1].Routine, &main);
  EXPECT_EQ(outer.Machine->DebugExecutionLine(seen[1].Call), 2);
  EXPECT_EQ(TwsVirtualMachine::CallerFrames(), nullptr);
  EXPECT_EQ(TwsVirtualMachine::InnermostMachine(), nullptr);
  // A top-level run of the second machine has no callers.
  seen.clear();
  inner.Run("Deep");
  EXPECT_TRUE(seen.empty());
}

TEST(NestedRuns, ExecuteFromEntryAtTopLevel) {
  TestProgram p;
  p.Prepare(0);
  p.Ret();
  TSimplifiedCode& swap = p.Prepare(0, "Swap");  // Swap(a, b) leaves b, a
  p.Op(inPushVar, -1);
  p.Op(inPushVar, -2);
  p.Ret();
  p.Run();  // binds the list
  EXPECT_EQ(p.Machine->ExecuteFromEntry(nullptr, 0).VType(), varNull);
  try {
    p.Machine->ExecuteFromEntry(p.Unit.Code().Item(1), 0);
    ADD_FAILURE() << "a record that is no inPrepare was run as an entry";
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.OriginalMessage(), "Invalid subroutine call. Entry point should be a \"Prepare\" instruction");
  }
  const qint32 top = p.Machine->FStackTop;
  p.Machine->Push(Variant(qint32(1)));
  p.Machine->Push(Variant(qint32(2)));
  const Variant r = p.Machine->ExecuteFromEntry(&swap, 2);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 2);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 1);
  EXPECT_EQ(p.Machine->FStackTop, top);
  EXPECT_FALSE(p.Machine->Running());
}

}  // namespace
