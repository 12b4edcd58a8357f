/*
 * Drives one script engine through a session: Prepare fills it with the script API and installs
 * global hooks, AddUnit loads rewritten sources, Compile builds them, and RunUnit or RunProc
 * executes them until Stop empties it again. Running script code comes back in through the hooks,
 * which log, sleep, ask questions, register forms or call other routines on this same object.
 * Engine line numbers pass through a line map kept per unit before they reach a log line or an
 * exception. Form unit names resolve lazily to form instances that this object frees. With
 * debugging enabled, a run error becomes a pause instead of ending the run as a failure.
 */
#include "runtime/core/engine_script_runtime.h"

#include "engine/compiler/script_breaks.h"
#include "engine/compiler/script_info.h"
#include "engine/debug/debug_watches.h"
#include "engine/events/event_broker.h"
#include "engine/values/conversions.h"
#include "engine/values/host_objects.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"
#include "runtime/core/blocking_wait.h"
#include "runtime/core/error_translator.h"
#include "runtime/core/lifecycle_form.h"
#include "runtime/core/script_validator.h"
#include "runtime/core/source_rewrites.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/hooks/script_api_link.h"

#include <QStringList>
#include <QThread>

namespace {



// Both hashes are keyed through this, so " Form1 " and "form1" share one entry. Inserting or
// looking up with a raw name would miss it.
QString Key(const QString& unitName) { return unitName.trimmed().toLower(); }

bool IsMain(const QString& name) { return name.trimmed().compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0; }

} // namespace

// The engine callbacks store a plain pointer to this object, so it has to stay at one address and
// outlive the scripter's use of them.
TQvEngineScriptRuntime::TQvEngineScriptRuntime() : FScripter(std::make_unique<TQvScripter>()) {
  FScripter->SetScriptFormClass(TQvLifecycleScriptForm::Class());
  FScripter->OnBreakpointStop = {&OnBreakpointStopThunk, this};
  FScripter->SetOnPauseChanged({&OnPauseChangedThunk, this});
  // The handler can only veto: it sets execute to false while a pause is active and otherwise
  // leaves the value the broker passed in.
  if (TwsScripterEventBroker* broker = FScripter->EventBroker())
    broker->OnExecuteEvent = {[](void* data, TwsEventDispatcher*, bool& execute) {
                                if (!static_cast<TQvEngineScriptRuntime*>(data)->EventRoutinesAllowed()) execute = false;
                              },
                              this};
}

TQvEngineScriptRuntime::~TQvEngineScriptRuntime() {
  try {
    Stop();
  } catch (...) {
  }
  // A stop that found the engine busy kept them; their run units go with the scripter.
  FreeFormUnitInstances();
  // Reset by hand because of member order: FFormUnitNames is declared after FScripter and would be
  // destroyed first, while the scripter's getters still hold raw pointers to its entries.
  FScripter.reset();
  // Without a session the "Self" component has nobody else to free it.
  if (FSelf && FSelfAlive && FSelfAlive->load()) delete FSelf;
}

bool TQvEngineScriptRuntime::EventRoutinesAllowed() const { return !FInPause && !FExceptionPaused; }

// All log text of this class goes through here, so redaction happens in one place before the
// handler sees it. With no handler set the text is dropped.
void TQvEngineScriptRuntime::EmitLog(const QString& text) {
  if (FOnLog) FOnLog(Qv::RedactStackContent(text));
}

void TQvEngineScriptRuntime::ScriptLog(const QString& text) { EmitLog(QStringLiteral("[Script] ") + text); }

void TQvEngineScriptRuntime::SleepFor(int milliseconds) {
  // The test comes before the cast because a negative count, such as -1, would turn into a huge
  // unsigned one. The sleep blocks the calling thread.
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void TQvEngineScriptRuntime::AskAndCall(const QString& question, const QString& yesRoutine, const QString& noRoutine) {
  const TModalResult r = DialogService::MessageDialog(QStringLiteral("Soru"), question, mtConfirmation,
                                                      TMsgDlgButtons{mbYes, mbNo}, mbYes);
  // Every result other than Yes takes the "no" route. An empty routine name is fine for either
  // answer, since CallScriptRoutine returns at once on it.
  CallScriptRoutine(r == mrYes ? yesRoutine : noRoutine);
}

// ---- hooks ----

void TQvEngineScriptRuntime::InstallHooks() {
  // The lambdas capture this object, so the hooks must not outlast it. Passing the same owner to
  // Install and Clear ties each registration to this runtime.
  GScriptLogHook.Install(this, [this](const QString& m) { ScriptLog(m); });
  GRunUnitHook.Install(this, [this](const QString& u) { RunUnit(u); });
  GRegisterFormObjectsHook.Install(this, [this](TComponent* f, const QString& n) { RegisterFormObjects(f, n); });
  GSleepHook.Install(this, [this](int ms) { SleepFor(ms); });
  GAskAndCallHook.Install(this, [this](const QString& q, const QString& y, const QString& n) { AskAndCall(q, y, n); });
  GCallRoutineHook.Install(this, [this](const QString& p) { CallScriptRoutine(p); });
}

void TQvEngineScriptRuntime::ClearHooks() {
  GScriptLogHook.Clear(this);
  GRunUnitHook.Clear(this);
  GRegisterFormObjectsHook.Clear(this);
  GSleepHook.Clear(this);
  GAskAndCallHook.Clear(this);
  GCallRoutineHook.Clear(this);
}

void TQvEngineScriptRuntime::RegisterFormObjects(TComponent* form, const QString& name) {
  if (!form || !FScripter) return;
  // A form can end up registered twice, under its own name and under the name the caller gives.
  // Components without a name are skipped, as script code would have nothing to call them by.
  if (!form->Name().trimmed().isEmpty()) FScripter->AddForm(form);
  if (!name.trimmed().isEmpty()) FScripter->AddObject(name.trimmed(), form, wsHostClassOf(form->ClassType()));
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    if (!c->Name().trimmed().isEmpty()) FScripter->AddObject(c->Name().trimmed(), c, wsHostClassOf(c->ClassType()));
  }
}

// ---- prepare ----

void TQvEngineScriptRuntime::Prepare() {
  try {
    // The API goes in first, because the validator's identifier list is built from the scripter as
    // it stands at that moment.
    QV_SCRIPT_API(RegisterTo, *FScripter);
    TQvScriptValidator::BuildKnownIdentifiers(*FScripter);
    InstallHooks();
    auto* self = new TComponent();
    // Until FSelf is assigned, no other code here knows the component, so a failure in this block
    // has to delete it before the outer handler runs Stop and rethrows.
    try {
      FScripter->AddObject(QStringLiteral("Self"), self, wsHostClassOf(self->ClassType()));
      GComponentCreatedHook.Invoke(static_cast<TObject*>(self));
    } catch (...) {
      delete self;
      throw;
    }
    FSelf = self;
    FSelfAlive = self->AliveFlag();
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Wyx script engine ready|[Runtime] Wyx script engine hazır")));
  } catch (...) {
    Stop();
    throw;
  }
}

// ---- units ----

TwsScript* TQvEngineScriptRuntime::FindScript(const QString& unitName) const {
  return FScripter ? FScripter->ScriptByName(unitName) : nullptr;
}

TQvLineMap TQvEngineScriptRuntime::LineMapOf(const QString& unitName) const { return FLineMaps.value(Key(unitName)); }

QString TQvEngineScriptRuntime::StoredTextOf(TwsScript* script) const {
  if (!script) return QString();
  const TQvLineMap map = LineMapOf(script->UnitName());
  const QStringList& lines = script->SourceCode();
  if (map.IsEmpty()) return lines.join(QStringLiteral("\r\n"));
  QStringList out;
  for (int i = 0; i < lines.size(); ++i)
    if (!map.IsInserted(i + 1)) out << lines[i];
  return out.join(QStringLiteral("\r\n"));
}

TwsScript* TQvEngineScriptRuntime::ScriptOfMessage(TwsScript* script, const QString& message) const {
  // An error inside a unit loaded as a library names that unit ("File library Lib: ..."): its
  // position is a line of that unit, not of the unit whose run reached it.
  QString unit;
  int line = 0;
  ParseErrorLocation(message, unit, line);
  if (!unit.isEmpty())
    if (TwsScript* owner = FindScript(unit)) return owner;
  return script;
}

// The map used is that of the unit the message names, which may differ from the script passed in.
// With no owner at all the message is returned unchanged.
QString TQvEngineScriptRuntime::ToStoredMessage(TwsScript* script, const QString& message) const {
  TwsScript* owner = ScriptOfMessage(script, message);
  return owner ? Qv::MapSourcePosition(message, LineMapOf(owner->UnitName())) : message;
}

void TQvEngineScriptRuntime::AddUnit(const QString& unitName, const QString& sourceCode,
                                     const QString& designResource, const TQvLineMap& inserted) {
  try {
    QString src = Qv::NormalizeScriptSource(sourceCode);
    const bool isForm = !designResource.trimmed().isEmpty();
    // Loading a name that exists already reuses its script object and replaces the text, so
    // pointers to the script stay good and no second unit of that name appears.
    TwsScript* script = FindScript(unitName);
    if (!script) {
      // The qualified call picks the base class overload that takes a script factory. The source
      // passed here is provisional: SetSourceText below replaces it once the directives have been
      // applied.
      script = isForm || Qv::HasClassDirective(src)
                   ? FScripter->TwsCustomScripter::AddScript(QString(), src, &TwsWyxPascalScript::Create)
                   : FScripter->AddScript(src);
      script->SetUnitName(unitName);
    }
    TQvLineMap map = inserted;
    QString design, formClass;
    if (isForm) {
      // The order matters: the form class name is read from the design after event extraction, and
      // the form directive needs that name.
      design = Qv::ExtractDfmEvents(Qv::NormalizeScriptSource(designResource), unitName);
      script->SetDesignFormResource(design);
      formClass = Qv::FormClassNameOfDesign(design, unitName);
      src = Qv::ApplyFormDirective(src, formClass, unitName, map);
    }
    src = Qv::ApplyClassDirectives(src);
    const bool isClass = Qv::IsClassUnitText(src);
    script->SetSourceText(src);
    // Stored together with the new text, replacing the map of an earlier load, so that positions
    // are not translated with offsets of the old source.
    FLineMaps.insert(Key(unitName), map);
    if (isForm || isClass) {
      if (isForm) {
        script->ScriptInfo().SetFormResource(design);
        // Before the registration compiles the unit: its own code may name its form too.
        DefineFormUnitName(unitName);
      }
      script->SelfRegisterAsLibrary(unitName);
      if (isForm) {
        // Set a second time because registration has compiled the unit meanwhile; Compile does the
        // same after each successful compile of a form unit.
        script->ScriptInfo().SetFormResource(design);
        QV_SCRIPT_API(RegisterFormShowMethods, *FScripter, formClass);
      }
    }
  } catch (...) {
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error (Compile |[Runtime] HATA (Derleme ")) + unitName +
            QStringLiteral("): ") + ExceptionMessage(std::current_exception()));
    throw;
  }
}

// A form unit's name stands for an instance of the unit's form class, made as the script line
// "TForm1.Create(nil)" makes one when the name is first read after the unit compiled: it runs in
// a run unit of its own, holds the form text's components, and its design events call the
// unit's routines on it. Before the unit compiles, and for a unit that is no form, the name is
// nil. The instance is the unit's own, no object of the session's registry: the runtime frees it
// when it stops, unless the script freed it before (the next read then makes a new one).
TComponent* TQvEngineScriptRuntime::FormUnitInstance(TFormUnitName& entry, TwsVirtualMachine* machine) {
  if (TComponent* made = entry.Instance.Get()) return made;
  TwsScript* script = FindScript(entry.UnitName);
  // Creating stops recursion: if code run by the form's construction reads the unit's own name, it
  // gets nil instead of starting a second form.
  if (!machine || entry.Creating || !script || !script->Compiled() || script->ScriptInfo().Behavior() != sbForm)
    return nullptr;
  TwsClass* cls = FScripter->ClassByName(script->ScriptInfo().ScriptClassName());
  // Class lookup is by name alone, so a class of the same name that belongs to another unit is
  // turned down here.
  if (!cls || cls->BaseScript() != script) return nullptr;
  // Puts back the machine's current class and clears Creating even when construction throws, so a
  // later read of the name can try again.
  struct Guard {
    TFormUnitName& e;
    TwsVirtualMachine* m;
    TwsClass* previous;
    ~Guard() {
      e.Creating = false;
      m->ExchangeCurrentClass(previous);
    }
  } guard{entry, machine, machine->ExchangeCurrentClass(cls)};
  entry.Creating = true;
  TComponent* form = TQvLifecycleScriptForm::CreateUnitInstance(machine);
  entry.Instance = TWeakRef<TComponent>(form);
  return form;
}

TComponent* TQvEngineScriptRuntime::FormUnitInstanceOf(const QString& unitName) const {
  const auto it = FFormUnitNames.constFind(Key(unitName));
  return it != FFormUnitNames.constEnd() ? (*it)->Instance.Get() : nullptr;
}

void TQvEngineScriptRuntime::FreeFormUnitInstances() {
  for (const auto& entry : std::as_const(FFormUnitNames))
    if (TComponent* form = entry->Instance.Get()) {
      // The reference is dropped before the delete so the entry does not point at a form being
      // destroyed. The entries themselves stay, since getters defined in the scripter may still
      // hold their addresses.
      entry->Instance.Reset();
      delete form;
    }
}

void TQvEngineScriptRuntime::GetFormUnitObject(void* data, TwsVirtualMachine* machine) {
  auto* entry = static_cast<TFormUnitName*>(data);
  TComponent* form = entry->Runtime->FormUnitInstance(*entry, machine);
  machine->ReturnOutputArg(form ? HostObjectToVar(form) : ObjectToVar(nullptr));
}

void TQvEngineScriptRuntime::DefineFormUnitName(const QString& unitName) {
  const QString name = unitName.trimmed();
  TwsClass* globals = FScripter->InternalClass();
  if (name.isEmpty() || !globals) return;
  // Defined already (by an earlier load of the unit), or a name the script API gives (a
  // routine, object or constant), which keeps its meaning.
  if (globals->PropertyByName(name) || globals->MethodByName(name)) return;
  // An entry can exist although the name is no longer defined in the scripter. Reusing it keeps
  // its address and any live form it refers to.
  auto it = FFormUnitNames.constFind(Key(name));
  std::shared_ptr<TFormUnitName> entry = it != FFormUnitNames.constEnd() ? *it : nullptr;
  if (!entry) {
    entry = std::make_shared<TFormUnitName>();
    entry->Runtime = this;
    entry->UnitName = name;
  }
  // The getter receives a raw pointer to the entry. The shared pointer in the hash keeps that
  // entry alive and at the same address even when the hash grows.
  FScripter->DefineProp(name, tkVariant, TMachineProc{&GetFormUnitObject, entry.get()}, TMachineProc{});
  FFormUnitNames.insert(Key(name), entry);
}

// ---- compile ----

void TQvEngineScriptRuntime::CompileScript(TwsScript* script) {
  // The engine compiles whichever script is current, so this one is made current for the call and
  // the previous one is restored on success and failure alike. A unit already compiled is left as
  // it is.
  TwsScript* previous = FScripter->CurrentScript();
  FScripter->SetCurrentScript(script);
  try {
    if (!script->Compiled()) FScripter->Compile();
  } catch (...) {
    FScripter->SetCurrentScript(previous);
    throw;
  }
  FScripter->SetCurrentScript(previous);
}

// Form and class units compile first, then Main, which may use them. Other plain units are passed
// over and compile when first run or called: of Form1, Helper and Main, only Form1 and Main are
// built here. Errors are gathered over the whole loop and thrown as one exception.
void TQvEngineScriptRuntime::Compile() {
  QStringList errors;
  int successes = 0;
  QVector<TwsScript*> libraries, mains;
  TwsScripts& scripts = FScripter->Scripts();
  for (int i = 0; i < scripts.Count(); ++i) {
    TwsScript* s = scripts.GetItem(i);
    if (s->UnitName().trimmed().isEmpty()) continue;
    const bool library = !s->DesignFormResource().trimmed().isEmpty() ||
                         Qv::IsClassUnitText(s->SourceCode().join(QStringLiteral("\r\n")));
    if (library) libraries << s;
    else if (IsMain(s->UnitName())) mains << s;
  }
  for (TwsScript* s : libraries + mains) {
    try {
      CompileScript(s);
      if (!s->DesignFormResource().isEmpty()) s->ScriptInfo().SetFormResource(s->DesignFormResource());
      ++successes;
      EmitLog(Qv::PickUiText(QStringLiteral("[Compile] Success: %s|[Derleme] Başarılı: %s")).replace(QLatin1String("%s"), s->UnitName()));
    } catch (...) {
      const QString message = ToStoredMessage(s, Qv::RedactStackContent(ExceptionMessage(std::current_exception())));
      // The message already carries stored line numbers at this point, so it has to be paired with
      // the stored text and not with the engine's.
      const QString line = Qv::TranslateCompileError(s->UnitName(), message, StoredTextOf(s));
      errors << line;
      EmitLog(Qv::PickUiText(QStringLiteral("[Compile] Error: |[Derleme] HATA: ")) + line);
    }
  }
  if (!errors.isEmpty()) {
    const QString fmt = Qv::PickUiText(QStringLiteral(
        "Compile failed: %1 unit(s) have errors. The script was not run.%2%3|Derleme başarısız: %1 unit hatalı. Script "
        "çalıştırılmadı.%2%3"));
    throw EQuorvelException(fmt.arg(errors.size()).arg(QStringLiteral("\r\n"), errors.join(QStringLiteral("\r\n")).trimmed()));
  }
  EmitLog(Qv::PickUiText(QStringLiteral(
              "[Compile] Project ready: %1 unit(s) compiled.|[Derleme] Proje hazır: %1 unit başarıyla derlendi."))
              .arg(successes));
  // Reached only when no unit failed; after an error, breakpoints that wait for a compile go on
  // waiting.
  PrepareDebugInfo();
  // Breakpoints that waited for a unit's compile.
  ApplyWaitingBreakpoints();
}

// ---- run ----

void TQvEngineScriptRuntime::RunUnit(const QString& unitName) {
  TwsScript* script = FindScript(unitName);
  if (!script) {
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error: unit not found |[Runtime] HATA: unit bulunamadı ")) +
            unitName);
    return;
  }
  ClearExceptionState();
  try {
    CompileScript(script);
    ApplyWaitingBreakpoints();
    TwsScript* previous = FScripter->CurrentScript();
    FScripter->SetCurrentScript(script);
    // Restores the previous script only if the engine has stopped, because a unit still running
    // must remain the current one. On an exception this happens during unwinding, before the catch
    // block below.
    struct Restore {
      TQvScripter* s;
      TwsScript* p;
      ~Restore() {
        if (s->CurrentScript() != p && !s->Running()) s->SetCurrentScript(p);
      }
    } restore{FScripter.get(), previous};
    FScripter->Execute();
  } catch (...) {
    const QString raw = ExceptionMessage(std::current_exception());
    TwsScript* owner = ScriptOfMessage(script, raw);
    // The line is adjusted against the engine text first and mapped to a stored line afterwards;
    // in the reverse order the adjustment would look at the wrong line.
    const QString adjusted =
        ToStoredMessage(owner, Qv::AdjustErrorLine(raw, owner->SourceCode().join(QStringLiteral("\r\n"))));
    // Without debugging the caller gets an exception. With it, the error turns into a pause and
    // this method returns normally.
    if (!FDebugEnabled) {
      EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error (RunUnit |[Runtime] HATA (RunUnit ")) + unitName +
              QStringLiteral("): ") + adjusted);
      throw EQuorvelException(adjusted);
    }
    PauseOnException(adjusted);
  }
}

void TQvEngineScriptRuntime::RunProc(const QString& procPath) {
  // Splits at the last dot: "Main.Start" gives unit "Main" and routine "Start", and "A.B.C" gives
  // unit "A.B" and routine "C". Both "Start" and ".Start" are rejected. Unlike RunUnit, a failure
  // of the run is logged or paused on, not thrown on to the caller.
  const qsizetype dot = procPath.lastIndexOf(u'.');
  if (dot <= 0) {
    EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error (RunProc): invalid path |[Runtime] HATA (RunProc): geçersiz yol ")) +
            procPath);
    return;
  }
  const QString unitName = procPath.left(dot);
  const QString routine = procPath.mid(dot + 1);
  TwsScript* script = FindScript(unitName);
  if (!script) {
    EmitLog(Qv::PickUiText(
                QStringLiteral("[Runtime] Error (RunProc): unit not found |[Runtime] HATA (RunProc): unit bulunamadı ")) +
            unitName);
    return;
  }
  try {
    CompileScript(script);
    ApplyWaitingBreakpoints();
    TwsVirtualMachine* machine = script->VirtualMachine();
    if (!machine) throw EQuorvelException(QStringLiteral("No machine"));
    // The debugger reports the unit that runs.
    TwsScript* previous = FScripter->CurrentScript();
    // A call made while the engine is running leaves the current script alone.
    if (!FScripter->Running()) FScripter->SetCurrentScript(script);
    struct Restore {
      TQvScripter* s;
      TwsScript* p;
      ~Restore() {
        if (s->CurrentScript() != p && !s->Running()) s->SetCurrentScript(p);
      }
    } restore{FScripter.get(), previous};
    machine->ExecuteSubroutine(routine);
  } catch (...) {
    const QString message = ToStoredMessage(script, ExceptionMessage(std::current_exception()));
    if (FDebugEnabled) {
      PauseOnException(message);
    } else {
      EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error (RunProc |[Runtime] HATA (RunProc ")) + procPath +
              QStringLiteral("): ") + message);
    }
  }
}

void TQvEngineScriptRuntime::CallScriptRoutine(const QString& path) {
  if (path.trimmed().isEmpty() || !FScripter) return;
  TwsScript* script = nullptr;
  QString routine = path;
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot counts as a qualifier only from the second character on, so ".Start" is searched for as
  // a whole name. A compile error in the named unit is swallowed; the lookup further down then
  // decides between running the routine and logging that it was not found.
  if (path.indexOf(u'.', 1) > 0 && dot > 0) {
    script = FindScript(path.left(dot));
    routine = path.mid(dot + 1);
    // A unit-qualified routine may live in a unit that nothing compiled yet.
    if (script && !script->Compiled()) {
      try {
        CompileScript(script);
        ApplyWaitingBreakpoints();
      } catch (...) {
      }
    }
  } else {
    TwsScripts& scripts = FScripter->Scripts();
    // Unqualified names go to the first unit, in load order, that has the routine; later units
    // with the same routine are not reached. This search compiles nothing.
    for (int i = 0; i < scripts.Count() && !script; ++i)
      if (scripts.GetItem(i)->ScriptInfo().RoutineByName(routine)) script = scripts.GetItem(i);
  }
  if (script && script->ScriptInfo().RoutineByName(routine) && script->VirtualMachine()) {
    try {
      script->VirtualMachine()->ExecuteSubroutine(routine);
    } catch (...) {
      EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Error (AskAndCall |[Runtime] HATA (AskAndCall ")) + path +
              QStringLiteral("): ") + ToStoredMessage(script, ExceptionMessage(std::current_exception())));
    }
    return;
  }
  EmitLog(Qv::PickUiText(
              QStringLiteral("[Runtime] Error (AskAndCall): routine not found |[Runtime] HATA (AskAndCall): rutin bulunamadı ")) +
          path);
}

void TQvEngineScriptRuntime::Stop() {
  FExceptionPaused = false;
  // Done before any early return, so script hooks stop reaching this object even when the engine
  // turns out to be busy.
  ClearHooks();
  if (!FScripter) return;
  try {
    if (FScripter->Running()) FScripter->Halt();
    // Asked again because Halt may not take effect while the machine is inside a native call.
    // Leaving here keeps units, forms, line maps and waiting breakpoints intact for the code still
    // on the stack.
    if (FScripter->Running()) {
      EmitLog(Qv::PickUiText(QStringLiteral(
          "[Runtime] Stop: VM is still running (blocked in a native call); Clear was skipped.|[Runtime] Stop: VM hâlâ "
          "çalışıyor (native çağrıda bloke); Clear atlandı.")));
      return;
    }
    // Forms go while the scripter still holds the units they were made from. Line maps and waiting
    // breakpoints follow the Clear, as the units they describe are gone by then.
    FreeFormUnitInstances();
    FScripter->Clear();
    FLineMaps.clear();
    FPendingBreakpoints.clear();
  } catch (...) {
  }
}

bool TQvEngineScriptRuntime::IsRunning() const { return FScripter && FScripter->Running(); }

void TQvEngineScriptRuntime::ExportApiJSON(const QString& fileName) {
  QV_SCRIPT_API(SaveScriptApiJson, *FScripter, fileName);
  EmitLog(Qv::PickUiText(QStringLiteral("[Runtime] Script API JSON exported: |[Runtime] Script API JSON dışa aktarıldı: ")) +
          fileName);
}
