/*
 * Runs one cloud project at a time, from build to close. OpenProject stores the identity, installs
 * the hooks that route calls to this runner and starts a build; BuildSucceeded gives the result to
 * the session manager and either announces the project or closes it again. Closing starts from
 * CloseProject or from the hook for the last script form, and is retried while the manager is
 * busy. FRunning, FBuildAttempt and FCloseRetryScheduled decide whether a new open is accepted,
 * and FAliveToken tells late callbacks that the runner is gone.
 */
#include "runtime/cloud/project_runner.h"

#include "runtime/cloud/app_session.h"
#include "runtime/cloud/asset_manager.h"
#include "runtime/cloud/cloud_texts.h"
#include "runtime/cloud/crash_reporter.h"
#include "runtime/cloud/legacy_form_params.h"
#include "runtime/cloud/project_script_service.h"
#include "runtime/core/session_manager.h"
#include "scriptapi/hooks/script_api_link.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"

#include <chrono>
#include <thread>

// The published OpenProject takes the identity and the member profile; its callbacks stay unset
// (the outcome shows in IsRunning and the identity).
QV_CLASS(TProjectRunner, TObject)
  .Method("OpenProject", qOverload<const QString&, const QString&, const QString&, int>(&TProjectRunner::OpenProject))
    .Params({"AFirmGuid", "AProjectGuid", "AProjectName", "AMemberProfile"})
  .Method("CloseProject", &TProjectRunner::CloseProject)
  .Method("IsRunning", &TProjectRunner::IsRunning)
QV_END_CLASS

TProjectRunner::TProjectRunner() = default;

// Queued calls are removed first because they hold this pointer. CloseProject may throw, and an
// exception leaving a destructor would end the process.
TProjectRunner::~TProjectRunner() {
  MainQueue::RemoveQueuedEvents(this);
  try {
    CloseProject();
  } catch (...) {
  }
  FManager.reset();
}

// Returns a copy made under the lock, so a later SetIdentity cannot change it while the caller
// uses it.
QString TProjectRunner::CurrentFirmGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFirmGuid;
}

QString TProjectRunner::CurrentProjectGuid() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FProjectGuid;
}

QString TProjectRunner::CurrentProjectName() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FProjectName;
}

void TProjectRunner::SetIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName) {
  std::lock_guard<std::mutex> guard(FLock);
  FFirmGuid = firmGuid;
  FProjectGuid = projectGuid;
  FProjectName = projectName;
}

// Both the form-shown hook and BuildSucceeded can get here for the same open; the flag lets the
// first one through. It is set before the callback, so a form shown from inside FOnOpened does not
// announce the project twice.
void TProjectRunner::NotifyOpened() {
  if (FOpenNotified)
    return;
  FOpenNotified = true;
  FRunning = true;
  if (FOnOpened)
    FOnOpened();
}

void TProjectRunner::RevealConsole() {
  if (FOnConsoleReveal)
    FOnConsoleReveal();
}

void TProjectRunner::OpenProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                                 int memberProfile, TProjectRunnerLog onLog, TProjectRunnerNotify onOpened,
                                 TProjectRunnerError onError, TProjectRunnerNotify onConsoleReveal) {
  // A build still pending counts as an open project: a second open meanwhile is refused.
  if (FRunning || FBuildAttempt) {
    // While a close is waiting for its retry, the call returns without using any callback.
    if (FCloseRetryScheduled)
      return;
    if (onError)
      onError(CloudText("A project is already open. Close it first.|Zaten açık bir proje var. Önce onu kapatın."));
    return;
  }
  SetIdentity(firmGuid, projectGuid, projectName);
  ResetAssetMap();

  // The hooks are installed under this pointer, and CloseProject has to pass the same one to
  // Clear.
  const void* me = this;
  GFetchProjectParamHook.Install(me, [this](const QString& m, const QString& p) { return HandleFetchProjectParam(m, p); });
  GCloudQueryHook.Install(me, [this](int s, const QString& g, const QString& f) { return HandleCloudQuery(s, g, f); });
  GCloudPostHook.Install(me, [this](int s, const QString& j) { return HandleCloudPost(s, j); });
  GCloudSqlSelectHook.Install(me, [this](const QString& q) { return HandleCloudSqlSelect(q); });
  GProjectUserDataHook.Install(me, [this](const QString& id) { return HandleProjectUserData(id); });
  GGetNotificationsHook.Install(me, [this](const QString& g, const QString& f) { return HandleGetNotifications(g, f); });
  GOpenLegacyFormHook.Install(me, [this](TOpenFormParams* params) {
    if (!FManager || !params)
      return false;
    const TQvLegacyFormRequest request = ReadLegacyFormRequest(params);
    return FManager->OpenLegacyForm(request.FormTemplate, request.CustomFormName) != 0;
  });
  GSaveProjectAsHook.Install(me, [this](const QString& fileName) {
    if (FManager)
      FManager->SaveProjectAs(fileName);
  });
  GReloadFormDataHook.Install(me, [this] {
    if (FManager)
      FManager->ReloadFormData();
  });
  // Stored after the refusal above, so a rejected open cannot replace the callbacks of the running
  // project.
  OnLog = std::move(onLog);
  FOnOpened = std::move(onOpened);
  FOpenNotified = false;
  FOnConsoleReveal = std::move(onConsoleReveal);
  GConsoleRevealHook.Install(me, [this] { RevealConsole(); });
  GScriptFormShownHook.Install(me, [this] { NotifyOpened(); });
  GSendNotificationHook.Install(me, [this](const QString& t, const QString& b, const QString& u) { return HandleSendNotification(t, b, u); });
  GSendNotifyAllUsersHook.Install(me, [this](const QString& t, const QString& b, const QString& w) { return HandleSendNotifyAllUsers(t, b, w); });
  GSendMailNoReplayHook.Install(me, [this](const QString& t, const QString& b, const QString& r) { return HandleSendMailNoReplay(t, b, r); });
  GLastNotificationErrorHook.Install(me, [this] { return LastNotificationError(); });
  GAllScriptFormsClosedHook.Install(me, [this] { HandleScriptFormClosed(); });

  std::weak_ptr<int> alive = FAliveToken;
  // The pointer itself marks this build; the 0 in it is not read. If the project is closed and
  // another opened meanwhile, FBuildAttempt differs and the old build's reply is ignored. It is
  // set before BuildProject, so a callback made during that call also finds its own attempt.
  const std::shared_ptr<int> attempt = std::make_shared<int>(0);
  FBuildAttempt = attempt;
  TProjectScriptService::BuildProject(
      CurrentFirmGuid(), CurrentProjectGuid(), CurrentProjectName(),
      [this, alive, attempt, memberProfile, onError](const TQvProject& project) {
        // The token is tested first, since FBuildAttempt may not be read once the runner is gone.
        if (alive.expired() || FBuildAttempt != attempt)
          return;
        FBuildAttempt.reset();
        BuildSucceeded(project, memberProfile, onError);
      },
      [this, alive, attempt, onError](const QString& message) {
        if (alive.expired() || FBuildAttempt != attempt)
          return;
        // Cleared before onError, so a handler that calls OpenProject again is not refused.
        FBuildAttempt.reset();
        if (onError)
          onError(message);
      });
}

void TProjectRunner::OpenProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                                 int memberProfile) {
  OpenProject(firmGuid, projectGuid, projectName, memberProfile, nullptr, nullptr, nullptr, nullptr);
}

void TProjectRunner::BuildSucceeded(const TQvProject& project, int memberProfile, const TProjectRunnerError& onError) {
  try {
    if (!FManager)
      FManager = std::make_unique<TQvSessionManager>();
    FManager->OpenProject(project, [this](const QString& line) { Log(line); }, GRunUserGuid, GRunUserName, memberProfile);
    FRunning = true;
    // A script that ends without leaving a form open has nothing to keep the project running, so
    // it is closed at once.
    if (QV_SCRIPT_API(HasOpenScriptForm)) {
      NotifyOpened();
    } else {
      // OnClosed is moved out and set to null so that it fires once; a moved-from std::function is
      // not guaranteed to be empty.
      TProjectRunnerNotify closed = std::move(OnClosed);
      OnClosed = nullptr;
      CloseProject();
      if (closed)
        closed();
    }
  } catch (const Exception& e) {
    TCrashReporter::CaptureScriptError(e.Message());
    if (onError)
      onError(e.Message());
  }
}

void TProjectRunner::HandleScriptFormClosed() {
  if (OnClosing)
    OnClosing();
  std::weak_ptr<int> alive = FAliveToken;
  // The close is queued so that the hook's caller can return before the session is torn down.
  MainQueue::ForceQueue(
      [this, alive] {
        if (!alive.expired())
          CloseAfterFormsClosed();
      },
      this);
}

void TProjectRunner::CloseAfterFormsClosed() {
  TProjectRunnerNotify closed = std::move(OnClosed);
  OnClosed = nullptr;
  CloseProject();
  if (closed)
    closed();
}

void TProjectRunner::CloseProject() {
  if (FManager && FManager->IsBusy()) {
    // The flag keeps repeated calls from starting more threads. Each retry clears it and calls
    // CloseProject again, so a manager busy for 120 ms is tried at about 50, 100 and 150 ms. Until
    // then FRunning and the hooks stay as they are.
    if (!FCloseRetryScheduled) {
      FCloseRetryScheduled = true;
      std::weak_ptr<int> alive = FAliveToken;
      std::thread([this, alive] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        MainQueue::Queue(
            [this, alive] {
              if (alive.expired())
                return;
              FCloseRetryScheduled = false;
              CloseProject();
            },
            this);
      }).detach();
    }
    return;
  }
  FCloseRetryScheduled = false;
  FRunning = false;
  FBuildAttempt.reset();  // a build still pending is dropped with the project
  const void* me = this;
  GOpenLegacyFormHook.Clear(me);
  GSaveProjectAsHook.Clear(me);
  GReloadFormDataHook.Clear(me);
  GProjectUserDataHook.Clear(me);
  GGetNotificationsHook.Clear(me);
  // The hooks cleared above can no longer be reached while the session closes; OnLog and the hooks
  // below stay until it has closed.
  if (FManager)
    FManager->CloseSession();
  OnLog = nullptr;
  FOnOpened = nullptr;
  FOpenNotified = false;
  FOnConsoleReveal = nullptr;
  GConsoleRevealHook.Clear(me);
  GScriptFormShownHook.Clear(me);
  GSendNotificationHook.Clear(me);
  GSendNotifyAllUsersHook.Clear(me);
  GSendMailNoReplayHook.Clear(me);
  GLastNotificationErrorHook.Clear(me);
  // Runs last, with FRunning already false, so the callback can open the next project. The stored
  // identity is not cleared and still names the closed one.
  TProjectRunnerNotify after = std::move(OnAfterClose);
  OnAfterClose = nullptr;
  if (after)
    after();
}

TProjectRunner& ProjectRunner() {
  static TProjectRunner runner;
  return runner;
}
