// The machine object, its executions, run loops, protected blocks and error wrapping.
// The instruction bodies are in machine_ops.cpp, binding in binding.cpp, the host handler
// interface in handler_interface.cpp.
#include "engine/vm/machine.h"

#include "engine/registry/record_wrapper.h"
#include "engine/values/const_args.h"
#include "engine/values/conversions.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/native_stack.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/breakpoints.h"

#include <algorithm>
#include <exception>

namespace {

// The registers a nested execution must give back to the routine it interrupted.
struct CallRegisters {
  TSimplifiedCode* CurrentInstruction;
  TSimplifiedCode* NextInstruction;
  TSimplifiedCode* StopInstruction;
  void* CurrentObject;
  TwsClass* CurrentClass;
  Variant CurrentOleObject;
  qint32 StackTop;
  qint32 OutputBase;
  qint32 CurrentInputArgBase;
  qint32 CurrentArrayIndexBase;
  qint32 CurrentOutputArgIndex;
  qint32 InTryExcept;
  qint32 TempStackTop;
  QString TempCurrentPropertyName;

  explicit CallRegisters(const TwsVirtualMachine& m)
      : CurrentInstruction(m.FCurrentInstruction),
        NextInstruction(m.FNextInstruction),
        StopInstruction(m.FStopInstruction),
        CurrentObject(m.FCurrentObject),
        CurrentClass(m.FCurrentClass),
        CurrentOleObject(m.FCurrentOleObject),
        StackTop(m.FStackTop),
        OutputBase(m.FOutputBase),
        CurrentInputArgBase(m.FCurrentInputArgBase),
        CurrentArrayIndexBase(m.FCurrentArrayIndexBase),
        CurrentOutputArgIndex(m.FCurrentOutputArgIndex),
        InTryExcept(m.FInTryExcept),
        TempStackTop(m.FTempStackTop),
        TempCurrentPropertyName(m.FTempCurrentPropertyName) {}

  void Restore(TwsVirtualMachine& m) const {
    m.FCurrentInstruction = CurrentInstruction;
    m.FNextInstruction = NextInstruction;
    m.FStopInstruction = StopInstruction;
    m.FCurrentObject = CurrentObject;
    m.FCurrentClass = CurrentClass;
    m.FCurrentOleObject = CurrentOleObject;
    m.FStackTop = StackTop;
    m.FOutputBase = OutputBase;
    m.FCurrentInputArgBase = CurrentInputArgBase;
    m.FCurrentArrayIndexBase = CurrentArrayIndexBase;
    m.FCurrentOutputArgIndex = CurrentOutputArgIndex;
    m.FInTryExcept = InTryExcept;
    m.DropTempStack(TempStackTop);
    m.FTempCurrentPropertyName = TempCurrentPropertyName;
  }
};

// The frame registers a run loop saves and gives back.
struct FrameRegisters {
  qint32 StackBase, InputBase, OutputBase, InputOffset, OutputOffset;
  qint32 CurrentInputArgBase, CurrentArrayIndexBase, CurrentOutputArgIndex;
  TSimplifiedCode* PrepareInstruction;
  TSimplifiedCode* NextInstruction;
  qint32 BlockDepth;
  TwsVirtualMachine::TBlockKind BlockKind;
  qint32 LeaveBlocks;
  TSimplifiedCode* LeaveTarget;

  explicit FrameRegisters(const TwsVirtualMachine& m)
      : StackBase(m.FStackBase),
        InputBase(m.FInputBase),
        OutputBase(m.FOutputBase),
        InputOffset(m.FInputOffset),
        OutputOffset(m.FOutputOffset),
        CurrentInputArgBase(m.FCurrentInputArgBase),
        CurrentArrayIndexBase(m.FCurrentArrayIndexBase),
        CurrentOutputArgIndex(m.FCurrentOutputArgIndex),
        PrepareInstruction(m.FPrepareInstruction),
        NextInstruction(m.FNextInstruction),
        BlockDepth(m.FBlockDepth),
        BlockKind(m.FBlockKind),
        LeaveBlocks(m.FLeaveBlocks),
        LeaveTarget(m.FLeaveTarget) {}

  void Restore(TwsVirtualMachine& m, qint32 top) const {
    if (!m.FHalted) m.FNextInstruction = NextInstruction;
    m.FStackBase = StackBase;
    m.FInputBase = InputBase;
    m.FOutputBase = OutputBase;
    m.FInputOffset = InputOffset;
    m.FOutputOffset = OutputOffset;
    m.FCurrentInputArgBase = CurrentInputArgBase;
    m.FCurrentArrayIndexBase = CurrentArrayIndexBase;
    m.FCurrentOutputArgIndex = CurrentOutputArgIndex;
    m.FPrepareInstruction = PrepareInstruction;
    m.FStackTop = top;
    m.FBlockDepth = BlockDepth;
    m.FBlockKind = BlockKind;
    m.FLeaveBlocks = LeaveBlocks;
    m.FLeaveTarget = LeaveTarget;
  }
};

// Arguments of an execution given as one Variant: Null none, a one-dimensional array its
// elements, anything else one argument.
QList<Variant> InputToArgs(const Variant& input) {
  QList<Variant> args;
  const Variant v = VarDeref(input);
  if (v.VType() == varNull) return args;
  if (VarIsArray(v) && VarArrayDimCount(v) == 1) {
    const qint32 lo = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1);
    for (qint32 i = lo; i <= hi; ++i) args.append(VarArrayGet(v, {i}));
    return args;
  }
  args.append(v);
  return args;
}

// Counts an execution started inside another one of the same machine for as long as it lives.
// The callers of the code running on this thread, and the machine running the innermost code.
thread_local const TwsCallerFrame* tCallerFrames = nullptr;
thread_local TwsVirtualMachine* tInnermostMachine = nullptr;

// For as long as it lives, `callee` runs the innermost code of the thread. With a caller (a
// machine running code at `call`), that caller is the innermost caller frame.
struct CallerFrameScope {
  TwsCallerFrame Frame;
  const TwsCallerFrame* SavedFrames;
  TwsVirtualMachine* SavedInnermost;
  bool Pushed = false;
  CallerFrameScope(TwsVirtualMachine* callee, TwsVirtualMachine* caller, const TSimplifiedCode* call)
      : SavedFrames(tCallerFrames), SavedInnermost(tInnermostMachine) {
    if (caller && caller->FPrepareInstruction) {
      Frame = TwsCallerFrame{caller, call, caller->FPrepareInstruction, tCallerFrames};
      tCallerFrames = &Frame;
      Pushed = true;
    }
    tInnermostMachine = callee;
  }
  // An execution started by whatever code runs innermost now.
  explicit CallerFrameScope(TwsVirtualMachine* callee)
      : CallerFrameScope(callee, tInnermostMachine,
                         tInnermostMachine ? tInnermostMachine->FCurrentInstruction : nullptr) {}
  ~CallerFrameScope() {
    tCallerFrames = SavedFrames;
    tInnermostMachine = SavedInnermost;
  }
  CallerFrameScope(const CallerFrameScope&) = delete;
  CallerFrameScope& operator=(const CallerFrameScope&) = delete;
};

struct NestedExecution {
  int& Count;
  const bool Nested;
  NestedExecution(int& count, bool nested) : Count(count), Nested(nested) {
    if (Nested) ++Count;
  }
  ~NestedExecution() {
    if (Nested) --Count;
  }
  NestedExecution(const NestedExecution&) = delete;
  NestedExecution& operator=(const NestedExecution&) = delete;
};

}  // namespace

const TwsCallerFrame* TwsVirtualMachine::CallerFrames() { return tCallerFrames; }
TwsVirtualMachine* TwsVirtualMachine::InnermostMachine() { return tInnermostMachine; }

// Counts one level of run-loop nesting for as long as it lives.
struct TwsVirtualMachine::RunLoopGuard {
  TwsVirtualMachine& M;
  explicit RunLoopGuard(TwsVirtualMachine& m) : M(m) { M.EnterRunLoop(); }
  ~RunLoopGuard() { --M.FRunDepth; }
  RunLoopGuard(const RunLoopGuard&) = delete;
  RunLoopGuard& operator=(const RunLoopGuard&) = delete;
};

// One protected block of the running routine for as long as it lives; gives the kind of the
// enclosing loop back.
struct TwsVirtualMachine::BlockGuard {
  TwsVirtualMachine& M;
  const TBlockKind Kind;
  explicit BlockGuard(TwsVirtualMachine& m) : M(m), Kind(m.FBlockKind) { ++M.FBlockDepth; }
  ~BlockGuard() {
    --M.FBlockDepth;
    M.FBlockKind = Kind;
  }
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;
};

TwsVirtualMachine::TwsVirtualMachine(TwsVirtualMachines& collection) : FScript(collection.Owner()) {
  FBreakPoints = std::make_unique<TwsScriptBreakPoints>(this);
  for (auto& proc : FComputeProcs) proc = TComputeProc{&TwsVirtualMachine::ComputeThunk, this};
  // Reflected objects a script holds must leave the live-object registry when destroyed.
  wsWatchHostObjectLifetimes();
}

// Scripts may hold the machine as an object reference: it leaves the live objects with it.
TwsVirtualMachine::~TwsVirtualMachine() { TwsLiveObjects::Unregister(this); }

void TwsVirtualMachine::ComputeThunk(void* machine) {
  auto* m = static_cast<TwsVirtualMachine*>(machine);
  m->ExecuteInstruction(m->FCurrentInstruction);
}

// ---- state ----

void TwsVirtualMachine::Clear() {
  // The breakpoints point into the list that is about to go; line breakpoints insert theirs
  // again when the unit is compiled anew.
  FBreakPoints->Clear();
  FDebugStackLevel = 0;
  FRunning = false;
  FMainBegin = nullptr;
  FInitialized = false;
  FInTryExcept = 0;
  FBlockDepth = 0;
  FBlockKind = bkRoutine;
  FLeaveBlocks = 0;
  FLeaveTarget = nullptr;
  if (!FRunning) {
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    FPrepareInstruction = nullptr;
    FStopInstruction = nullptr;
  }
  const Variant& null = wsNullValue();
  for (qint32 i = 0; i < FStackSize; ++i) FProcStack[i] = null;
  DropTempStack(0);
  // Nothing of the machine refers to a record wrapper any more.
  if (FRunDepth == 0 && FRecordWrappers) FRecordWrappers->Clear();
}

void TwsVirtualMachine::DropTempStack(qint32 top) {
  top = std::max(top, 0);
  while (FTempStackTop > top) FTempStack[--FTempStackTop].Clear();
}

void TwsVirtualMachine::Halt() {
  FCurrentInstruction = nullptr;
  FNextInstruction = nullptr;
  FHalted = FRunning;
  SetPaused(false);
}

void TwsVirtualMachine::CheckNotHalted() const {
  if (FHalted) RaiseFatalError(QLatin1String(wsmsg::SExecutionHalting));
}

bool TwsVirtualMachine::DoDebugHook() { return FScript ? FScript->DoDebugHook(this) : false; }

void TwsVirtualMachine::DoSingleDebugHook() {
  if (FScript) FScript->DoSingleDebugHook(this);
}

void TwsVirtualMachine::DoRunningChanged() {
  if (OnRunningChanged.Assigned()) OnRunningChanged(this);
  if (FScript && !FScript->IsDebugUnit()) FScript->ScripterRunningChanged(this);
}

void TwsVirtualMachine::SetRunning(bool value) {
  if (value)
    Execute();
  else
    Halt();
}

void TwsVirtualMachine::SetPaused(bool value) {
  if (FPaused == value) return;
  FPaused = value;
  // Every machine of the scripter follows, so units called from this one stop too.
  if (FScript) FScript->ScripterSetPaused(value);
  if (OnPauseChanged.Assigned()) OnPauseChanged(this);
}

qint32 TwsVirtualMachine::DebugExecutionLine(const TSimplifiedCode* instruction) const {
  if (!instruction || !FScript) return 0;
  qint32 row = 0, col = 0;
  FScript->GetInstructionRowCol(instruction, row, col);
  return row;
}

// ---- errors ----

void TwsVirtualMachine::RuntimeError(const QString& msg) {
  if (FScript) FScript->RuntimeError(msg, this);
  // The unit's handling chose to go on, or there is no unit: the error still ends the
  // instruction, so that a failure is never taken for success.
  qint32 row = 0, col = 0;
  if (FScript && FCurrentInstruction) FScript->GetInstructionRowCol(FCurrentInstruction, row, col);
  throw EwsScripterRuntime(FScript, row, col, msg);
}

void TwsVirtualMachine::StackOverflow() const {
  const_cast<TwsVirtualMachine*>(this)->RuntimeError(QLatin1String(wsmsg::SStackOverflow));
}

void TwsVirtualMachine::ClearLastException() {
  FLastExceptionMessage.clear();
  FLastExceptionClassName.clear();
  FLastExceptionHelpContext = 0;
  FLastExceptionLine = 0;
  FLastExceptionCol = 0;
  FLastExceptionPositionDone = false;
}

void TwsVirtualMachine::RecordException(const Exception& e) {
  FLastExceptionMessage = e.Message();
  FLastExceptionHelpContext = e.HelpContext();
  FLastExceptionClassName = e.ClassName();
  if (((FLastExceptionLine == 0 && FLastExceptionCol == 0) || FLastExceptionPositionDone) && FCurrentInstruction &&
      FScript) {
    FLastExceptionLine = 0;
    FLastExceptionCol = 0;
    FScript->GetInstructionRowCol(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
    FLastExceptionPositionDone = false;
  }
}

bool TwsVirtualMachine::HandleMachineException(const Exception& e) {
  if (FInTryExcept > 0) return false;
  RecordException(e);
  if (dynamic_cast<const EwsScripterRuntime*>(&e) || dynamic_cast<const EAbort*>(&e)) return false;
  TSimplifiedCode* in = FCurrentInstruction;
  if (!in) RuntimeError(QLatin1String(wsmsg::SUndefinedInstruction));
  QString stack;
  const int shown = std::min(FStackTop, 4);
  for (int i = 0; i < shown; ++i) {
    const int slot = FStackTop - 1 - i;
    if (slot < 0 || slot >= FStackSize) break;
    if (i) stack += u',';
    stack += VarToTypedText(FProcStack[slot]);
  }
  if (FStackTop > 4) stack += QLatin1String(wsmsg::SStackContentMore);
  QString text = FormatMessage(wsmsg::SInstructionError,
                               {e.Message(), InstructionShortName(in->OpCode), in->vInteger, unsigned(in->vByte),
                                in->vInteger2, in->vInteger3, in->vString, stack});
  if (FScript) text += FScript->SourcePositionText(in->vDebugInfo);
  RuntimeError(text);
}

// ---- run loops ----

void TwsVirtualMachine::EnterRunLoop() {
  // The outermost loop learns the stack of the thread it runs on.
  if (FRunDepth == 0) FNativeStackLimit = wsNativeStackLimit();
  if (Q_UNLIKELY(wsNativeStackLow(FNativeStackLimit))) StackOverflow();
  ++FRunDepth;
}

bool TwsVirtualMachine::InLeavingTransition() const {
  // The next instruction is the stop of the innermost block's loop, and the loop only ends
  // there: a jump leaving blocks goes on elsewhere. Only the start of a finally part it
  // leaves is run next.
  if (FNextInstruction != FStopInstruction) return false;
  return FBlockKind == bkLeavingFinally || (FLeaveBlocks > 0 && FBlockKind != bkFinallyBody);
}

void TwsVirtualMachine::AfterInstruction() {
  if (FDebugScriptRuns) return;
  // A line step that reaches its stop pauses this machine only, without events.
  if (FAutoPause && DebugExecutionLine() != FAutoPauseCurLine && FDebugStackLevel <= FMaxPauseStackLevel &&
      !InLeavingTransition()) {
    FPaused = true;
    FAutoPause = false;
  }
  if (FPaused) WaitWhilePaused();
  if (FCallExecHookEvent && OnExecHook.Assigned()) OnExecHook(this);
}

int TwsVirtualMachine::RunInstructions(int argCount) {
  const qint32 top = FStackTop;
  const FrameRegisters saved(*this);
  RunLoopGuard depth(*this);
  FInputBase = top - argCount;
  FInputOffset = 0;
  ++FDebugStackLevel;
  FStackBase = top;
  // The routine's own protected blocks; a jump never leaves the routine it belongs to.
  FBlockDepth = 0;
  FBlockKind = bkRoutine;
  FLeaveBlocks = 0;
  FLeaveTarget = nullptr;
  try {
    RunLoop(nullptr, nullptr);
  } catch (const Exception& e) {
    --FDebugStackLevel;
    saved.Restore(*this, top);
    if (!HandleMachineException(e)) throw;
    throw;
  } catch (...) {
    // A foreign exception from host code: fold it into the family and report it like the others.
    std::unique_ptr<Exception> wrapped = WrapCurrentException();
    --FDebugStackLevel;
    saved.Restore(*this, top);
    if (!HandleMachineException(*wrapped)) wrapped->Raise();
    wrapped->Raise();
  }
  const int count = FStackTop - top;
  --FDebugStackLevel;
  saved.Restore(*this, top);
  return count;
}

// ---- protected blocks ----

// Inside a catch block of a protected block: records the failure (folding foreign exceptions
// into the family) and drops what the failed part left on both stacks.
void TwsVirtualMachine::RecoverFromBlockFailure(qint32 savedTop, qint32 savedTempTop) {
  try {
    throw;
  } catch (const Exception& e) {
    RecordException(e);
  } catch (...) {
    RecordException(*WrapCurrentException());
  }
  FStackTop = savedTop;
  DropTempStack(savedTempTop);
  FLeaveBlocks = 0;
  FLeaveTarget = nullptr;
}

// Runs the finally or except part [start, end) and restores the outer stop instruction.
void TwsVirtualMachine::RunHandlerBlock(TSimplifiedCode* start, TSimplifiedCode* end,
                                        TSimplifiedCode* previousStop) {
  FCurrentInstruction = start;
  FNextInstruction = start;
  FStopInstruction = end;
  try {
    RunLoop(end, nullptr);
  } catch (...) {
    FStopInstruction = previousStop;
    throw;
  }
  FStopInstruction = previousStop;
}

void TwsVirtualMachine::StartLeavingJump(TSimplifiedCode& in) {
  // Never more blocks than the routine has open (a damaged image cannot unwind its caller).
  const qint32 blocks = std::min<qint32>(in.vByte, FBlockDepth);
  if (blocks <= 0 || !FStopInstruction) {
    FNextInstruction = in.Target();
    return;
  }
  FLeaveBlocks = blocks;
  FLeaveTarget = in.Target();
  FNextInstruction = FStopInstruction;
}

void TwsVirtualMachine::ContinueLeavingJump() {
  if (FHalted || --FLeaveBlocks <= 0 || !FStopInstruction) {
    TSimplifiedCode* target = FHalted ? nullptr : FLeaveTarget;
    FLeaveBlocks = 0;
    FLeaveTarget = nullptr;
    FNextInstruction = target;
    return;
  }
  // The enclosing block's loop ends too.
  FNextInstruction = FStopInstruction;
}

void TwsVirtualMachine::DoTryFinally(TSimplifiedCode& in) {
  TSimplifiedCode* finallyStart = in.Target();
  TSimplifiedCode* end = in.Target2();
  TSimplifiedCode* previousStop = FStopInstruction;
  const qint32 savedTop = FStackTop;
  const qint32 savedTempTop = FTempStackTop;
  RunLoopGuard depth(*this);
  BlockGuard block(*this);
  std::exception_ptr pending;
  TSimplifiedCode* failedAt = nullptr;
  bool ranOut = false;
  // A jump out of the protected part waits while the finally part runs.
  qint32 leaving = 0;
  TSimplifiedCode* leaveTarget = nullptr;
  FCurrentInstruction = in.Next;
  FStopInstruction = finallyStart;
  FBlockKind = bkFinallyBody;
  try {
    RunLoop(finallyStart, nullptr);
    FStopInstruction = previousStop;
    ClearLastException();
    ranOut = FCurrentInstruction == nullptr;
    leaving = FLeaveBlocks;
    leaveTarget = FLeaveTarget;
    FLeaveBlocks = 0;
    FLeaveTarget = nullptr;
  } catch (...) {
    RecoverFromBlockFailure(savedTop, savedTempTop);
    failedAt = FCurrentInstruction;
    pending = std::current_exception();
  }
  FBlockKind = leaving > 0 ? bkLeavingFinally : bkHandler;
  RunHandlerBlock(finallyStart, end, previousStop);
  FBlockKind = block.Kind;
  if (FLeaveBlocks > 0) {
    // The finally part jumps out itself: its jump replaces the exception or jump in progress.
    ContinueLeavingJump();
    return;
  }
  if (pending) {
    // The error is reported at the instruction that failed, not at the end of the finally block.
    FCurrentInstruction = failedAt;
    std::rethrow_exception(pending);
  }
  if (leaving > 0 && FCurrentInstruction != nullptr) {
    FLeaveBlocks = leaving;
    FLeaveTarget = leaveTarget;
    ContinueLeavingJump();
    return;
  }
  // Continue after the construct, unless the block ended the routine (exit, halt).
  FNextInstruction = (ranOut || FCurrentInstruction == nullptr) ? nullptr : end;
}

// What a running except part handles: the last-exception fields as it starts.
namespace {
struct HandlerScope {
  TwsVirtualMachine& M;
  TwsHandledException Handled;
  explicit HandlerScope(TwsVirtualMachine& m)
      : M(m),
        Handled{m.LastExceptionMessage(), m.LastExceptionClassName(), m.LastExceptionHelpContext(),
                m.LastExceptionLine(),    m.LastExceptionCol(),       m.FHandledException} {
    m.FHandledException = &Handled;
  }
  ~HandlerScope() { M.FHandledException = Handled.Outer; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};
}  // namespace

void TwsVirtualMachine::DoTryExcept(TSimplifiedCode& in) {
  TSimplifiedCode* exceptStart = in.Target();
  TSimplifiedCode* end = in.Target2();
  TSimplifiedCode* previousStop = FStopInstruction;
  const qint32 savedTop = FStackTop;
  const qint32 savedTempTop = FTempStackTop;
  RunLoopGuard depth(*this);
  BlockGuard block(*this);
  bool caught = false;
  ++FInTryExcept;
  FCurrentInstruction = in.Next;
  FStopInstruction = exceptStart;
  FBlockKind = bkExceptBody;
  try {
    RunLoop(exceptStart, end);
    --FInTryExcept;
  } catch (...) {
    // Foreign exceptions from host code are folded into the family and caught like the others.
    --FInTryExcept;
    RecoverFromBlockFailure(savedTop, savedTempTop);
    caught = true;
  }
  if (!caught) {
    FStopInstruction = previousStop;
    FBlockKind = block.Kind;
    // A jump out of the protected part: this block no longer protects.
    if (FLeaveBlocks > 0) {
      ContinueLeavingJump();
      return;
    }
    FNextInstruction = FCurrentInstruction == nullptr ? nullptr : end;
    return;
  }
  FBlockKind = bkHandler;
  {
    const HandlerScope handling(*this);
    RunHandlerBlock(exceptStart, end, previousStop);
  }
  FBlockKind = block.Kind;
  // Handled: the next exception caught records where it was raised.
  FLastExceptionPositionDone = true;
  if (FLeaveBlocks > 0) {
    ContinueLeavingJump();
    return;
  }
  FNextInstruction = FCurrentInstruction == nullptr ? nullptr : end;
}

// ---- routine calls ----

void TwsVirtualMachine::DoCall(TSimplifiedCode& in) {
  TSimplifiedCode* target = in.Target();
  if (!target || target->OpCode != inPrepare) {
    QString msg = FormatMessage(target ? wsmsg::SInvalidEntryPoint : wsmsg::SCallTargetUnbound, {in.vString});
    RuntimeError(msg);
  }
  // A halt requested from another thread ends recursion too.
  if (Q_UNLIKELY(wsHaltRequested())) {
    Halt();
    return;
  }
  const CallerFrameScope frame(this, this, &in);
  FCurrentInstruction = target;
  FOutputBase = FStackTop + target->vInteger;
  RunInstructions(in.vByte);
  FCurrentInstruction = &in;
  Drop(in.vByte);
}

// ---- executions ----

void TwsVirtualMachine::InitializeGlobals(bool fireBeforeExecute) {
  if (FInitialized || !FScript || !FScript->Compiled() || FPrepareInstruction) return;
  if (fireBeforeExecute) FScript->BeforeExecute(this, QString());
  CheckNotHalted();
  if (!FScript->FSolvedAddressing) SolveAbsoluteAddressing();
  ReserveGlobals(FScript->GlobalCount());
  FScript->ExpandDebugInfo(false);
  FNextInstruction = nullptr;
  FCurrentInstruction = FScript->Code().First();
  while (FCurrentInstruction && FCurrentInstruction->OpCode != inPrepare) {
    FNextInstruction = FCurrentInstruction->Next;
    ExecuteInstruction(FCurrentInstruction);
    FCurrentInstruction = FNextInstruction;
  }
  FMainBegin = FCurrentInstruction;
  FInitialStackTop = FStackTop;
  FInitialized = true;
}

void TwsVirtualMachine::ReserveGlobals(qint32 globals) {
  globals = std::clamp(globals, 0, qint32(kMaxGlobals));
  const qint32 size = kStackSize + globals;
  if (size <= FStackSize || FRunDepth > 0 || FPrepareInstruction) return;
  auto store = std::make_unique<Variant[]>(size_t(size));
  for (qint32 i = 0; i < FStackSize; ++i) store[i] = std::move(FProcStack[i]);
  FProcStackStore = std::move(store);
  FProcStack = FProcStackStore.get();
  FStackSize = size;
}

Variant TwsVirtualMachine::CollectResults(int first, int count) const {
  if (count <= 0) return wsNullValue();
  if (first < 0 || first + count > FStackSize) StackOverflow();
  if (count == 1) return VarDeref(FProcStack[first]);
  QList<Variant> values;
  values.reserve(count);
  for (int i = 0; i < count; ++i) values.append(VarDeref(FProcStack[first + i]));
  return VarArrayOf(std::span<const Variant>(values.constData(), size_t(values.size())));
}

Variant TwsVirtualMachine::Execute(const Variant& input) { return ExecuteSubroutine(QString(), input); }

Variant TwsVirtualMachine::Execute() { return Execute(wsNullValue()); }

Variant TwsVirtualMachine::ExecuteSubroutine(const QString& label) { return ExecuteSubroutine(label, wsNullValue()); }

Variant TwsVirtualMachine::ExecuteSubroutine(const QString& label, const Variant& input) {
  const QList<Variant> args = InputToArgs(input);
  return RunEntry(label, args, nullptr, nullptr, false);
}

Variant TwsVirtualMachine::ExecuteSubroutine(const QString& label, std::span<TVarRec> input) {
  QList<Variant> args;
  args.reserve(qsizetype(input.size()));
  for (const TVarRec& rec : input) args.append(VarRecToVar(rec));
  Variant result = ExecuteRoutineWithArgs(label, args);
  for (size_t i = 0; i < input.size(); ++i)
    if (input[i].VType == vtVariant && input[i].VVariant)
      *const_cast<Variant*>(input[i].VVariant) = args[qsizetype(i)];
  return result;
}

Variant TwsVirtualMachine::ExecuteRoutineWithArgs(const QString& name, QList<Variant>& args) {
  QList<bool> byRef;
  byRef.reserve(args.size());
  for (int i = 0; i < args.size(); ++i) byRef.append(FScript && FScript->IsByRefArg(name, i));
  return RunEntry(name, args, &byRef, &args, true);
}

Variant TwsVirtualMachine::RunEntry(const QString& label, const QList<Variant>& args, const QList<bool>* byRef,
                                    QList<Variant>* argStore, bool nullSlotsAtEnd) {
  if (!FScript) return wsNullValue();
  TwsMachineUnit& unit = *FScript;
  // 1. announce, check, compile and bind.
  unit.BeforeExecute(this, label);
  CheckNotHalted();
  if (!unit.Compiled()) unit.Compile();
  if (!unit.FSolvedAddressing) SolveAbsoluteAddressing();
  unit.ExpandDebugInfo(false);
  // 2. the routine must exist.
  if (!label.isEmpty() && !unit.HasRoutine(label))
    RuntimeError(FormatMessage(wsmsg::SSubroutineNotFound, {label}));
  // 3. remember what the end gives back.
  ClearLastException();
  const bool scripterWasRunning = unit.ScripterRunning();
  TwsMachineUnit* previousUnit = unit.ScripterCurrentUnit();
  const bool nested = FPrepareInstruction != nullptr;
  const NestedExecution nesting(FNestedExecutions, nested);
  const CallRegisters savedCall(*this);
  const CallerFrameScope callerFrame(this);
  FRunning = true;
  unit.SetScripterCurrentUnit(&unit);
  const qint32 globals = FInitialized ? FInitialStackTop : 0;

  auto finish = [&]() {
    if (nested) {
      savedCall.Restore(*this);
      // A halt during the nested run ends the interrupted routines too: their loops find no
      // next instruction, and the halt stays pending until the top-level execution ends.
      if (FHalted) FNextInstruction = nullptr;
    } else {
      FNextInstruction = nullptr;
      if (!unit.PreventStackInitialization()) {
        const Variant fill = nullSlotsAtEnd ? wsNullValue() : Variant();
        const qint32 from = std::clamp(FInitialized ? FInitialStackTop : globals, 0, qint32(FStackSize));
        for (int i = FStackSize - 1; i >= from; --i)
          if (FProcStack[i].VType() != fill.VType()) FProcStack[i] = fill;
      }
      FCurrentOleObject.Clear();
      FRunning = false;
      DoRunningChanged();
    }
    if (!scripterWasRunning) SetPaused(false);
    unit.SetScripterCurrentUnit(previousUnit);
  };

  qint32 argsTop = -1;
  try {
    // 4. nested executions start above everything the interrupted routine uses: its pushes,
    // the arguments of the host call in progress and that call's output slot.
    if (nested) {
      FStackTop = std::max(FStackTop, FOutputBase + 1);
      FInTryExcept = 0;
      FTempCurrentPropertyName.clear();
    } else {
      DoRunningChanged();
      // Values a failed execution left on the temporary stack are gone.
      DropTempStack(0);
      if (!unit.PreventStackInitialization()) {
        const Variant& null = wsNullValue();
        for (int i = std::clamp(globals, 0, qint32(FStackSize)); i < FStackSize; ++i)
          if (FProcStack[i].VType() != varNull) FProcStack[i] = null;
      }
      if (FInitialized) {
        FStackTop = FInitialStackTop;
        FNextInstruction = FMainBegin;
      } else {
        FStackTop = 0;
        InitializeGlobals(false);
      }
    }
    argsTop = FStackTop;
    // 5. the entry.
    TSimplifiedCode* entry = label.isEmpty() ? FMainBegin : unit.EntryPoint(label);
    if (!label.isEmpty() && !entry) RuntimeError(FormatMessage(wsmsg::SSubroutineNotFound, {label}));
    Variant result = wsNullValue();
    if (entry && !unit.Code().IsEmpty()) {
      if (entry->OpCode != inPrepare) RuntimeError(QLatin1String(wsmsg::SInvalidEntryPoint));
      // 6. the arguments.
      const int n = int(args.size());
      for (int i = 0; i < n; ++i) {
        if (byRef && argStore && (*byRef)[i])
          Push(Variant::MakeRef(&(*argStore)[i]));
        else
          Push(args[i]);
      }
      // 7. run and collect.
      FCurrentInstruction = entry;
      FNextInstruction = nullptr;
      const int count = RunInstructions(n) - entry->vInteger;
      result = CollectResults(FStackTop + entry->vInteger, count);
      Drop(n);
    }
    finish();
    // 9. a normal end of the top-level execution clears a pending halt.
    if (!nested) {
      FHalted = false;
      CollectRecordWrappersAfterRun(&result, argStore);
    }
    return result;
  } catch (...) {
    // The failed routine's arguments leave the stack with it.
    if (argsTop >= 0 && !nested) FStackTop = argsTop;
    finish();
    if (!nested) CollectRecordWrappersAfterRun(nullptr, argStore);
    throw;
  }
}

Variant TwsVirtualMachine::ExecuteFromEntry(TSimplifiedCode* entry, int argCount) {
  CheckNotHalted();
  if (!FScript) return wsNullValue();
  TwsMachineUnit& unit = *FScript;
  TSimplifiedCode* savedNext = FNextInstruction;
  TSimplifiedCode* savedCurrent = FCurrentInstruction;
  FCurrentInstruction = entry;
  FNextInstruction = nullptr;
  if (!entry || unit.Code().IsEmpty()) {
    FCurrentInstruction = savedCurrent;
    FNextInstruction = savedNext;
    return wsNullValue();
  }
  if (entry->OpCode != inPrepare) {
    FNextInstruction = savedNext;
    RuntimeError(QLatin1String(wsmsg::SInvalidEntryPoint));
  }
  ClearLastException();
  const bool scripterWasRunning = unit.ScripterRunning();
  TwsMachineUnit* previousUnit = unit.ScripterCurrentUnit();
  const bool nested = FPrepareInstruction != nullptr;
  const NestedExecution nesting(FNestedExecutions, nested);
  // A nested run gives the interrupted host call back all of its registers; its arguments
  // (pushed by the caller) leave the stack with it.
  FCurrentInstruction = savedCurrent;
  FNextInstruction = savedNext;
  const CallRegisters savedCall(*this);
  const CallerFrameScope callerFrame(this);
  const qint32 argsBase = std::max(FStackTop - argCount, 0);
  FCurrentInstruction = entry;
  FNextInstruction = nullptr;
  FRunning = true;
  unit.SetScripterCurrentUnit(&unit);
  if (nested) {
    FInTryExcept = 0;
    FTempCurrentPropertyName.clear();
  } else {
    DoRunningChanged();
    DropTempStack(0);
  }
  auto finish = [&]() {
    if (nested) {
      savedCall.Restore(*this);
      FStackTop = argsBase;
      if (FHalted) FNextInstruction = nullptr;
    } else {
      FNextInstruction = nullptr;
      FCurrentOleObject.Clear();
      FRunning = false;
      DoRunningChanged();
    }
    unit.SetScripterCurrentUnit(previousUnit);
    if (!scripterWasRunning) SetPaused(false);
  };
  try {
    const int count = RunInstructions(argCount) - entry->vInteger;
    Variant result = CollectResults(FStackTop + entry->vInteger, count);
    Drop(argCount);
    finish();
    if (!nested) {
      FHalted = false;
      CollectRecordWrappersAfterRun(&result, nullptr);
    }
    return result;
  } catch (...) {
    finish();
    if (!nested) CollectRecordWrappersAfterRun(nullptr, nullptr);
    throw;
  }
}
