// The stack virtual machine that runs a unit's instruction list.
//
// The machine owns an operand stack of 3000 Variant slots above the unit's globals and a
// temporary stack of 50; globals take the lowest slots, and every running routine has a frame
// above them (the
// caller's arguments just below the frame base, the routine's locals from the base up, its
// results above its locals). Script routines call each other by nesting the run loop; host
// code is reached through the member instructions, whose handlers read their arguments and
// return their result through the host handler interface below.
//
// Limits: both stacks are bounds-checked and every run loop checks the room left on the
// thread's native stack (native_stack.h), so deep recursion or a bad list ends in the
// run-time error "Stack overflow", never in a crash.
//
// Protected blocks run as nested run loops. A jump that leaves blocks of its routine (a
// `break` or `continue` out of a `try`) carries their number in vByte: the machine leaves
// them innermost first, runs each finally part it leaves at that moment, then lands.
//
// Member instructions (inCallProc, inCallClassProc, inCastClass, inWithObject) and the
// late-bound handlers are the work of the member-access layer (member_access.h); the machine
// hands it the instruction and exposes its registers as public fields named as in the design.
#pragma once

#include "engine/values/object_ref.h"
#include "engine/vm/halt_request.h"
#include "engine/vm/instruction.h"
#include "engine/vm/machine_proc.h"
#include "engine/vm/machine_unit.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <cstdint>
#include <span>

class TValue;
class TwsClass;
class TwsScriptBreakPoints;

// ---- debugging ----
// What the debugger keeps per machine (its watch list); owned by the machine.
class TwsDebugWatchList {
public:
  virtual ~TwsDebugWatchList() = default;
};
class TwsMemberAccess;
class TwsRecordWrappers;

// A machine notification: (code, data) pair, assigned only when both are set.
struct TwsMachineNotify {
  using Fn = void (*)(void* data, TwsVirtualMachine* sender);
  Fn Code = nullptr;
  void* Data = nullptr;
  bool Assigned() const { return Code != nullptr && Data != nullptr; }
  void operator()(TwsVirtualMachine* sender) const { Code(Data, sender); }
};

// One caller of the code that runs on this thread: the machine whose routine made a call (a
// routine call, or a host call that started an execution of a routine), the instruction of that
// call and the entry (inPrepare) of the routine it belongs to. The debugger lists them below
// the paused position as the call stack.
struct TwsCallerFrame {
  TwsVirtualMachine* Machine = nullptr;
  const TSimplifiedCode* CallInstruction = nullptr;
  const TSimplifiedCode* Routine = nullptr;
  const TwsCallerFrame* Caller = nullptr;  // the next one out; null for the outermost
};

// The exception an except part handles, and the one its enclosing part handles.
struct TwsHandledException {
  QString Message;
  QString ClassName;
  qint32 HelpContext = 0;
  qint32 Line = 0;
  qint32 Col = 0;
  const TwsHandledException* Outer = nullptr;
};

class TwsVirtualMachine {
public:
  // Slots for frames and operands above the globals; the stack holds the unit's globals on top
  // of these, so a unit's number of globals does not take room from its routines.
  static constexpr int kStackSize = 3000;
  // The most globals a unit (compiled or loaded) may have.
  static constexpr int kMaxGlobals = 1 << 20;
  static constexpr int kTempStackSize = 50;
  // The inlined fast paths of the run loop (integer arithmetic and comparisons, a comparison
  // fused with the conditional jump after it) give exactly what the full instructions give;
  // switched off, every instruction runs its full form. Process-wide; for the test that
  // compares both.
  static void SetFastPaths(bool on);
  static bool FastPaths();
  // The innermost caller of the code running on this thread (null outside any call); each
  // frame lives as long as its call.
  static const TwsCallerFrame* CallerFrames();
  // The machine whose code runs innermost on this thread (null outside any execution).
  static TwsVirtualMachine* InnermostMachine();

  explicit TwsVirtualMachine(TwsVirtualMachines& collection);
  virtual ~TwsVirtualMachine();
  TwsVirtualMachine(const TwsVirtualMachine&) = delete;
  TwsVirtualMachine& operator=(const TwsVirtualMachine&) = delete;

  // ---- extension points ----
  virtual void ShowMessage(const QString& text) = 0;
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
  // The pause wait: returns when the machine is resumed, stepped or halted.
  virtual void WaitWhilePaused() = 0;
  virtual void DoRunningChanged();
  // Binds the unit's list to this machine (once per compile or load).
  virtual void SolveAbsoluteAddressing();
  // The main block with `input` as its arguments (Null: none; an array: its elements).
  virtual Variant Execute(const Variant& input);
  virtual Variant Execute();

  // ---- state ----
  // Back to the state after creation: not running, stack slots Null.
  void Clear();
  // Ends every active loop after its current instruction; refuses new executions until the
  // running one has ended. From another thread, use wsRequestHalt (halt_request.h), which every
  // running machine answers with this.
  void Halt();
  // EwsScripterFatal while a halt is pending.
  void CheckNotHalted() const;
  bool DoDebugHook();
  void DoSingleDebugHook();

  // ---- execution ----
  // Runs routine `label` (the main block for an empty name). Results: Null for none, the value
  // for one, a Variant array 0..n-1 for several.
  Variant ExecuteSubroutine(const QString& label, const Variant& input);
  Variant ExecuteSubroutine(const QString& label);
  // As ExecuteSubroutine; arguments at variable-parameter positions of the routine are passed
  // as references to the list's elements, so the routine's writes reach `args`.
  Variant ExecuteRoutineWithArgs(const QString& name, QList<Variant>& args);
  // Arguments from a constant-argument list (VarRecToVar); afterwards every entry passed as a
  // Variant receives the final value of its argument, so a variable parameter's new value
  // reaches the caller.
  Variant ExecuteSubroutine(const QString& label, std::span<TVarRec> input);
  // Runs the global initialisation code once per compile.
  void InitializeGlobals(bool fireBeforeExecute);
  // Runs the routine that starts at `entry` with `argCount` arguments already pushed.
  Variant ExecuteFromEntry(TSimplifiedCode* entry, int argCount);
  // The run loop of one routine (FCurrentInstruction is its inPrepare); the number of values
  // the routine left above its frame base.
  int RunInstructions(int argCount);
  // Executes the effect of one record (the opcode's handler), without hooks.
  void ExecuteInstruction(TSimplifiedCode* instruction);
  // Hands `msg` to the unit's run-time error handling (EwsScripterRuntime with the position of
  // the current instruction); never returns.
  [[noreturn]] void RuntimeError(const QString& msg);
  // The wrapping of a foreign exception raised inside an instruction (false: let it travel on).
  bool HandleMachineException(const Exception& e);

  // ---- host handler interface ----
  int InputArgCount() const;
  Variant GetInputArg(int index) const;
  Variant GetInputArgAsVariant(int index) const { return GetInputArg(index); }
  QString GetInputArgAsString(int index) const;
  QString GetInputArgAsWideString(int index) const;
  qint32 GetInputArgAsInteger(int index) const;
  qint64 GetInputArgAsInt64(int index) const;
  quint64 GetInputArgAsUInt64(int index) const;
  bool GetInputArgAsBoolean(int index) const;
  double GetInputArgAsFloat(int index) const;
  double GetInputArgAsDateTime(int index) const;
  quint8 GetInputArgAsChar(int index) const;
  QChar GetInputArgAsWideChar(int index) const;
  void* GetInputArgAsObject(int index) const;
  // The host class of the registry class the argument holds (as inPushClass pushes it);
  // a run-time error when it holds none.
  const TwsHostClass* GetInputArgAsClass(int index) const;
  Variant GetArrayIndex(int dim) const;
  qint32 GetArrayIndexAsInteger(int dim) const;
  QString GetArrayIndexAsString(int dim) const;
  void ReturnOutputArg(const Variant& value);
  void ReturnOutputArgAsVariant(const Variant& value) { ReturnOutputArg(value); }
  // Writes into the variable argument `index` refers to; a run-time error when it was passed by
  // value.
  void SetInputArg(int index, const Variant& value);
  void SetInputArgIfByRef(int index, const Variant& value);
  void* CurrentObject() const { return FCurrentObject; }
  // FCurrentClass when set, else the registry class named like the current object's class.
  TwsClass* CurrentClass() const;
  // Sets the class a host call works on (as a class call sets it) and returns the one before,
  // for a host that runs a constructor of a script class from its own handler.
  TwsClass* ExchangeCurrentClass(TwsClass* cls) {
    TwsClass* previous = FCurrentClass;
    FCurrentClass = cls;
    return previous;
  }
  QString CurrentMethodName() const;
  QString CurrentPropertyName() const;

  // ---- reflection values (the host's run-time typed values) ----
  // Returns `value` converted by ReflectionValueToVar.
  void ReturnOutputArgValue(const TValue& value);
  // Writes `value` into the variable argument `index` refers to (SetInputArg): an object as
  // its object value, a Boolean as Boolean, an integer or character that fits 32 bits as a
  // 32-bit integer, any other ordinal as a 64-bit integer, a record as a new record wrapper,
  // anything else by the value's own conversion to a Variant.
  void SetInputArgValue(int index, const TValue& value);
  // The script value of a reflection value, by its type (first match): a record gives a new
  // record wrapper holding a copy of it (owned by this machine, see record_wrapper.h), an
  // object its object value, the Boolean type a Boolean, any other ordinal (integers,
  // characters, enumerations, 64-bit integers) its ordinal as a 64-bit integer, a set its
  // bits as a 32-bit integer, anything else the value's own conversion to a Variant.
  Variant ReflectionValueToVar(const TValue& value);
  // The record wrappers this machine owns (made on first use).
  TwsRecordWrappers& RecordWrappers();
  // Number of record wrappers this machine owns.
  int RecordWrapperCount() const;

  // ---- properties ----
  TwsMachineUnit* Script() const { return FScript; }
  const QString& LastExceptionMessage() const { return FLastExceptionMessage; }
  qint32 LastExceptionLine() const { return FLastExceptionLine; }
  qint32 LastExceptionCol() const { return FLastExceptionCol; }
  qint32 LastExceptionHelpContext() const { return FLastExceptionHelpContext; }
  const QString& LastExceptionClassName() const { return FLastExceptionClassName; }
  // The exception the innermost running except part of this machine handles (its fields as
  // the part started, whatever runs in it later); null when no except part runs. Scripts
  // asking for the exception they handle read this; the last-exception fields above stay
  // after the part ends, for the host.
  const TwsHandledException* HandledException() const { return FHandledException; }
  bool Halted() const { return FHalted; }
  bool Running() const { return FRunning; }
  // true executes the main block, false halts.
  void SetRunning(bool value);
  bool Paused() const { return FPaused; }
  void SetPaused(bool value);
  bool CallExecHookEvent() const { return FCallExecHookEvent; }
  void SetCallExecHookEvent(bool value) { FCallExecHookEvent = value; }
  TSimplifiedCode* CurrentInstruction() const { return FCurrentInstruction; }
  TSimplifiedCode* NextInstruction() const { return FNextInstruction; }
  void SetNextInstruction(TSimplifiedCode* value) { FNextInstruction = value; }
  TSimplifiedCode* PrepareInstruction() const { return FPrepareInstruction; }
  TwsMachineNotify OnExecHook;
  TwsMachineNotify OnPauseChanged;
  TwsMachineNotify OnRunningChanged;

  // ---- stack access for the member-access layer, the debugger and tests ----
  // Slots of the operand stack: kStackSize and the globals of the unit last initialised.
  qint32 StackSize() const { return FStackSize; }
  // Slot `index` of the operand stack; a run-time error "Stack overflow" outside it.
  Variant& Slot(int index) {
    if (Q_UNLIKELY(unsigned(index) >= unsigned(FStackSize))) StackOverflow();
    return FProcStack[index];
  }
  const Variant& SlotValue(int index) const;  // through a by-reference value
  void Push(const Variant& value) {
    if (Q_UNLIKELY(FStackTop < 0 || FStackTop >= FStackSize)) StackOverflow();
    FProcStack[FStackTop++] = value;
  }
  void Push(Variant&& value) {
    if (Q_UNLIKELY(FStackTop < 0 || FStackTop >= FStackSize)) StackOverflow();
    FProcStack[FStackTop++] = std::move(value);
  }
  // Lowers the top by `count` (a run-time error below slot 0).
  void Drop(int count) {
    if (Q_UNLIKELY(count < 0 || count > FStackTop)) StackOverflow();
    FStackTop -= count;
  }
  [[noreturn]] void StackOverflow() const;
  // Lowers the temporary stack to `top` (values above it are released); nothing when it is
  // not above `top`. Failures leave saved values behind: protected blocks and executions
  // give the stack back to the height they started at.
  void DropTempStack(qint32 top);
  // The last-exception fields from `e` (row and column only while both are 0).
  void RecordException(const Exception& e);
  void RecoverFromBlockFailure(qint32 savedTop, qint32 savedTempTop);
  void RunHandlerBlock(TSimplifiedCode* start, TSimplifiedCode* end, TSimplifiedCode* previousStop);
  void ClearLastException();
  // Grows the stack to kStackSize slots above `globals` globals; only while nothing runs on
  // the machine (by-reference values may point into the stack).
  void ReserveGlobals(qint32 globals);

  // ---- registers (public for the member-access layer and the debugger) ----
  TwsMachineUnit* FScript;
  void* FScripter = nullptr;  // the unit's scripter; none yet for units without one
  void* FCurrentObject = nullptr;
  TwsClass* FCurrentClass = nullptr;
  Variant FCurrentOleObject;
  // FStackSize slots; grown (never while the machine runs) to hold a unit's globals.
  std::unique_ptr<Variant[]> FProcStackStore = std::make_unique<Variant[]>(kStackSize);
  Variant* FProcStack = FProcStackStore.get();
  qint32 FStackSize = kStackSize;
  qint32 FStackTop = 0;
  qint32 FStackBase = 0;
  qint32 FInputBase = 0;
  qint32 FOutputBase = 0;
  qint32 FInputOffset = 0;
  qint32 FOutputOffset = 0;
  qint32 FCurrentInputArgBase = 0;
  qint32 FCurrentArrayIndexBase = 0;
  qint32 FCurrentOutputArgIndex = 0;
  TSimplifiedCode* FNextInstruction = nullptr;
  TSimplifiedCode* FCurrentInstruction = nullptr;
  QString FLastExceptionMessage;
  qint32 FLastExceptionLine = 0;
  qint32 FLastExceptionCol = 0;
  qint32 FLastExceptionHelpContext = 0;
  QString FLastExceptionClassName;
  TSimplifiedCode* FPrepareInstruction = nullptr;
  bool FHalted = false;
  bool FRunning = false;
  bool FPaused = false;
  bool FCallExecHookEvent = false;
  TComputeProc FComputeProcs[kInstructionCount];
  TSimplifiedCode* FMainBegin = nullptr;
  qint32 FInitialStackTop = 0;
  TSimplifiedCode* FStopInstruction = nullptr;
  bool FInitialized = false;
  qint32 FInTryExcept = 0;
  bool FFastSolving = true;
  bool FAutoPause = false;
  qint32 FAutoPauseCurLine = 0;
  Variant FTempStack[kTempStackSize];
  qint32 FTempStackTop = 0;
  qint32 FDebugStackLevel = 0;
  qint32 FMaxPauseStackLevel = 0;
  QString FTempCurrentPropertyName;
  // Nesting of run loops of any kind.
  qint32 FRunDepth = 0;
  // Lowest native stack address a run loop may start at (wsNativeStackLimit of the thread the
  // outermost loop runs on).
  std::uintptr_t FNativeStackLimit = 0;

  // ---- protected blocks of the running routine ----
  // What the innermost run loop of the routine runs.
  enum TBlockKind : quint8 { bkRoutine, bkFinallyBody, bkExceptBody, bkHandler, bkLeavingFinally };
  // Protected blocks (try statements) open in the running routine, and the kind of the
  // innermost loop; a routine call starts both again.
  qint32 FBlockDepth = 0;
  TBlockKind FBlockKind = bkRoutine;
  // A jump leaving protected blocks: how many are still to be left, and where it lands.
  qint32 FLeaveBlocks = 0;
  TSimplifiedCode* FLeaveTarget = nullptr;

  // ---- last caught exception ----
  // Set when a try..except handler has dealt with the exception whose position the
  // last-exception fields hold: the next exception recorded takes its own position (while an
  // exception travels through several blocks, the first position recorded is kept).
  bool FLastExceptionPositionDone = false;
  // The exceptions the running except parts handle, innermost first.
  const TwsHandledException* FHandledException = nullptr;

  // 1-based row of an instruction, as stepping compares lines; 0 for none.
  qint32 DebugExecutionLine(const TSimplifiedCode* instruction) const;

  // ---- debugging ----
  // The instruction breakpoints patched into this machine's unit.
  TwsScriptBreakPoints& BreakPoints() { return *FBreakPoints; }
  // The watch list evaluated in this machine (made by the debugger on first use).
  TwsDebugWatchList* DebugWatchList() const { return FDebugWatchList.get(); }
  void SetDebugWatchList(std::unique_ptr<TwsDebugWatchList> list);
  // The first instruction of the unit's list on `row` (1-based); null when none.
  TSimplifiedCode* InstructionByLine(qint32 row) const;
  // The entry (inPrepare) of routine `label`, ignoring case; the run-time error "Subroutine
  // '%s' does not exist in script" when there is none.
  TSimplifiedCode* EntryPoint(const QString& label);
  // Row of the next instruction; -1 when there is none.
  qint32 DebugExecutionLine() const;
  // Stepping while paused (each does nothing when not paused, then fires the single debug
  // hook): one instruction entering calls, one instruction running calls to their end, to the
  // next row entering calls, to the next row at this depth or shallower, to the row after the
  // current routine has returned.
  void DebugTraceInto();
  void DebugStepOver();
  void DebugTraceIntoLine();
  void DebugStepOverLine();
  void DebugRunUntilReturn();
  // A one-shot stop at an instruction or a row, then resume (or start the unit's run).
  void DebugRunToPoint(TSimplifiedCode* instruction);
  void DebugRunToLine(qint32 row);
  // Removes the breakpoint at the instruction or inserts a normal one; true only when one was
  // removed.
  bool DebugToggleBreakPoint(TSimplifiedCode* instruction);
  // Toggles at InstructionByLine(row) and returns that instruction (null: nothing happens).
  TSimplifiedCode* DebugToggleBreakLine(qint32 row);
  qint32 DebugStackLevel() const { return FDebugStackLevel; }
  // Nesting of pause waits.
  qint32 FHooking = 0;
  // A watch's debug unit is running on this machine: breakpoints, pauses and hooks are off.
  qint32 FDebugScriptRuns = 0;

protected:
  // The pause wait shared by machine classes: the single debug hook once, then the debug
  // hook over and over until the machine is resumed, stepped past the end of its loop or
  // halted. When there is no debug hook, `idle` runs in its place; `idle` returning false
  // means nothing can resume the machine, and the wait resumes it itself. Exceptions from the
  // hooks end the wait and travel on through the run loop.
  void RunPauseWait(const std::function<bool()>& idle);

private:
  std::unique_ptr<TwsScriptBreakPoints> FBreakPoints;
  std::unique_ptr<TwsDebugWatchList> FDebugWatchList;

public:

private:
  friend class TwsMemberAccess;
  struct RunLoopGuard;
  struct BlockGuard;

  // Runs records from FCurrentInstruction until the current one is null or one of the stops.
  void RunLoop(TSimplifiedCode* stop1, TSimplifiedCode* stop2);
  template <bool kStops>
  void RunLoopFast(TSimplifiedCode* stop1, TSimplifiedCode* stop2);
  void RunLoopFull(TSimplifiedCode* stop1, TSimplifiedCode* stop2);
  // A comparison of two integers whose outcome is `result`: a conditional jump right after it
  // is taken at once (true), else the Boolean is pushed (false).
  [[gnu::always_inline]] inline void CompareResult(Variant* stack, TSimplifiedCode& in, bool result);
  void StepFull(TSimplifiedCode& in);
  // A conditional jump is taken: on at `target`, or the halt request is answered.
  void TakeJump(TSimplifiedCode* target) {
    FNextInstruction = target;
    if (Q_UNLIKELY(wsHaltRequested())) Halt();
  }
  void AfterInstruction();
  void EnterRunLoop();
  // Result of an execution: the `count` values from slot `first`.
  Variant CollectResults(int first, int count) const;
  Variant RunEntry(const QString& label, const QList<Variant>& args, const QList<bool>* byRef,
                   QList<Variant>* argStore, bool nullSlotsAtEnd);
  void BindInstruction(TSimplifiedCode& record, const class TwsBindContext& ctx);

  // Instruction bodies that are not on the fast path.
  void DoPushClass(TSimplifiedCode& in);
  void DoTryFinally(TSimplifiedCode& in);
  void DoTryExcept(TSimplifiedCode& in);
  // inJump with blocks to leave: ends the innermost block's loop at its stop.
  void StartLeavingJump(TSimplifiedCode& in);
  // One protected block has been left by the jump in progress: on to the next or land.
  void ContinueLeavingJump();
  // The debugger stops nowhere between a leaving jump and where it actually goes on.
  bool InLeavingTransition() const;
  void DoCall(TSimplifiedCode& in);
  void DoMemberAccess(TSimplifiedCode& in);
  void DoOperIs();
  Variant ReadIndexed(const Variant& value, int first, int count);
  void WriteIndexed(Variant& target, int first, int count, const Variant& value);
  // Indexing an object value through its class's default property (false: no such property).
  bool ReadDefaultProperty(const Variant& value, int first, Variant& result);
  bool WriteDefaultProperty(const Variant& target, int first, int count);
  void PrepareConstant(TSimplifiedCode& in);
  void DoCastClass(TSimplifiedCode& in);
  void DoWithObject(TSimplifiedCode& in);
  Variant& LocalSlot(qint32 local) { return Slot(FStackBase + local); }
  // Slot, LocalSlot and Push on the stack base `stack` (FProcStack) the run loop keeps at hand.
  Variant& SlotIn(Variant* stack, int index) {
    if (Q_UNLIKELY(unsigned(index) >= unsigned(FStackSize))) StackOverflow();
    return stack[index];
  }
  Variant& LocalSlotIn(Variant* stack, qint32 local) { return SlotIn(stack, FStackBase + local); }
  void PushIn(Variant* stack, const Variant& value) {
    if (Q_UNLIKELY(FStackTop < 0 || FStackTop >= FStackSize)) StackOverflow();
    stack[FStackTop++] = value;
  }
  // `s := s + t`: appends to the text in place when the next store gives the variable back.
  bool AppendInPlace(Variant& a, const Variant& b);
  const Variant& Pop() {
    if (Q_UNLIKELY(FStackTop <= 0)) StackOverflow();
    return FProcStack[--FStackTop];
  }
  const Variant& Top() const;
  static void ComputeThunk(void* machine);

  // Record wrappers: a collection after a top-level execution (the stacks, `result` and the
  // execution's variable arguments keep theirs) and, during a run, after a member call once
  // enough wrappers piled up and no host call of this machine is in progress.
  void CollectRecordWrappersAfterRun(const Variant* result, const QList<Variant>* args) noexcept;
  void CollectRecordWrappersDuringRun() noexcept;
  // Takes the collection's marks from the stacks.
  void MarkRecordWrapperRoots(bool followLiveReferences);
  static constexpr int kMinRecordWrapperCollection = 1024;
  std::unique_ptr<TwsRecordWrappers> FRecordWrappers;
  int FCollectRecordWrappersAt = kMinRecordWrapperCollection;
  // Executions started while another of this machine is in progress (host code is running).
  int FNestedExecutions = 0;
};
