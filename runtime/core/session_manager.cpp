/*
 * Carries one project at a time from source text to a running session and back to none. Loading
 * builds a fresh runtime, checks the ordered units, loads them and compiles; RunEntry then starts
 * the entry unit, so it has an effect only after a successful load. FSession and FProject are the
 * shared state, and a null FSession means no project is open. A failed load or run hands the
 * session to the main queue to be freed later, while a close stops it in place or, if a script
 * still runs, retries on a timer.
 */
#include "runtime/core/session_manager.h"

#include "platform/os/mainqueue.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "runtime/core/engine_script_runtime.h"
#include "runtime/core/error_translator.h"
#include "runtime/core/script_validator.h"
#include "runtime/core/source_rewrites.h"
#include "runtime/core/ui_language.h"
#include "runtime/core/unit_ordering.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/hooks/script_api_link.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Takes text with an English and a Turkish half around '|'. Callers fill the placeholders after
// picking, so a '|' inside an inserted name or error detail cannot affect the choice.
QString Pick(const QString& text) { return Qv::PickUiText(text); }


// Stops, resets and frees a session that left its manager, once the current call returned.
void FreeFromQueue(std::unique_ptr<TQvProjectSession> session) {
  if (!session) return;
  // A lambda that captures a unique_ptr cannot be copied; the shared holder keeps the queued
  // callback copyable while the session still has one owner.
  auto holder = std::make_shared<std::unique_ptr<TQvProjectSession>>(std::move(session));
  MainQueue::ForceQueue([holder] {
    try {
      (*holder)->Stop();
    } catch (...) {
    }
    // Each step has its own catch, so a failing Stop prevents neither the project reset nor the
    // release of the session below.
    try {
      QV_SCRIPT_API(ResetProjectState);
    } catch (...) {
    }
    holder->reset();
  });
}

// How often a deferred close looks again whether the script has finished.
constexpr int kDeferredCloseRetryMs = 50;

} // namespace

TQvSessionManager::~TQvSessionManager() {
  FClosePending = false;
  FSession.reset();
}

// For failure paths where an exception raised inside the session is still being handled. FSession
// is null as soon as this returns, so IsBusy() answers false and Session() null, while the object
// itself lives on until the queue reaches it.
void TQvSessionManager::DropSessionLater() {
  std::unique_ptr<TQvProjectSession> taken = std::move(FSession);
  FProject = TQvProject();
  FreeFromQueue(std::move(taken));
}

void TQvSessionManager::LoadAndCompile(const TQvProject& project, const TQvRuntimeLogEvent& logHandler,
                                       const QString& userGuid, const QString& userDisplayName, int userProfile) {
  // Must come before CloseSession: with a busy session that call only defers and returns, and the
  // code below would then replace a session whose script is still running.
  if (FSession && FSession->IsBusy())
    throw EQuorvelException(QStringLiteral("Proje scripti halen çalışıyor; yinelenen açma veya yenileme isteği iptal edildi."));
  CloseSession();
  FProject = project;
  auto runtime = std::make_shared<TQvEngineScriptRuntime>();
  FSession = std::make_unique<TQvProjectSession>(project.FirmGuid, project.Guid, project.Name, runtime);
  // Captures the handler by reference, so this lambda must not outlive the call. An empty handler
  // makes it do nothing.
  auto log = [&logHandler](const QString& m) {
    if (logHandler) logHandler(m);
  };
  // From here on a failure of any step ends in the outer catch, which drops the half-built session
  // and rethrows. The inner catches only add which stage or unit failed.
  try {
    FSession->SetLogHandler(logHandler);
    log(Pick(QStringLiteral("[Setup] Preparing the script engine…|[Hazırlık] Script motoru hazırlanıyor…")));
    try {
      FSession->Start();
    } catch (...) {
      throw EQuorvelException(
          Pick(QStringLiteral("The script engine could not start (native class registration, before your script). "
                              "Detail: %1|Script motoru hazırlanamadı (native sınıf kaydı, scriptten önce). Ayrıntı: %1"))
              .arg(ExceptionMessage(std::current_exception())));
    }
    QV_SCRIPT_API(SetProjectIdentity, project.FirmGuid, project.Guid, project.Name);
    QV_SCRIPT_API(SetUserIdentity, userGuid, userDisplayName, userProfile);

    const QVector<TQvScriptUnit> ordered = Qv::OrderProjectUnits(project);
    // Two units of one name would load into one engine unit: refuse before anything runs.
    QSet<QString> seen;
    for (const TQvScriptUnit& u : ordered) {
      // Names are compared trimmed and without regard to case, so "Main" and " main " collide.
      // Units with a blank name are left out of the check.
      const QString key = u.UnitName.trimmed().toLower();
      if (key.isEmpty()) continue;
      if (seen.contains(key))
        throw EQuorvelException(Pick(QStringLiteral("[Validate] Two units are named '%1'; the script was not run.|[Doğrulama] '%1' adlı iki unit var; script çalıştırılmadı."))
                                    .arg(u.UnitName.trimmed()));
      seen.insert(key);
    }
    // A pass of its own, finished before the first unit is checked: a unit may use members that a
    // later unit declares, and these would be reported as unknown if registering and checking
    // shared one loop.
    for (const TQvScriptUnit& u : ordered) {
      TQvScriptValidator::RegisterUserDeclaredNames(u.UnitName, u.SourceCode);
      if (!u.DesignResource.trimmed().isEmpty()) {
        TQvScriptValidator::RegisterUnitNames(u.UnitName, Qv::DesignComponentNames(u.DesignResource));
        TQvScriptValidator::RegisterFormUnit(u.UnitName);
      }
    }
    for (const TQvScriptUnit& u : ordered) {
      log(Pick(QStringLiteral("[Validate] Checking unit: %1|[Doğrulama] Unit kontrol ediliyor: %1")).arg(u.UnitName));
      TQvLineMap map;
      // The text checked and loaded may have more lines than the stored source. The map filled
      // here leads its lines back to stored ones, and goes both to the validator's report and to
      // LoadUnit for later errors.
      const QString text = Qv::InsertMissingUses(Qv::WithPlainSpaces(u.SourceCode), u.UnitName, project, &map);
      QStringList unknown;
      TQvScriptValidator::FindUnknownMembers(u.UnitName, text, unknown, [&map](int l) { return map.ToStored(l); });
      if (!unknown.isEmpty()) {
        // The reported line numbers are already stored ones, so the quoted line must come from the
        // stored source; looking it up in `text` could show a different line.
        const QString stored = Qv::WithPlainSpaces(u.SourceCode);
        QString all;
        for (QString& entry : unknown) {
          const QString src = Qv::SourceLineText(stored, Qv::LineFromValidatorMessage(entry));
          if (!src.isEmpty()) entry += QStringLiteral("\r\n") + Pick(QStringLiteral("  Source line: |  Kaynak satır: ")) + src;
          log(Pick(QStringLiteral("[Validate] |[Doğrulama] ")) + entry);
          all += entry + QStringLiteral("\r\n");
        }
        // The count is filled in before the list. The other way round, a "%1" in a quoted source
        // line would be taken for a placeholder. All unknown names of this unit are listed, but
        // units after it are not checked.
        throw EQuorvelException(
            Pick(QStringLiteral("[Validate] %1 unknown property/method found; the script was not run:\r\n%2|[Doğrulama] %1 "
                                "tanımsız property/metot bulundu; script çalıştırılmadı:\r\n%2"))
                .arg(unknown.size())
                .arg(all));
      }
      try {
        FSession->LoadUnit(u.UnitName, text, u.DesignResource, map);
      } catch (...) {
        throw EQuorvelException(
            Pick(QStringLiteral("Unit '%1' could not be loaded into the script engine. Detail: %2|Unit '%1' script "
                                "motoruna yüklenemedi. Ayrıntı: %2"))
                .arg(u.UnitName, ExceptionMessage(std::current_exception())));
      }
    }
    const QString entry = Qv::EntryUnitName(project);
    log(Pick(QStringLiteral("[Compile] Compiling %1 unit(s); entry: %2|[Derleme] %1 unit derleniyor; giriş: %2"))
            .arg(project.Units.size())
            .arg(entry));
    try {
      FSession->Compile();
    } catch (...) {
      throw EQuorvelException(Pick(QStringLiteral("The project could not be compiled. Entry unit '%1'. Detail: "
                                                  "%2|Proje derlenemedi. Giriş unit'i '%1'. Ayrıntı: %2"))
                                  .arg(entry, ExceptionMessage(std::current_exception())));
    }
  } catch (...) {
    // The session goes to the queue instead of being destroyed here, and the bare throw passes on
    // the exception the inner catches have already worded.
    DropSessionLater();
    throw;
  }
}

void TQvSessionManager::OpenProject(const TQvProject& project, const TQvRuntimeLogEvent& logHandler,
                                    const QString& userGuid, const QString& userDisplayName, int userProfile) {
  LoadAndCompile(project, logHandler, userGuid, userDisplayName, userProfile);
  RunEntry();
}

// Returns quietly without a session or without an entry unit, in which case the loaded session
// stays open. If the unit throws, the session is dropped and the caller gets a new exception that
// names the unit, so a host must not keep a pointer from Session() across a failure.
void TQvSessionManager::RunEntry() {
  if (!FSession) return;
  const QString entry = Qv::EntryUnitName(FProject);
  if (entry.isEmpty()) return;
  FSession->LogMessage(Pick(QStringLiteral("[Run] Starting unit: %1|[Çalıştırma] Unit başlatılıyor: %1")).arg(entry));
  try {
    FSession->RunUnit(entry);
  } catch (...) {
    // The engine's stack dump stays out of this text as it stays out of the log: hosts show
    // it and write it to their error output.
    const QString detail = Qv::RedactStackContent(ExceptionMessage(std::current_exception()));
    DropSessionLater();
    throw EQuorvelException(Pick(QStringLiteral("A native error occurred while running unit '%1'. Compile succeeded. "
                                                "Detail: %2|Unit '%1' çalışırken native hata oluştu. Derleme başarılıydı. "
                                                "Ayrıntı: %2"))
                                .arg(entry, detail));
  }
}

// Null when there is no session or when its runtime does not implement the debugger interface. The
// result shares ownership of the runtime, so a caller that holds it keeps the runtime alive after
// the session is gone.
IQvScriptDebuggerPtr TQvSessionManager::Debugger() const {
  if (!FSession || !FSession->Runtime()) return nullptr;
  return std::dynamic_pointer_cast<IQvScriptDebugger>(FSession->Runtime());
}

void TQvSessionManager::ExportApiJSON(const QString& fileName) {
  if (!FSession || !FSession->Runtime())
    throw EQuorvelException(QStringLiteral("Script API export requires an active compiled session (Compile first)."));
  if (fileName.trimmed().isEmpty()) throw EQuorvelException(QStringLiteral("Script API export path is empty."));
  FSession->Runtime()->ExportApiJSON(fileName);
}

// Closes at once when the session is idle. When it is busy the call returns with the session still
// open and a retry scheduled, so callers cannot assume that FSession is null afterwards.
void TQvSessionManager::CloseSession() {
  if (!FSession) return;
  if (FSession->IsBusy()) {
    FSession->LogMessage(Pick(QStringLiteral("[Session] Close was deferred because the script is still running.|[Oturum] "
                                             "Script çalışırken gelen kapatma isteği ertelendi.")));
    // Only one chain of retries runs at a time; further close requests during the same script are
    // logged and otherwise change nothing.
    if (!FClosePending) {
      FClosePending = true;
      // Used only for comparison with the current session and never dereferenced, so it may
      // outlive the object it points to.
      TQvProjectSession* target = FSession.get();
      // Closes once guard and engine are free, unless the session went meanwhile.
      auto retry = std::make_shared<std::function<void()>>();
      std::weak_ptr<int> alive = FAliveToken;
      // The function must not own itself: a strong capture would form a cycle and it would never
      // be freed. The waiting timer's lambda holds the strong reference instead, so the function
      // lives as long as a retry is due.
      std::weak_ptr<std::function<void()>> self = retry;
      *retry = [this, target, alive, self] {
        if (alive.expired()) return;
        auto retry = self.lock();
        // The session was closed or replaced in the meantime, for example by a direct
        // CloseSession, so there is nothing left for this request to close.
        if (!FClosePending || FSession.get() != target) {
          FClosePending = false;
          return;
        }
        // Still busy, so another timer is armed. A script that ends 120 ms after the request is
        // closed by the third look, at about 150 ms.
        if (FSession->IsBusy()) {
          QTimer::singleShot(kDeferredCloseRetryMs, [retry] { (*retry)(); });
          return;
        }
        FClosePending = false;
        CloseSession();
      };
      QTimer::singleShot(kDeferredCloseRetryMs, [retry] { (*retry)(); });
    }
    return;
  }
  FClosePending = false;
  // Taken out of the member before Stop, so anything that runs during the stop sees no open
  // session, and a nested CloseSession returns immediately.
  std::unique_ptr<TQvProjectSession> session = std::move(FSession);
  FProject = TQvProject();
  const int before = session->ObjectCount();
  // Holds the first error while the remaining steps go on: the log line, the project reset and the
  // release of the session happen even if Stop throws. It is rethrown once all of them are done.
  std::exception_ptr failure;
  try {
    session->Stop();
  } catch (...) {
    failure = std::current_exception();
  }
  session->LogMessage(Pick(QStringLiteral("[Session] Closed — objects: %1 -> %2|[Oturum] Kapatıldı — nesne: %1 -> %2"))
                          .arg(before)
                          .arg(session->ObjectCount()));
  try {
    QV_SCRIPT_API(ResetProjectState);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  session.reset();
  if (failure) std::rethrow_exception(failure);
}

bool TQvSessionManager::IsBusy() const { return FSession && FSession->IsBusy(); }

int TQvSessionManager::CurrentObjectCount() const { return FSession ? FSession->ObjectCount() : 0; }

// True only when there is no session and all four script hooks are unassigned. While a close is
// deferred it is false, because the session still exists.
bool TQvSessionManager::IsCleanAfterClose() const {
  return !FSession && !GComponentCreatedHook.Assigned() && !GScriptLogHook.Assigned() && !GRunUnitHook.Assigned() &&
         !GSleepHook.Assigned();
}

// Runs Counter.Tick on the calling thread while a worker tries to enter the same session 300 ms
// later. The guard is shown to work if that attempt is refused; if Tick has already finished by
// then, the attempt succeeds and the log says the timing missed.
void TQvSessionManager::RunBusyGuardTest() {
  if (!FSession) return;
  bool hasCounter = false;
  for (const TQvScriptUnit& u : FProject.Units)
    if (u.UnitName.compare(QLatin1String("Counter"), Qt::CaseInsensitive) == 0) hasCounter = true;
  if (!hasCounter) {
    FSession->LogMessage(Pick(QStringLiteral("[Demo] Open the Counter Demo project for the busy-guard test (Counter unit "
                                             "required)|[Demo] Busy-guard testi için Sayaç Demo projesini açın (Counter unit gerekli)")));
    return;
  }
  FSession->LogMessage(Pick(QStringLiteral("[Demo] Busy-guard test starting: main thread will stay busy for 2s|[Demo] "
                                           "Busy-guard testi başlıyor: ana thread 2 sn meşgul kalacak")));
  std::atomic<bool> rejected{false};
  TQvProjectSession* session = FSession.get();
  std::thread worker([session, &rejected] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A successful entry has to be left again, or the session would keep counting as busy.
    if (session->TryEnterRun()) session->LeaveRun();
    else rejected.store(true);
  });
  try {
    session->RunProc(QStringLiteral("Counter.Tick"));
  } catch (...) {
    // The worker uses `rejected` and must be joined on this path too; destroying a thread that is
    // still joinable terminates the process.
    worker.join();
    throw;
  }
  worker.join();
  session->LogMessage(rejected.load()
                          ? Pick(QStringLiteral("[Demo] Background call 2 was REJECTED — busy-guard is working|[Demo] Arka "
                                                "plandan gelen 2. çağrı REDDEDİLDİ — busy-guard çalışıyor"))
                          : Pick(QStringLiteral("[Demo] Background call 2 was not seen as busy (timing missed)|[Demo] Arka "
                                                "plandan gelen 2. çağrı meşgul BULUNAMADI (zamanlama tutmadı)")));
  session->LogMessage(Pick(QStringLiteral("[Demo] Main thread call finished|[Demo] Ana thread çağrısı tamamlandı")));
}

// Returns 1 if the unit ran, and 0 if RunUnit reports false, no session is open or no name
// results. A name with no matching unit throws. A custom name takes precedence over the template;
// template 3 without one gives "Customer", which is tried as Customer, uCustomer, FrmCustomer,
// uCustomerForm and CustomerForm.
int TQvSessionManager::OpenLegacyForm(int formTemplate, const QString& customFormName) {
  if (!FSession) return 0;
  // By template, in the templates' stored order.
  static const char* const kBaseNames[] = {"",       "Item",   "Product",  "Customer",     "Task",       "Employee",
                                           "Thread", "Type",   "Member",   "Group",        "Master",     "Activity",
                                           "ThreadDetail", "BaseCustom", "ThreadsView", "Pollaro"};
  constexpr int kTemplateCount = int(sizeof(kBaseNames) / sizeof(kBaseNames[0]));
  QString base = customFormName.trimmed();
  if (base.isEmpty() && formTemplate >= 0 && formTemplate < kTemplateCount)
    base = QString::fromLatin1(kBaseNames[formTemplate]);
  if (base.isEmpty()) return 0;
  const QStringList candidates = {base, "u" + base, "Frm" + base, "u" + base + "Form", base + "Form"};
  // The candidates form the outer loop, so an earlier spelling wins whatever the order of the
  // units in the project.
  for (const QString& c : candidates)
    for (const TQvScriptUnit& u : FProject.Units)
      if (u.UnitName.compare(c, Qt::CaseInsensitive) == 0) return FSession->RunUnit(u.UnitName) ? 1 : 0;
  throw EQuorvelException(QStringLiteral("Açılacak form unit'i projede bulunamadı: %1").arg(base));
}

void TQvSessionManager::SaveProjectAs(const QString& fileName) {
  if (fileName.trimmed().isEmpty()) throw EQuorvelException(QStringLiteral("Proje dosya adı boş olamaz."));
  // The name comes from a script: it may only write inside the user's documents folder.
  const QString docs = QDir::cleanPath(QFileInfo(Paths::DocumentsDir()).absoluteFilePath());
  // A relative name is placed under the documents folder and an absolute one stays as it is.
  // Cleaning resolves ".." parts first, so the prefix test below sees the real destination.
  const QString target = QDir::cleanPath(QDir(docs).absoluteFilePath(fileName.trimmed()));
  // The added slash matters: without it a sibling such as "Documents2" would pass as being inside
  // "Documents".
  if (!target.startsWith(docs + u'/'))
    throw EQuorvelException(QStringLiteral("Proje dosyası belgeler klasörünün dışına yazılamaz: %1").arg(fileName));
  // The folder has to exist before the next check, since canonicalFilePath returns an empty string
  // for a path that does not.
  Paths::ForceDirectories(QFileInfo(target).absolutePath());
  // A symbolic link inside the folder could still lead outside it.
  const QString realDir = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
  // The documents folder may itself be reached through a link, so both sides are resolved before
  // they are compared. Equality is allowed for files directly inside it.
  const QString realDocs = QFileInfo(docs).canonicalFilePath();
  if (realDir.isEmpty() || (realDir != realDocs && !realDir.startsWith(realDocs + u'/')))
    throw EQuorvelException(QStringLiteral("Proje dosyası belgeler klasörünün dışına yazılamaz: %1").arg(fileName));
  Qv::SaveProjectsToFile(target, {FProject});
}

void TQvSessionManager::ReloadFormData() { (void)QV_SCRIPT_API(ReloadActiveFormData); }
