/*
 * Runs a project's scripts through a runtime, one run at a time, and keeps account of the objects
 * they create. Start installs hooks that feed the registry, and Stop removes them in stages around
 * the release of the registered objects. Loading, compiling and running require the running state,
 * so Start comes first, and a stopped session cannot be started again. The walkthrough is built
 * from the same parts: single-shot timer steps alternate between RunUnit and closing a form that
 * the registry shows as new.
 */
#include "runtime/core/project_session.h"

#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "runtime/core/memory_info.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/hooks/free_notifier.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QTimer>
#include <algorithm>

namespace {

// Incremented before use, so the first session gets 1 and 0 remains the value of an unset id.
std::atomic<qint64> gNextSessionId{0};

// Messages hold an English and a Turkish half separated by "|". Callers fill the placeholders
// after the pick, so both halves must number them alike.
QString Pick(const QString& text) { return Qv::PickUiText(text); }

// Only the plus has to be added, since a negative number brings its own sign: 1.5 gives "+1.5", 0
// gives "+0.0" and -2 gives "-2.0".
QString Signed(double v) { return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', 1); }
QString Signed(int v) { return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

bool IsForm(TObject* o) { return dynamic_cast<TForm*>(o) != nullptr; }

} // namespace

TQvProjectSession::TQvProjectSession(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                                     IQvScriptRuntimePtr runtime) {
  // Checked before anything else, so a refused session neither uses up an id nor touches a log
  // handler.
  if (!runtime) throw EArgumentException(QStringLiteral("ARuntime"));
  FSessionId = ++gNextSessionId;
  FFirmGUID = firmGuid;
  FProjectGUID = projectGuid;
  FProjectName = projectName;
  FRuntime = std::move(runtime);
  // The handler captures this session, and the runtime is shared and may outlive it; the
  // destructor therefore takes the handler out again.
  FRuntime->SetLogHandler([this](const QString& m) { LogMessage(m); });
  FState = psCreated;
}

TQvProjectSession::~TQvProjectSession() {
  try {
    // An exception leaving a destructor would end the process, so whatever Stop rethrows is
    // dropped here.
    if (FState != psStopped) Stop();
  } catch (...) {
  }
  if (FRuntime) FRuntime->SetLogHandler({});
  FRuntime.reset();
}

void TQvProjectSession::LogMessage(const QString& message) {
  if (FOnLog) FOnLog(message);
}

void TQvProjectSession::RequireRunning() const {
  // Starting and stopping count as not running too, so units can be loaded only after Start has
  // returned from Prepare.
  if (FState != psRunning) throw EInvalidOperation(QStringLiteral("Project session is not running"));
}

// ---- lifecycle ----

void TQvProjectSession::InstallHooks() {
  // Each hook is installed under this session's pointer, the same key ClearHooks passes to remove
  // it. Creation adds to the registry, a closed form takes its whole tree out, and a freed
  // component removes just itself.
  GComponentCreatedHook.Install(this, [this](TObject* o) { RegisterObject(o); });
  GScriptFormClosedHook.Install(this, [this](TObject* o) { UnregisterObjectTree(o); });
  GComponentFreedHook.Install(this, [this](TObject* o) { ForgetObject(o); });
  // The plain test makes one lap with 900 ms between steps; the stress test uses 15 ms and the
  // requested number of laps.
  GRunAutoTestHook.Install(this, [this](const QString& units) { RunAutoWalkthroughCsv(units, 900, 1); });
  GRunStressTestHook.Install(this, [this](const QString& units, int laps) { RunAutoWalkthroughCsv(units, 15, laps); });
}

// The freed hook is deliberately left in place: Stop still has objects to release after this call,
// and their entries must keep disappearing from the registry as they die.
void TQvProjectSession::ClearHooks() {
  GComponentCreatedHook.Clear(this);
  GScriptFormClosedHook.Clear(this);
  GRunAutoTestHook.Clear(this);
  GRunStressTestHook.Clear(this);
}

void TQvProjectSession::Start() {
  if (FState == psRunning) return;
  if (FState != psCreated)
    throw EInvalidOperation(QStringLiteral("Project session cannot be started from its current state"));
  FState = psStarting;
  try {
    LogMessage(Pick(QStringLiteral("[Session] Starting: %1|[Oturum] Başlatılıyor: %1")).arg(FProjectName));
    // The hooks go in before Prepare, so that components reported during preparation are
    // registered as well.
    InstallHooks();
    FRuntime->Prepare();
    FState = psRunning;
    LogMessage(Pick(QStringLiteral("[Session] Running|[Oturum] Çalışıyor")));
  } catch (...) {
    // Stop accepts the starting state, so a failed Prepare still has its hooks removed and its
    // objects released before the error goes on to the caller.
    Stop();
    throw;
  }
}

// Each stage has its own try block, so a failure in one does not keep the later ones from running.
// The first failure is kept and rethrown at the very end, when the state is already psStopped. A
// nested call made while stopping returns at once.
void TQvProjectSession::Stop() {
  if (FState == psStopping || FState == psStopped) return;
  FState = psStopping;
  LogMessage(Pick(QStringLiteral("[Session] Stopping|[Oturum] Durduruluyor")));
  std::exception_ptr failure;
  try {
    StopAutoWalkthrough();
  } catch (...) {
    failure = std::current_exception();
  }
  ClearHooks();
  try {
    // The runtime is halted before the registered objects are released, because its scripts may
    // still be using them.
    FRuntime->Stop();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    ReleaseAllObjects();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // Freed components report until the registry is gone.
  GComponentFreedHook.Clear(this);
  FState = psStopped;
  LogMessage(Pick(QStringLiteral("[Session] Stopped|[Oturum] Durduruldu")));
  if (failure) std::rethrow_exception(failure);
}

void TQvProjectSession::LoadUnit(const QString& unitName, const QString& sourceCode, const QString& designResource,
                                 const TQvLineMap& inserted) {
  RequireRunning();
  FRuntime->AddUnit(unitName, sourceCode, designResource, inserted);
}

void TQvProjectSession::Compile() {
  RequireRunning();
  FRuntime->Compile();
}

bool TQvProjectSession::RunUnit(const QString& unitName) {
  RequireRunning();
  if (!TryEnterRun()) {
    LogMessage(Pick(QStringLiteral("[Session] Busy; the run was skipped, session %1|[Oturum] Meşgul; çalıştırma atlandı, oturum %1"))
                   .arg(FSessionId));
    return false;
  }
  // Set only once the guard is held, so a skipped run does not change the unit name shown when a
  // form opens.
  FLastRunUnitName = unitName;
  // The destructor gives the guard back even when the runtime throws; otherwise every later run
  // would be refused as busy.
  struct Leave {
    TQvProjectSession* s;
    ~Leave() { s->LeaveRun(); }
  } leave{this};
  FRuntime->RunUnit(unitName);
  return true;
}

// Works under the same guard as RunUnit but leaves FLastRunUnitName alone, so a form opened from
// here is logged under the unit that RunUnit ran last.
bool TQvProjectSession::RunProc(const QString& procPath) {
  RequireRunning();
  if (!TryEnterRun()) {
    LogMessage(Pick(QStringLiteral("[Session] Busy; the run was skipped, session %1|[Oturum] Meşgul; çalıştırma atlandı, oturum %1"))
                   .arg(FSessionId));
    return false;
  }
  struct Leave {
    TQvProjectSession* s;
    ~Leave() { s->LeaveRun(); }
  } leave{this};
  FRuntime->RunProc(procPath);
  return true;
}

bool TQvProjectSession::TryEnterRun() {
  int expected = 0;
  // Moves the guard from 0 to 1 in one atomic step. It does not count nesting: a run requested
  // from inside a run is refused, even on the same thread.
  return FBusy.compare_exchange_strong(expected, 1);
}

void TQvProjectSession::LeaveRun() { FBusy.exchange(0); }

// The runtime is asked too, because it can be executing a script that did not come through this
// session's guard.
bool TQvProjectSession::IsBusy() const { return FBusy.load() != 0 || (FRuntime && FRuntime->IsRunning()); }

// ---- registry ----

bool TQvProjectSession::IsRegistered(TObject* obj) const {
  // Compares addresses only and never dereferences, so it can be asked about any pointer.
  return std::any_of(FRegistered.begin(), FRegistered.end(), [obj](const Entry& e) { return e.Object == obj; });
}

void TQvProjectSession::RegisterObject(TObject* obj) {
  if (!obj) return;
  // A second report of the same object adds no second entry, which keeps ObjectCount correct.
  if (!IsRegistered(obj)) FRegistered.push_back({obj, TWeakRef<TObject>(obj)});
  if (auto* c = dynamic_cast<TComponent*>(obj)) {
    TQuorvelRttiBridge::RegisterForFreeNotification(c);
  } else if (TForm* f = FCurrentBuildForm.Get()) {
    // An object that is not a component has no Owner to follow, so it is tied to the form
    // registered most recently; closing that form will free it.
    FNonComponentOwners.insert(obj, TWeakRef<TForm>(f));
  }
  if (auto* form = dynamic_cast<TForm*>(obj)) {
    // From here on, new non-component objects belong to this form.
    FCurrentBuildForm = TWeakRef<TForm>(form);
    if (!FAutoQuiet)
      LogMessage(Pick(QStringLiteral("[Test] Form opened (unit=%1) — %2 — objects: %3|[Test] Ekran açıldı (unit=%1) — %2 — Canlı nesne: %3"))
                     .arg(FLastRunUnitName, Qv::MemoryLine())
                     .arg(ObjectCount()));
  }
}

// Removes the bookkeeping without freeing anything. The pointer serves only as a key, so the
// object may already be partly destroyed.
void TQvProjectSession::ForgetObject(TObject* obj) {
  if (!obj) return;
  FRegistered.erase(std::remove_if(FRegistered.begin(), FRegistered.end(), [obj](const Entry& e) { return e.Object == obj; }),
                    FRegistered.end());
  FNonComponentOwners.remove(obj);
}

// Takes a closing form and everything it owns out of the registry. Components are only forgotten,
// as their owner frees them, while the non-components tied to the form are freed here. A form with
// three components and one string list logs 4 objects released (+1 non-components).
void TQvProjectSession::UnregisterObjectTree(TObject* obj) {
  if (!obj) return;
  int components = 0;
  auto ownedBy = [obj](TObject* o) {
    if (o == obj) return true;
    auto* c = dynamic_cast<TComponent*>(o);
    // Follows the owner chain to its end, so a component nested several owners deep still counts
    // as part of the tree.
    for (TComponent* owner = c ? c->Owner() : nullptr; owner; owner = owner->Owner())
      if (static_cast<TObject*>(owner) == obj) return true;
    return false;
  };
  // Walks backwards so that removing an entry does not shift the ones still to be visited.
  for (qsizetype i = FRegistered.size() - 1; i >= 0; --i) {
    TObject* o = FRegistered[i].Ref.Get();
    if (o && ownedBy(o)) {
      FRegistered.removeAt(i);
      ++components;
    }
  }
  QVector<TObject*> others;
  for (auto it = FNonComponentOwners.begin(); it != FNonComponentOwners.end();) {
    // Objects whose form has died are swept up along with those of the closing form, since no
    // later close could claim them.
    if (static_cast<TObject*>(it.value().Get()) == obj || !it.value().IsAlive()) {
      others << it.key();
      it = FNonComponentOwners.erase(it);
    } else {
      ++it;
    }
  }
  int freed = 0;
  // Freeing starts only after the hash walk is over, because a destructor can lead back into
  // ForgetObject and change the hash.
  for (TObject* o : others) {
    // Has to be determined before ForgetObject erases the entry. The weak reference tells whether
    // a script has already freed the object, which prevents a second free.
    const bool live = std::any_of(FRegistered.begin(), FRegistered.end(),
                                  [o](const Entry& e) { return e.Object == o && e.Ref.IsAlive(); });
    ForgetObject(o);
    if (live) {
      TObject::Free(o);
      ++freed;
    }
  }
  if (static_cast<TObject*>(FCurrentBuildForm.Get()) == obj) FCurrentBuildForm = TWeakRef<TForm>();
  if ((components || freed) && !FAutoQuiet)
    LogMessage(Pick(QStringLiteral("[Session] Form closed: %1 objects released (+%2 non-components) — %3 — objects: %4|[Oturum] Form kapatıldı: %1 nesne serbest (+%2 TComponent olmayan) — %3 — Canlı nesne: %4"))
                   .arg(components)
                   .arg(freed)
                   .arg(Qv::MemoryLine())
                   .arg(ObjectCount()));
}

void TQvProjectSession::ReleaseAllObjects() {
  // Taken first, because closing and freeing below shrink the registry before the count is logged.
  const int count = ObjectCount();
  // Forms leave their owners and close (their close handling frees them).
  const QVector<Entry> snapshot = FRegistered;
  // Iterates over a copy, since closing a form can erase registry entries. A form that went away
  // with an earlier one yields null and is skipped.
  for (const Entry& e : snapshot) {
    auto* form = dynamic_cast<TForm*>(e.Ref.Get());
    if (!form) continue;
    if (TComponent* owner = form->Owner()) owner->RemoveComponent(form);
    // A form that raises on closing must not keep the remaining ones open.
    try {
      form->Close();
    } catch (...) {
    }
  }
  // Then every live object whose owner is not registered itself (owners free their own).
  QVector<TWeakRef<TObject>> toFree;
  for (const Entry& e : FRegistered) {
    TObject* o = e.Ref.Get();
    if (!o || IsForm(o)) continue;
    auto* c = dynamic_cast<TComponent*>(o);
    // Freeing this component directly as well as through its registered owner would be redundant,
    // so only the top of each ownership tree is collected.
    if (c && c->Owner() && IsRegistered(c->Owner())) continue;
    toFree << e.Ref;
  }
  // Freeing one object can take others with it, so each weak reference is resolved again just
  // before its turn.
  for (const TWeakRef<TObject>& r : toFree)
    if (TObject* o = r.Get()) TObject::Free(o);
  FRegistered.clear();
  FNonComponentOwners.clear();
  FCurrentBuildForm = TWeakRef<TForm>();
  LogMessage(Pick(QStringLiteral("[Session] Cleanup: %1 objects released|[Oturum] Temizlik: %1 nesne serbest bırakıldı"))
                 .arg(QString::number(count)));
}

// ---- walkthrough ----

void TQvProjectSession::RunAutoWalkthroughCsv(const QString& unitNamesCsv, int stepDelayMs, int repeatCount) {
  // Blank parts are dropped and the others trimmed: " A, ,B" gives A and B.
  QStringList names;
  for (const QString& n : unitNamesCsv.split(u','))
    if (!n.trimmed().isEmpty()) names << n.trimmed();
  RunAutoWalkthrough(names, stepDelayMs, repeatCount);
}

void TQvProjectSession::RunAutoWalkthrough(const QStringList& unitNames, int stepDelayMs, int repeatCount) {
  RequireRunning();
  if (FAutoTimer) {
    LogMessage(Pick(QStringLiteral("[Test] Walkthrough already running; ignored|[Test] Otomatik gezinti zaten çalışıyor, yok sayıldı")));
    return;
  }
  if (unitNames.isEmpty()) {
    LogMessage(Pick(QStringLiteral("[Test] Walkthrough: unit list is empty|[Test] Otomatik gezinti: unit listesi boş")));
    return;
  }
  // Zero or negative lap counts become one lap.
  FAutoRepeatCount = std::max(1, repeatCount);
  FAutoBaseUnitCount = int(unitNames.size());
  FAutoQuiet = FAutoRepeatCount > 5;
  FAutoUnits.clear();
  // The laps are laid out as one flat list, so a single index tracks progress: 3 screens and 2
  // laps make 6 steps.
  for (int i = 0; i < FAutoRepeatCount; ++i) FAutoUnits += unitNames;
  // AutoOpenStep increments before it reads, so the first step uses index 0.
  FAutoIndex = -1;
  FAutoStepDelayMs = stepDelayMs;
  FAutoMemBefore = Qv::ProcessMemoryMB();
  FAutoHeapBefore = Qv::HeapMemoryMB();
  FAutoObjBefore = ObjectCount();
  // Forms already open now are remembered so that the close steps leave them alone.
  FAutoBaselineForms.clear();
  for (const Entry& e : FRegistered)
    if (TObject* o = e.Ref.Get(); o && IsForm(o)) FAutoBaselineForms << o;
  if (FAutoRepeatCount == 1)
    LogMessage(Pick(QStringLiteral("[Test] Walkthrough starting: %1 screens — %2 — objects: %3|[Test] Otomatik gezinti başlıyor: %1 ekran — %2 — Canlı nesne: %3"))
                   .arg(FAutoBaseUnitCount)
                   .arg(Qv::MemoryLine())
                   .arg(ObjectCount()));
  else
    LogMessage(Pick(QStringLiteral("[Test] Stress test starting: %1 laps x %2 screens = %3 steps — %4 — objects: %5|[Test] Stres testi başlıyor: %1 tur x %2 ekran = %3 adım — %4 — Canlı nesne: %5"))
                   .arg(FAutoRepeatCount)
                   .arg(FAutoBaseUnitCount)
                   .arg(FAutoUnits.size())
                   .arg(Qv::MemoryLine())
                   .arg(ObjectCount()));
  FAutoTimer = std::make_unique<QTimer>();
  // Each step arms the next one itself, so a slow screen delays the sequence instead of letting
  // timeouts pile up.
  FAutoTimer->setSingleShot(true);
  // The first step waits for the event loop: started from a script through a hook, an immediate
  // RunUnit would find the guard taken.
  ArmTimer(50, &TQvProjectSession::AutoOpenStep);
}

void TQvProjectSession::ArmTimer(int intervalMs, void (TQvProjectSession::*step)()) {
  // The step that calls this may have run a unit that stopped the walkthrough, in which case there
  // is no timer left to arm.
  if (!FAutoTimer) return;
  // Without this the previous step would stay connected, and one timeout would both open and
  // close.
  FAutoTimer->disconnect();
  QObject::connect(FAutoTimer.get(), &QTimer::timeout, [this, step] {
    try {
      (this->*step)();
    } catch (...) {
      // Nothing of a step may leave the timer's handler (a close the form refused, say).
    }
  });
  FAutoTimer->start(intervalMs);
}

void TQvProjectSession::AutoOpenStep() {
  if (FAutoTimer) FAutoTimer->stop();
  ++FAutoIndex;
  if (FAutoIndex >= FAutoUnits.size() || FState != psRunning) {
    FinishAutoWalkthrough();
    return;
  }
  const QString unit = FAutoUnits[FAutoIndex];
  if (!FAutoQuiet) {
    // The unit name is appended rather than passed through arg, so a percent sign in it is kept
    // literally.
    LogMessage(Pick(QStringLiteral("[Test] Opening: |[Test] Açılıyor: ")) + unit);
  } else if (FAutoBaseUnitCount > 0 && FAutoIndex % (FAutoBaseUnitCount * 100) == 0) {
    // A quiet run reports once per 100 laps. With 3 screens that is at indexes 0, 300 and 600, and
    // index 300 shows as lap 300 / 3 + 1 = 101.
    LogMessage(Pick(QStringLiteral("[Test] Progress: lap %1/%2 — %3 — objects: %4|[Test] İlerleme: tur %1/%2 — %3 — Canlı nesne: %4"))
                   .arg(FAutoIndex / FAutoBaseUnitCount + 1)
                   .arg(FAutoRepeatCount)
                   .arg(Qv::MemoryLine())
                   .arg(ObjectCount()));
  }
  try {
    RunUnit(unit);
  } catch (...) {
    // The unit's failure is logged where it happened; the walkthrough goes on with its close
    // step (which finds no new form) and the next screen.
  }
  ArmTimer(FAutoStepDelayMs, &TQvProjectSession::AutoCloseStep);
}

TForm* TQvProjectSession::FirstNewForm() const {
  // The registry keeps insertion order, so this finds the oldest live form opened since the
  // walkthrough began.
  for (const Entry& e : FRegistered) {
    auto* f = dynamic_cast<TForm*>(e.Ref.Get());
    if (f && !FAutoBaselineForms.contains(static_cast<TObject*>(f))) return f;
  }
  return nullptr;
}

void TQvProjectSession::AutoCloseStep() {
  if (FAutoTimer) FAutoTimer->stop();
  if (FState != psRunning) {
    FinishAutoWalkthrough();
    return;
  }
  // The index has not moved since the open step, so this is the unit that was just run.
  const QString unit = FAutoIndex >= 0 && FAutoIndex < FAutoUnits.size() ? FAutoUnits[FAutoIndex] : QString();
  if (TForm* f = FirstNewForm()) {
    if (!FAutoQuiet) LogMessage(Pick(QStringLiteral("[Test] Closing: |[Test] Kapatılıyor: ")) + unit);
    f->Close();
  } else {
    LogMessage(Pick(QStringLiteral("[Test] Warning: no open form for |[Test] UYARI: açık ekran yok: ")) + unit);
  }
  ArmTimer(FAutoStepDelayMs, &TQvProjectSession::AutoOpenStep);
}

void TQvProjectSession::FinishAutoWalkthrough() {
  // The timer's own signal may be running: it is freed later, not here.
  FAutoTimer->disconnect();
  // Moving the pointer leaves FAutoTimer null, which is what allows another walkthrough to start.
  // It also releases the timer parked by an earlier one.
  FDeadTimer = std::move(FAutoTimer);
  FAutoBaselineForms.clear();
  const double mem = Qv::ProcessMemoryMB(), heap = Qv::HeapMemoryMB();
  const int objs = ObjectCount();
  // The first call supplies nine values for %1 to %9 and the second fills %10 and %11. Going from
  // 10 to 12 objects ends the line with "10 -> 12 (+2)".
  LogMessage(Pick(QStringLiteral("[Test] Walkthrough finished: %1 laps — memory: %2 MB -> %3 MB (%4 MB) — %5: %6 MB -> %7 MB (%8 MB) — objects: %9 -> %10 (%11)|[Test] Otomatik gezinti bitti: %1 tur — Bellek: %2 MB -> %3 MB (%4 MB) — %5: %6 MB -> %7 MB (%8 MB) — Canlı nesne: %9 -> %10 (%11)"))
                 .arg(QString::number(FAutoRepeatCount), QString::number(FAutoMemBefore, 'f', 1),
                      QString::number(mem, 'f', 1), Signed(mem - FAutoMemBefore), Qv::HeapLabel(),
                      QString::number(FAutoHeapBefore, 'f', 1), QString::number(heap, 'f', 1),
                      Signed(heap - FAutoHeapBefore), QString::number(FAutoObjBefore))
                 .arg(QString::number(objs), Signed(objs - FAutoObjBefore)));
}

void TQvProjectSession::StopAutoWalkthrough() {
  if (!FAutoTimer) return;
  FAutoTimer->stop();
  FAutoTimer->disconnect();
  // Parked rather than destroyed, because a unit run by a timer step can lead here while that
  // timer's signal is still being handled.
  FDeadTimer = std::move(FAutoTimer);
  FAutoBaselineForms.clear();
  LogMessage(Pick(QStringLiteral("[Test] Walkthrough stopped|[Test] Otomatik gezinti durduruldu")));
}
