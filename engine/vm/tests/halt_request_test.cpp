// The halt request from another thread: endless loops of every jump kind, a pause that nothing
// resumes and a pending request at a call all end the run, with the fast paths on and off.
#include "engine/values/engine_state.h"
#include "engine/values/conversions.h"
#include "engine/vm/halt_request.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Clears the request (and restores the fast paths) whatever the test's outcome.
struct HaltRequestReset {
  ~HaltRequestReset() {
    wsClearHaltRequest();
    TwsVirtualMachine::SetFastPaths(true);
  }
};

// Runs `p` while another thread requests the halt after 50 ms; the seconds the run took.
double RunHaltedFromAnotherThread(TestProgram& p) {
  std::thread requester([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wsRequestHalt();
  });
  const Clock::time_point start = Clock::now();
  Variant result;
  EXPECT_NO_THROW(result = p.Run());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  requester.join();
  EXPECT_FALSE(p.Machine->Running());
  EXPECT_FALSE(p.Machine->Halted());
  EXPECT_EQ(p.Machine->FRunDepth, 0);
  return seconds;
}

// Endless loops: a counter going up forever closed by each kind of jump back.
void BuildLoop(TestProgram& p, int kind) {
  p.Prepare(1);
  p.Op(inStoreVarConst, 0).vByte = kConstZero;
  const int loop = p.Here();
  p.Op(inPushVar, 0);
  p.PushInt(1);
  p.Op(inOperAdd);
  p.Op(inStoreVar, 0);
  switch (kind) {
    case 0:  // while True: the unconditional jump back
      p.Jump(inJump, loop);
      break;
    case 1:  // repeat .. until False: a conditional jump on a Boolean
      p.PushConst(kConstFalse);
      p.Jump(inJumpIfFalse, loop);
      break;
    case 2:  // repeat .. until counter < 0: a comparison fused with the jump
      p.Op(inPushVar, 0);
      p.PushInt(0);
      p.Op(inOperLess);
      p.Jump(inJumpIfFalse, loop);
      break;
  }
  p.Op(inPushVar, 0);
  p.Ret();
}

class HaltRequest : public testing::TestWithParam<bool> {};

TEST_P(HaltRequest, EndsEndlessLoopsOfEveryJumpKind) {
  HaltRequestReset reset;
  TwsVirtualMachine::SetFastPaths(GetParam());
  for (int kind = 0; kind < 3; ++kind) {
    TestProgram p;
    BuildLoop(p, kind);
    EXPECT_LT(RunHaltedFromAnotherThread(p), 2.0) << "loop kind " << kind;
    // Once cleared, the machine runs again.
    wsClearHaltRequest();
    TestProgram q;
    q.Prepare(0);
    q.PushInt(7);
    q.Ret();
    EXPECT_EQ(VarToInt(q.Run()), 7) << "loop kind " << kind;
  }
}

TEST_P(HaltRequest, RunsTheFinallyPartOfTheEndlessLoop) {
  HaltRequestReset reset;
  TwsVirtualMachine::SetFastPaths(GetParam());
  TestProgram p;
  p.Op(inGlobalPrepare, 1);
  p.Prepare(0);
  TSimplifiedCode& block = p.Try(inTryFinally, 0, 0);
  const int loop = p.Here();
  p.Jump(inJump, loop);
  block.vInteger = p.Here();  // the finally part: a text into global 0
  p.PushString(QStringLiteral("finally"));
  p.Op(inStoreGlobalVar, 0);
  block.vInteger2 = p.Here();
  p.Ret();
  EXPECT_LT(RunHaltedFromAnotherThread(p), 2.0);
  EXPECT_EQ(VarToScriptStr(p.Machine->Slot(0)), QStringLiteral("finally"));
}

TEST_P(HaltRequest, EndsAPauseThatNothingResumes) {
  HaltRequestReset reset;
  TwsVirtualMachine::SetFastPaths(GetParam());
  TestProgram p;
  BuildLoop(p, 0);
  int waits = 0;
  p.Machine->OnPauseWait = [&](TwsVirtualMachine&) {
    ++waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  };
  p.Machine->SetPaused(true);
  EXPECT_LT(RunHaltedFromAnotherThread(p), 2.0);
  EXPECT_GT(waits, 0);
  EXPECT_FALSE(p.Machine->Paused());
}

TEST_P(HaltRequest, PendingRequestStopsAtTheNextCall) {
  HaltRequestReset reset;
  TwsVirtualMachine::SetFastPaths(GetParam());
  // main: Store(5) into global 0 through a call, then 1 into it directly.
  TestProgram p;
  p.Op(inGlobalPrepare, 1);
  p.Prepare(0);
  p.PushInt(1);
  p.Op(inStoreGlobalVar, 0);
  p.Call(6, 0, QStringLiteral("R"));
  p.Ret();
  p.Prepare(0, QStringLiteral("R"));  // 6
  p.PushInt(5);
  p.Op(inStoreGlobalVar, 0);
  p.Ret();
  wsRequestHalt();
  EXPECT_NO_THROW(p.Run());
  EXPECT_EQ(VarToInt(p.Machine->Slot(0)), 1);
  EXPECT_FALSE(p.Machine->Halted());
  wsClearHaltRequest();
  EXPECT_NO_THROW(p.Run());
  EXPECT_EQ(VarToInt(p.Machine->Slot(0)), 5);
}

INSTANTIATE_TEST_SUITE_P(FastPaths, HaltRequest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
