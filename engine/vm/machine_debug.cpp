// The machine's debugger side: rows of instructions, stepping, run-to commands, toggling
// breakpoints and the pause wait shared by machine classes.
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/breakpoints.h"
#include "engine/vm/machine.h"

#include <limits>

namespace {
qint32 RowOf(const TSimplifiedCode* instruction) { return instruction->vDebugInfo & 0xFFFFF; }

// Counts one pause wait for as long as it lives, also when a hook raises.
struct HookingGuard {
  qint32& Count;
  explicit HookingGuard(qint32& count) : Count(count) { ++Count; }
  ~HookingGuard() { --Count; }
  HookingGuard(const HookingGuard&) = delete;
  HookingGuard& operator=(const HookingGuard&) = delete;
};
}  // namespace

void TwsVirtualMachine::SetDebugWatchList(std::unique_ptr<TwsDebugWatchList> list) {
  FDebugWatchList = std::move(list);
}

TSimplifiedCode* TwsVirtualMachine::InstructionByLine(qint32 row) const {
  if (!FScript) return nullptr;
  for (TSimplifiedCode* r = FScript->Code().First(); r; r = r->Next)
    if (RowOf(r) == row) return r;
  return nullptr;
}

TSimplifiedCode* TwsVirtualMachine::EntryPoint(const QString& label) {
  if (FScript)
    for (TSimplifiedCode* r = FScript->Code().First(); r; r = r->Next)
      if (r->OpCode == inPrepare && wsSameName(r->vString, label)) return r;
  RuntimeError(FormatMessage(wsmsg::SSubroutineNotFound, {label}));
}

qint32 TwsVirtualMachine::DebugExecutionLine() const { return FNextInstruction ? RowOf(FNextInstruction) : -1; }

// ---- stepping ----

void TwsVirtualMachine::DebugTraceInto() {
  if (FPaused) {
    TSimplifiedCode* in = FNextInstruction;
    if (!in) {
      SetPaused(false);
    } else {
      // Runs here, without a debug check; a call enters the routine, whose own loop pauses
      // after the routine's first instruction because the machine stays paused.
      FCurrentInstruction = in;
      FNextInstruction = in->Next;
      ExecuteInstruction(in);
    }
  }
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugStepOver() {
  if (FPaused) {
    SetPaused(false);
    if (TSimplifiedCode* in = FNextInstruction) {
      FCurrentInstruction = in;
      FNextInstruction = in->Next;
      ExecuteInstruction(in);
      SetPaused(true);
    }
  }
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugTraceIntoLine() {
  if (FPaused) {
    FAutoPause = true;
    FAutoPauseCurLine = DebugExecutionLine();
    FMaxPauseStackLevel = std::numeric_limits<qint32>::max();
    FPaused = false;
  }
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugStepOverLine() {
  if (FPaused) {
    FAutoPause = true;
    FAutoPauseCurLine = DebugExecutionLine();
    FMaxPauseStackLevel = FDebugStackLevel;
    FPaused = false;
  }
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugRunUntilReturn() {
  if (FPaused) {
    FAutoPause = true;
    FAutoPauseCurLine = DebugExecutionLine();
    FMaxPauseStackLevel = FDebugStackLevel - 1;
    FPaused = false;
  }
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugRunToPoint(TSimplifiedCode* instruction) {
  FBreakPoints->InsertTempBreak(instruction);
  SetPaused(false);
  // Starts the run when nothing of the scripter runs yet; returns when that run ends.
  if (!FRunning && !(FScript && FScript->ScripterRunning())) Execute();
  DoSingleDebugHook();
}

void TwsVirtualMachine::DebugRunToLine(qint32 row) {
  if (FScript) FScript->AddRunToLineBreak(this, row);
  SetPaused(false);
  if (!FRunning && !(FScript && FScript->ScripterRunning())) Execute();
  DoSingleDebugHook();
}

bool TwsVirtualMachine::DebugToggleBreakPoint(TSimplifiedCode* instruction) {
  if (!instruction) return false;
  if (FBreakPoints->RemoveBreakPoint(instruction)) return true;
  FBreakPoints->InsertNormalBreak(instruction);
  return false;
}

TSimplifiedCode* TwsVirtualMachine::DebugToggleBreakLine(qint32 row) {
  TSimplifiedCode* in = InstructionByLine(row);
  if (in) DebugToggleBreakPoint(in);
  return in;
}

// ---- the pause wait ----

void TwsVirtualMachine::RunPauseWait(const std::function<bool()>& idle) {
  const HookingGuard hooking(FHooking);
  DoSingleDebugHook();
  do {
    // A halt requested from another thread ends the pause with the run.
    if (wsHaltRequested()) {
      Halt();
      break;
    }
    if (!DoDebugHook() && !(idle && idle())) {
      // Nothing can resume the machine: go on rather than hang.
      SetPaused(false);
      break;
    }
  } while (FPaused && FNextInstruction && FNextInstruction != FStopInstruction);
}
