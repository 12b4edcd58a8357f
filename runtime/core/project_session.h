#pragma once
// One run of one project: a state machine around the runtime, a run guard that refuses a
// second run while one is in progress, a registry of every object the running scripts made
// (so closing a screen or stopping releases exactly what the scripts made) and an automatic
// walkthrough that opens and closes screens on a timer while logging memory and object counts.

#include "platform/component/weakref.h"
#include "runtime/core/script_runtime.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>

class QTimer;
class TComponent;
class TForm;
class TObject;

enum TQvProjectSessionState { psCreated, psStarting, psRunning, psStopping, psStopped };

class TQvProjectSession {
public:
  TQvProjectSession(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                    IQvScriptRuntimePtr runtime);
  ~TQvProjectSession();
  TQvProjectSession(const TQvProjectSession&) = delete;
  TQvProjectSession& operator=(const TQvProjectSession&) = delete;

  void Start();
  void Stop();
  TQvProjectSessionState State() const { return FState; }
  qint64 SessionId() const { return FSessionId; }
  const IQvScriptRuntimePtr& Runtime() const { return FRuntime; }

  void SetLogHandler(const TQvRuntimeLogEvent& handler) { FOnLog = handler; }
  void LogMessage(const QString& message);

  void LoadUnit(const QString& unitName, const QString& sourceCode, const QString& designResource,
                const TQvLineMap& inserted = TQvLineMap());
  void Compile();
  // False when the run guard was taken (the run was skipped and logged).
  bool RunUnit(const QString& unitName);
  bool RunProc(const QString& procPath);

  bool TryEnterRun();
  void LeaveRun();
  bool IsBusy() const;

  void RegisterObject(TObject* obj);
  void UnregisterObjectTree(TObject* obj);
  void ForgetObject(TObject* obj);
  int ObjectCount() const { return int(FRegistered.size()); }
  bool IsRegistered(TObject* obj) const;

  void RunAutoWalkthrough(const QStringList& unitNames, int stepDelayMs, int repeatCount);
  void RunAutoWalkthroughCsv(const QString& unitNamesCsv, int stepDelayMs, int repeatCount);
  void StopAutoWalkthrough();
  bool WalkthroughRunning() const { return FAutoTimer != nullptr; }

private:
  void RequireRunning() const;
  void InstallHooks();
  void ClearHooks();
  void ReleaseAllObjects();
  void AutoOpenStep();
  void AutoCloseStep();
  void FinishAutoWalkthrough();
  TForm* FirstNewForm() const;
  void ArmTimer(int intervalMs, void (TQvProjectSession::*step)());

  struct Entry {
    TObject* Object;
    TWeakRef<TObject> Ref;
  };
  qint64 FSessionId = 0;
  QString FFirmGUID, FProjectGUID, FProjectName;
  IQvScriptRuntimePtr FRuntime;
  TQvRuntimeLogEvent FOnLog;
  TQvProjectSessionState FState = psStopped;
  QVector<Entry> FRegistered;                 // insertion order
  QHash<TObject*, TWeakRef<TForm>> FNonComponentOwners;
  TWeakRef<TForm> FCurrentBuildForm;
  std::atomic<int> FBusy{0};
  std::unique_ptr<QTimer> FAutoTimer;
  std::unique_ptr<QTimer> FDeadTimer;  // a finished walkthrough's timer
  QStringList FAutoUnits;
  int FAutoIndex = -1;
  int FAutoStepDelayMs = 0;
  QVector<TObject*> FAutoBaselineForms;
  int FAutoBaseUnitCount = 0;
  int FAutoRepeatCount = 0;
  bool FAutoQuiet = false;
  double FAutoMemBefore = 0, FAutoHeapBefore = 0;
  int FAutoObjBefore = 0;
  QString FLastRunUnitName;
};
