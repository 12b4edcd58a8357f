// The debugger half of the engine runtime: breakpoints in stored lines, pauses announced once,
// watches, stepping, and the hold after a run-time exception.
#include "engine/compiler/script_breaks.h"
#include "engine/compiler/script_info.h"
#include "engine/debug/debug_watches.h"
#include "engine/values/conversions.h"
#include "engine/values/host_objects.h"
#include "engine/values/object_ref.h"
#include "engine/vm/instruction.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "runtime/core/blocking_wait.h"
#include "runtime/core/engine_script_runtime.h"
#include "runtime/core/lifecycle_form.h"
#include "runtime/core/ui_language.h"

#include <QCoreApplication>
#include <QSet>
#include <utility>

namespace {


// Keeps the scripter's current unit across a block.
struct CurrentScriptKeeper {
  TwsCustomScripter* s;
  TwsScript* previous;
  explicit CurrentScriptKeeper(TwsCustomScripter* scripter) : s(scripter), previous(scripter->CurrentScript()) {}
  // Runs on an exception too, so a failing block cannot leave another unit current.
  ~CurrentScriptKeeper() { s->SetCurrentScript(previous); }
};

// Drops everything from the position marker on; a message without the marker is only trimmed.
QString WithoutPosition(const QString& message) {
  QString m = message;
  const qsizetype at = m.indexOf(QStringLiteral("Source position:"));
  if (at >= 0) m.truncate(at);
  return m.trimmed();
}

} // namespace

// ---- pure helpers ----

QString TQvEngineScriptRuntime::CompactErrorText(const QString& message) {
  // Cuts the stack dump, then makes one line of the rest. The CR LF pair is replaced before the
  // single characters so that it gives one blank, and double blanks are replaced until none is
  // left: "a\r\n  b" becomes "a b".
  QString t = message.trimmed();
  const qsizetype at = t.indexOf(QStringLiteral("Stack content is:"));
  if (at >= 0) t = t.left(at).trimmed();
  t.replace(QLatin1String("\r\n"), QLatin1String(" "));
  t.replace(u'\n', u' ');
  t.replace(u'\r', u' ');
  while (t.contains(QLatin1String("  "))) t.replace(QLatin1String("  "), QLatin1String(" "));
  return t.trimmed();
}

void TQvEngineScriptRuntime::ParseErrorLocation(const QString& message, QString& unit, int& line) {
  unit.clear();
  line = 0;
  const QString lib = QStringLiteral("File library ");
  const qsizetype at = message.indexOf(lib);
  if (at >= 0) {
    const qsizetype colon = message.indexOf(u':', at + lib.size());
    if (colon >= 0) unit = message.mid(at + lib.size(), colon - at - lib.size()).trimmed();
  }
  const QString pos = QStringLiteral("Source position:");
  const qsizetype p = message.indexOf(pos);
  if (p >= 0) {
    QString rest = message.mid(p + pos.size());
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) rest.truncate(comma);
    bool ok = false;
    const int v = rest.trimmed().toInt(&ok);
    line = ok ? v : 0;
  }
}

QString TQvEngineScriptRuntime::FormatWatchValue(const Variant& value) {
  try {
    if (VarIsNull(value) || VarIsEmpty(value)) return QStringLiteral("(empty)");
    // Strings are handled before the general case, so an empty string shows as two quotes and not
    // as "(empty)". Inner quotes are doubled: it's becomes 'it''s'.
    if (VarIsStr(value)) {
      QString s = VarToScriptStr(value);
      s.replace(u'\'', QLatin1String("''"));
      return u'\'' + s + u'\'';
    }
    if (VarIsOrdinal(value)) {
      // An object reference arrives as an ordinal. It is shown by its class name only if the live
      // objects know it; any other number goes on to the plain text below.
      void* obj = nullptr;
      if (TryVarToObject(value, obj) && obj) {
        if (const TwsHostClass* cls = TwsLiveObjects::ClassOf(obj)) return u'(' + cls->ClassName() + u')';
      }
    }
    const QString text = VarToScriptStr(value);
    return text.isEmpty() ? QStringLiteral("(empty)") : text;
  } catch (...) {
    // A value whose conversion throws must not break the whole watch list.
    return QStringLiteral("?");
  }
}

// ---- engine callbacks ----

void TQvEngineScriptRuntime::OnBreakpointStopThunk(void* data, TwsCustomScripter*) {
  static_cast<TQvEngineScriptRuntime*>(data)->HandleBreakpointStop();
}
void TQvEngineScriptRuntime::OnDebugHookThunk(void* data, TwsCustomScripter*) {
  // data is the runtime that SetDebugEnabled stored together with the hook.
  static_cast<TQvEngineScriptRuntime*>(data)->HandleDebugHook();
}
void TQvEngineScriptRuntime::OnPauseChangedThunk(void* data, TwsVirtualMachine*) {
  static_cast<TQvEngineScriptRuntime*>(data)->HandlePauseChanged();
}

void TQvEngineScriptRuntime::HandleBreakpointStop() {
  // The latch means that the current pause was already announced. It keeps this stop and the pause
  // change that follows from reporting the same pause twice.
  if (!FDebugEnabled || FPauseLatched || FEvaluating) return;
  FPauseLatched = true;
  NotifyPaused(true);
}

void TQvEngineScriptRuntime::HandlePauseChanged() {
  if (!FDebugEnabled || !FScripter || FEvaluating) return;
  // The machine waiting in the pause may be another unit's (a step into its routine): the
  // pause is reported there, and the steps go on from there.
  bool paused = FScripter->Paused();
  bool noRow = false;
  // Not waiting yet (a breakpoint announces its pause before the wait): the machine that runs
  // innermost is the one that stopped.
  TwsVirtualMachine* waiting = TQvScripterMachine::WaitingMachine();
  if (!waiting) waiting = TwsVirtualMachine::InnermostMachine();
  if (waiting) {
    auto* script = dynamic_cast<TwsScript*>(waiting->Script());
    // Code of another scripter may be waiting or innermost too; its unit must not become current
    // here. The switch is not undone, since GetDebugState reads the position from the current
    // unit.
    if (script && script->Scripter() == FScripter.get() && script != FScripter->CurrentScript())
      FScripter->SetCurrentScript(script);
    paused = waiting->Paused();
    // Between a routine's end and the caller's next instruction there is no row to show:
    // the step goes on into the caller, and the pause is announced there.
    noRow = waiting->DebugExecutionLine() < 1;
  }
  // Leaves the latch open, so the next change that does have a row is announced.
  if (paused && noRow && !FPauseLatched) return;
  if (paused) {
    if (!FPauseLatched) {
      FPauseLatched = true;
      NotifyPaused(true);
    }
  } else {
    // The script runs again, so its next stop counts as a new pause.
    FPauseLatched = false;
  }
}

void TQvEngineScriptRuntime::HandleDebugHook() {
  // A watch runs script code: a breakpoint it reaches does not stop it.
  if (FEvaluating) {
    // Drops the pause at once, so the watch's code runs on without pumping messages.
    if (FScripter) FScripter->SetPaused(false);
    return;
  }
  if (FDebugEnabled) HandlePauseChanged();
  // The old value is kept because the turn below may run code that enters this hook again; the
  // inner call must not end the outer pause.
  const bool wasInPause = FInPause;
  FInPause = true;
  {
    // Each call of the hook makes one turn, with user input to script forms blocked for its
    // length.
    TQvBlockingWaitScope scope;
    QvBlockingWaitTurn();
  }
  FInPause = wasInPause;
}

void TQvEngineScriptRuntime::NotifyPaused(bool withLogLine) {
  // Building the state evaluates watches and the handler may do anything, so a notice raised
  // meanwhile is dropped. Without a handler nothing is logged either. The guard resets the flag
  // even when the handler throws.
  if (FNotifyingPause || !FOnDebugPaused) return;
  FNotifyingPause = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{FNotifyingPause};
  TQvDebugState state = GetDebugState();
  if (state.Line < 0) state.Line = 0;
  // A breakpoint announces its pause before the machine waits, so the state read above may still
  // say it is not paused.
  state.Paused = true;
  if (withLogLine) {
    if (!state.UnitName.isEmpty() || state.Line > 0)
      EmitLog(Qv::PickUiText(QStringLiteral("[Debug] Paused at %1:%2|[Debug] Duraklatıldı %1:%2")).arg(state.UnitName).arg(state.Line));
    else
      EmitLog(Qv::PickUiText(QStringLiteral("[Debug] Paused|[Debug] Duraklatıldı")));
  }
  FOnDebugPaused(state);
}

void TQvEngineScriptRuntime::PauseOnException(const QString& message) {
  FExceptionText = CompactErrorText(message);
  ParseErrorLocation(message, FExceptionUnit, FExceptionLine);
  // The exception fields are filled and the latch is set before the notice, because GetDebugState
  // takes the text, and if need be the unit and line, from them.
  FExceptionPaused = true;
  FPauseLatched = true;
  if (FScripter) FScripter->SetPaused(true);
  if (!FExceptionText.isEmpty())
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error: |[Runtime] HATA: ")) + FExceptionText);
  else
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error: script exception|[Runtime] HATA: script exception")));
  NotifyPaused(true);
  TQvBlockingWaitScope scope;
  // Blocks here until the exception pause is cleared, debugging is switched off, the scripter is
  // gone or a stop is requested. All four are tested again after each turn, since a turn can run
  // code that changes them.
  while (FExceptionPaused && FDebugEnabled && FScripter && !QvStopRequested()) {
    // No application (a program without a user interface) or one that ends: the hold ends.
    if (!QCoreApplication::instance() || Application()->Terminated()) break;
    QvBlockingWaitTurn();
  }
}

void TQvEngineScriptRuntime::ClearExceptionState() {
  // Clearing this flag is also what releases the loop in PauseOnException.
  FExceptionPaused = false;
  FExceptionText.clear();
  FExceptionUnit.clear();
  FExceptionLine = 0;
}

// ---- the interface ----

void TQvEngineScriptRuntime::SetDebugEnabled(bool enabled) {
  // The flag is kept even when there is no scripter yet. Switching off clears the exception state
  // too, which ends a hold in progress.
  FDebugEnabled = enabled;
  FPauseLatched = false;
  if (!enabled) ClearExceptionState();
  if (!FScripter) return;
  if (enabled) {
    FScripter->OnDebugHook = {&OnDebugHookThunk, this};
    AttachPauseHandlers();
  } else {
    // The pause handlers stay attached; with debugging off, HandlePauseChanged returns at once.
    FScripter->OnDebugHook = {};
  }
  // Done in both directions, so switching debugging off during a pause lets the script run on.
  FScripter->SetPaused(false);
}

// Needs a scripter. Sets the handler on the scripter and on each machine that exists at this
// moment.
void TQvEngineScriptRuntime::AttachPauseHandlers() {
  FScripter->SetOnPauseChanged({&OnPauseChangedThunk, this});
  TwsScripts& scripts = FScripter->Scripts();
  for (int i = 0; i < scripts.Count(); ++i) {
    TwsVirtualMachines& machines = scripts.GetItem(i)->Machines();
    for (int m = 0; m < machines.Count(); ++m) machines.Items(m)->OnPauseChanged = {&OnPauseChangedThunk, this};
  }
}

// Needs a scripter; SetBreakpoints checks for one first.
void TQvEngineScriptRuntime::ClearAllBreakpoints() {
  TwsScripts& scripts = FScripter->Scripts();
  for (int i = 0; i < scripts.Count(); ++i) scripts.GetItem(i)->Breaks().Clear();
}

void TQvEngineScriptRuntime::PrepareDebugInfo() {
  if (!FScripter) return;
  CurrentScriptKeeper keep(FScripter.get());
  TwsScripts& scripts = FScripter->Scripts();
  for (int i = 0; i < scripts.Count(); ++i) {
    TwsScript* s = scripts.GetItem(i);
    // Units without a name or not compiled yet have nothing to prepare.
    if (s->UnitName().trimmed().isEmpty() || !s->Compiled()) continue;
    try {
      // The addressing call takes no unit and works on the current one. An exception is swallowed
      // per unit, so one bad unit does not keep the others from getting their debug info.
      FScripter->SetCurrentScript(s);
      FScripter->SolveAbsoluteAddressing();
      if (!s->ExpandedDebugInfo()) s->ExpandDebugInfo(false);
    } catch (...) {
    }
  }
}

int TQvEngineScriptRuntime::NearestCodeLine(TwsScript* script, int line) const {
  if (!script || !script->VirtualMachine() || line <= 0) return 0;
  const TQvLineMap map = LineMapOf(script->UnitName());
  TwsVirtualMachine* m = script->VirtualMachine();
  // The engine's text holds inserted lines that the stored text lacks, so they are taken off to
  // get the last stored line.
  const int count = script->SourceCode().size() - map.InsertedCount();
  auto has = [&](int stored) { return stored >= 1 && stored <= count && m->InstructionByLine(map.ToEngine(stored)); };
  if (has(line)) return line;
  for (int d = 1; d <= 20; ++d) {
    if (has(line + d)) return line + d;
    if (d < line && has(line - d)) return line - d;
  }
  return 0;
}

// Replaces the whole set: old breaks and waiting ones go first. The debug info has to be ready
// before the new ones are applied, because NearestCodeLine looks up instructions by line.
void TQvEngineScriptRuntime::SetBreakpoints(const QVector<TQvBreakpoint>& items) {
  if (!FScripter) return;
  FPendingBreakpoints.clear();
  ClearAllBreakpoints();
  PrepareDebugInfo();
  FPendingBreakpoints = ApplyBreakpoints(items);
}

void TQvEngineScriptRuntime::ApplyWaitingBreakpoints() {
  if (!FScripter || FPendingBreakpoints.isEmpty()) return;
  PrepareDebugInfo();
  // The list is emptied before the call and then takes what still has to wait. Breakpoints already
  // set in other units stay, unlike in SetBreakpoints.
  const QVector<TQvBreakpoint> waiting = std::exchange(FPendingBreakpoints, {});
  FPendingBreakpoints = ApplyBreakpoints(waiting);
}

// Returns the breakpoints of units that are not compiled yet, for the caller to keep. One that
// cannot be set is logged and skipped, so the rest are still applied.
QVector<TQvBreakpoint> TQvEngineScriptRuntime::ApplyBreakpoints(const QVector<TQvBreakpoint>& items) {
  CurrentScriptKeeper keep(FScripter.get());
  QVector<TQvBreakpoint> waiting;
  for (const TQvBreakpoint& b : items) {
    // An entry without a unit or with a line below 1 is dropped without a log line.
    if (b.UnitName.trimmed().isEmpty() || b.Line <= 0) continue;
    TwsScript* script = FindScript(b.UnitName);
    if (!script) {
      EmitLog(Qv::PickUiText(QStringLiteral("[Debug] Breakpoint unit not found: %1:%2|[Debug] Kesme unit bulunamadı: %1:%2"))
                  .arg(b.UnitName)
                  .arg(b.Line));
      continue;
    }
    // A unit that is not compiled yet takes its breakpoints when it compiles.
    if (!script->Compiled()) {
      waiting << b;
      continue;
    }
    FScripter->SetCurrentScript(script);
    const int line = NearestCodeLine(script, b.Line);
    if (line == 0) {
      EmitLog(Qv::PickUiText(QStringLiteral("[Debug] No executable code at %1:%2|[Debug] Çalıştırılabilir kod yok: %1:%2"))
                  .arg(b.UnitName)
                  .arg(b.Line));
      continue;
    }
    try {
      // NearestCodeLine answers in stored lines, while the break list holds lines of the engine's
      // text.
      script->Breaks().Add()->SetLine(LineMapOf(script->UnitName()).ToEngine(line));
      if (line != b.Line)
        EmitLog(Qv::PickUiText(QStringLiteral("[Debug] Breakpoint moved %1:%2 -> %3|[Debug] Kesme taşındı %1:%2 -> %3"))
                    .arg(b.UnitName)
                    .arg(b.Line)
                    .arg(line));
    } catch (...) {
      EmitLog(Qv::PickUiText(QStringLiteral("[Debug] Could not set %1:%2 (%3)|[Debug] Ayarlanamadı %1:%2 (%3)"))
                  .arg(b.UnitName)
                  .arg(b.Line)
                  .arg(ExceptionMessage(std::current_exception())));
    }
  }
  return waiting;
}

// Turns an exception into error text, so the caller gets no throw from the evaluation and no
// partly filled value beside an error.
void TQvEngineScriptRuntime::EvaluateWatch(const QString& expression, QString& value, QString& error) {
  value.clear();
  error.clear();
  try {
    EvaluateExpression(expression, value, error);
  } catch (...) {
    const QString m = ExceptionMessage(std::current_exception());
    value.clear();
    error = CompactErrorText(m);
    // The compact form can come out empty, for instance when the message starts with the stack
    // dump; the full message is used then.
    if (error.isEmpty()) error = m;
  }
}

void TQvEngineScriptRuntime::DebugContinue() {
  // After an exception there is nothing to resume, so the state is only announced again, without a
  // second log line. The hold itself goes on.
  if (FExceptionPaused) return NotifyPaused(false);
  FPauseLatched = false;
  if (FScripter) FScripter->SetPaused(false);
}

void TQvEngineScriptRuntime::DebugStepInto() {
  if (FExceptionPaused) return NotifyPaused(false);
  FPauseLatched = false;
  if (!FScripter) return;
  // The pause stays set during the step, and with the latch open the row where the step lands is
  // announced as a new stop. Without running code no step is made.
  FScripter->SetPaused(true);
  if (FScripter->Running()) FScripter->DebugTraceIntoLine();
}

void TQvEngineScriptRuntime::DebugStepOver() {
  if (FExceptionPaused) return NotifyPaused(false);
  FPauseLatched = false;
  if (!FScripter) return;
  // Follows the order of DebugStepInto, but calls on the line run through without a stop in them.
  FScripter->SetPaused(true);
  if (FScripter->Running()) FScripter->DebugStepOverLine();
}

void TQvEngineScriptRuntime::DebugPause() {
  // Only sets the flag. The notice comes from HandlePauseChanged, which does nothing while
  // debugging is off.
  if (FScripter) FScripter->SetPaused(true);
}

TwsScript* TQvEngineScriptRuntime::CurrentDebugScript() const {
  if (!FScripter) return nullptr;
  TwsScript* s = FScripter->CurrentDebugScript();
  return s ? s : FScripter->CurrentScript();
}

int TQvEngineScriptRuntime::DebugLineOf(TwsScript* script) const {
  if (!script || !script->VirtualMachine()) return 0;
  int line = 0;
  try {
    // Asking for the line may throw; that counts as no line, which callers see as 0.
    line = script->VirtualMachine()->DebugExecutionLine();
  } catch (...) {
    line = 0;
  }
  if (line < 1) return 0;
  // A form instance's run unit is a copy of its unit's engine text: the unit's map holds.
  const TwsScript* unit = script->OriginalScript() ? script->OriginalScript() : script;
  return LineMapOf(unit->UnitName()).ToStored(line);
}

// Takes the name from the machine's prepare instruction. If that is missing or blank, the code
// belongs to the main routine.
QString TQvEngineScriptRuntime::CurrentRoutineName(TwsScript* script) const {
  if (!script) return QString();
  if (TwsVirtualMachine* m = script->VirtualMachine()) {
    if (TSimplifiedCode* prepare = m->PrepareInstruction(); prepare && !prepare->vString.trimmed().isEmpty())
      return prepare->vString;
  }
  return script->ScriptInfo().MainRoutineName();
}

// Walks from the innermost caller outwards, so the frames are appended in stack order below the
// paused one. Needs a scripter.
void TQvEngineScriptRuntime::AppendCallerFrames(QVector<TQvDebugFrame>& stack) const {
  for (const TwsCallerFrame* f = TwsVirtualMachine::CallerFrames(); f; f = f->Caller) {
    auto* script = f->Machine ? dynamic_cast<TwsScript*>(f->Machine->Script()) : nullptr;
    if (!script || script->Scripter() != FScripter.get()) continue;  // another scripter's code
    // A form instance's run unit is a copy of its unit's engine text: the unit names the frame.
    const TwsScript* unit = script->OriginalScript() ? script->OriginalScript() : script;
    const QString unitName = unit->UnitName().trimmed();
    if (unitName.isEmpty()) continue;  // a watch's or the engine's own code
    int line = 0;
    try {
      line = f->Machine->DebugExecutionLine(f->CallInstruction);
    } catch (...) {
      line = 0;
    }
    line = line < 1 ? 0 : LineMapOf(unitName).ToStored(line);
    QString routine = f->Routine ? f->Routine->vString : QString();
    if (routine.trimmed().isEmpty()) routine = script->ScriptInfo().MainRoutineName();
    stack.push_back({unitName, line, routine});
  }
}

// Without a scripter the state stays at its defaults. Otherwise the position comes from the engine
// first, and the unit and line of an exception only fill what is still missing. Evaluating the
// watches can run script code, so this is more than a plain read.
TQvDebugState TQvEngineScriptRuntime::GetDebugState() {
  TQvDebugState st;
  if (!FScripter) return st;
  st.Running = FScripter->Running();
  st.Paused = FScripter->Paused() || FExceptionPaused;
  st.ExceptionText = FExceptionText;
  TwsScript* current = FScripter->CurrentScript();
  TwsScript* debug = CurrentDebugScript();
  if (!debug) debug = current;
  if (debug) st.UnitName = debug->UnitName().trimmed();
  if (st.UnitName.isEmpty() && current) st.UnitName = current->UnitName().trimmed();
  // The current unit comes first because HandlePauseChanged made the stopped unit current; the
  // debug unit only helps out when that one has no line.
  st.Line = DebugLineOf(current);
  if (st.Line < 1) st.Line = DebugLineOf(debug);
  if (st.UnitName.isEmpty()) st.UnitName = FExceptionUnit;
  if (st.Line < 1 && FExceptionLine > 0) st.Line = FExceptionLine;
  if (!st.UnitName.isEmpty() || st.Line > 0)
    st.Stack.push_back({st.UnitName, st.Line, CurrentRoutineName(current ? current : debug)});
  // Below the paused position: the calls that led to it, across units (a form unit's routine
  // called from Main through the unit's name runs on the form's own machine). An exception
  // pause has unwound its calls already.
  if (!FExceptionPaused && !st.Stack.isEmpty() && FScripter->Paused()) AppendCallerFrames(st.Stack);
  // A blank expression still gets an entry with an empty value, so the results keep the order and
  // count of the expressions. One that throws gets its message as error, and the next ones are
  // still evaluated.
  for (const QString& e : FWatchExprs) {
    TQvWatchValue w;
    w.Expression = e;
    if (!e.trimmed().isEmpty()) {
      try {
        EvaluateExpression(e, w.Value, w.Error);
      } catch (...) {
        w.Error = ExceptionMessage(std::current_exception());
      }
    }
    st.Watches.push_back(w);
  }
  return st;
}

void TQvEngineScriptRuntime::EvaluateExpression(const QString& expression, QString& value, QString& error) {
  value.clear();
  error.clear();
  TwsScript* current = FScripter ? FScripter->CurrentScript() : nullptr;
  TwsVirtualMachine* machine = current ? current->VirtualMachine() : nullptr;
  // An expression needs the variables of running code; with no unit, no machine or a machine at
  // rest there is nothing to read them from.
  if (!machine || !machine->Running()) {
    error = QStringLiteral("Process is not accessible");
    return;
  }
  EvaluateOnMachine(current, *machine, expression, value, error);
}

void TQvEngineScriptRuntime::EvaluateOnMachine(TwsScript* current, TwsVirtualMachine& machine, const QString& expression,
                                                QString& value, QString& error) {
  (void)current;
  value.clear();
  error.clear();
  TwsDebugWatches& watches = wsDebugWatches(machine);
  // The watch exists for this one evaluation. The guard below deletes it on each way out, an
  // exception included, and only after its result and error have been read.
  TwsDebugWatch* w = watches.Add();
  struct Free {
    TwsDebugWatches& list;
    TwsDebugWatch* w;
    ~Free() { list.Delete(w); }
  } free{watches, w};
  w->SetExpression(expression);
  {
    // The watch may call routines: they run to their end (the engine runs them without
    // breakpoints or pauses) while the paused machine waits; no notice comes from them.
    CurrentScriptKeeper keep(FScripter.get());
    // The old value is put back instead of false, so an evaluation started within another one does
    // not end the silence of the outer one.
    const bool wasEvaluating = FEvaluating;
    FEvaluating = true;
    struct Restore {
      bool& flag;
      bool value;
      ~Restore() { flag = value; }
    } restore{FEvaluating, wasEvaluating};
    w->CompileAndEvaluate();
  }
  // Prefers the watch's own message without its position, then the scripter's last exception, then
  // the fixed text, so a failed watch has some error text to show.
  auto failure = [&](const char* fallback) {
    QString m = WithoutPosition(w->LastError());
    if (m.isEmpty()) m = FScripter->LastExceptionMessage().trimmed();
    return m.isEmpty() ? QString::fromLatin1(fallback) : m;
  };
  // Each case fills either the value or the error; FormatWatchValue gives "(empty)" or quotes for
  // empty values, so a success is never a blank text.
  switch (w->WatchStatus()) {
    case wsEvaluated:
      value = FormatWatchValue(w->LastResult());
      break;
    case wsCompileError:
      error = failure("Compile error");
      break;
    case wsRuntimeError:
      error = failure("Runtime error");
      break;
    case wsProcessNotAvailable:
      error = QStringLiteral("Process is not accessible");
      break;
    case wsNotEvaluated:
      error = QStringLiteral("Not evaluated");
      break;
  }
}
