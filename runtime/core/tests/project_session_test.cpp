// Project session on a recording runtime: states, hooks, the object registry and the
// walkthrough's unit list.
#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "runtime/core/project_session.h"
#include "runtime/core/tests/test_support.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Records each lifecycle, load and run call as one line of text, so a test can check both which
// calls the session made and their order. No script is executed: IsRunning stays false, and the
// log handler and the API export are ignored.
class TRecordingRuntime : public IQvScriptRuntime {
public:
  QStringList Calls;
  void Prepare() override { Calls << "Prepare"; }
  void AddUnit(const QString& n, const QString&, const QString&, const TQvLineMap&) override { Calls << "AddUnit " + n; }
  void Compile() override { Calls << "Compile"; }
  void RunUnit(const QString& n) override {
    Calls << "RunUnit " + n;
    if (OnRun) OnRun(n);
  }
  void RunProc(const QString& p) override { Calls << "RunProc " + p; }
  void Stop() override { Calls << "Stop"; }
  bool IsRunning() const override { return false; }
  void SetLogHandler(const TQvRuntimeLogEvent&) override {}
  void ExportApiJSON(const QString&) override {}
  // Runs after the call has been recorded, so a unit whose handler throws still appears in Calls.
  std::function<void(const QString&)> OnRun;
};

// A plain object that is no component (freed with the form that was being built).
class TPlainThing : public TObject {
public:
  // Counts live instances, which lets a test see that the session freed an object without touching
  // the dead pointer.
  static int Alive;
  TPlainThing() { ++Alive; }
  ~TPlainThing() override { --Alive; }
};
int TPlainThing::Alive = 0;

// Session is declared last and so destroyed first; a message logged while it goes down still finds
// a live Log list.
struct ProjectSessionTest : ::testing::Test {
  std::shared_ptr<TRecordingRuntime> Runtime = std::make_shared<TRecordingRuntime>();
  QStringList Log;
  std::unique_ptr<TQvProjectSession> Session;
  void SetUp() override {
    Session = std::make_unique<TQvProjectSession>("F", "P", "Demo", Runtime);
    Session->SetLogHandler([this](const QString& m) { Log << m; });
  }
};

} // namespace

TEST(ProjectSession, MissingRuntimeRaises) {
  EXPECT_THROW(TQvProjectSession("F", "P", "N", nullptr), EArgumentException);
}

TEST_F(ProjectSessionTest, StatesAndHooks) {
  // Units are accepted only in a started session. The refused call must not reach the runtime
  // either, which the comparison of Calls below confirms.
  EXPECT_THROW(Session->LoadUnit("Main", "", ""), EInvalidOperation);
  Session->Start();
  Session->Start();  // nothing in psRunning
  EXPECT_EQ(Session->State(), psRunning);
  // The hooks are global, so a session has to take them on Start and give them back on Stop, or
  // they would still point at a stopped session.
  EXPECT_TRUE(GComponentCreatedHook.Assigned());
  EXPECT_TRUE(GRunStressTestHook.Assigned());
  Session->LoadUnit("Main", "", "");
  Session->Stop();
  EXPECT_EQ(Session->State(), psStopped);
  EXPECT_FALSE(GComponentCreatedHook.Assigned());
  EXPECT_FALSE(GComponentFreedHook.Assigned());
  // A stopped session cannot be started again; a new run needs a new session object.
  EXPECT_THROW(Session->Start(), EInvalidOperation);
  // The whole list is compared: one "Prepare" despite two Start calls, and one "AddUnit Main"
  // despite two LoadUnit calls.
  EXPECT_EQ(Runtime->Calls, (QStringList{"Prepare", "AddUnit Main", "Stop"}));
  EXPECT_EQ(Log.first(), "[Session] Starting: Demo");
  EXPECT_EQ(Log.last(), "[Session] Stopped");
}

TEST_F(ProjectSessionTest, BusyRunIsSkipped) {
  Session->Start();
  // Takes the run mark by hand, which makes the session look as if a script were in progress.
  ASSERT_TRUE(Session->TryEnterRun());
  EXPECT_TRUE(Session->IsBusy());
  // A run during another run is reported through the result and the log, not through an exception.
  EXPECT_FALSE(Session->RunUnit("Main"));
  EXPECT_EQ(Log.last(), QString("[Session] Busy; the run was skipped, session %1").arg(Session->SessionId()));
  Session->LeaveRun();
  // RunUnit takes the run mark and gives it back itself, so the session is idle again afterwards
  // without a LeaveRun here.
  EXPECT_TRUE(Session->RunUnit("Main"));
  EXPECT_FALSE(Session->IsBusy());
}

TEST_F(ProjectSessionTest, RegistryReleasesWhatScriptsMade) {
  Session->Start();
  auto* form = new TForm();
  // No engine runs here, so the test announces each new object itself; this call is what puts it
  // in the registry.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(form));
  auto* button = new TComponent(form);
  GComponentCreatedHook.Invoke(static_cast<TObject*>(button));
  auto* thing = new TPlainThing();
  GComponentCreatedHook.Invoke(static_cast<TObject*>(thing));
  auto* loose = new TComponent();
  GComponentCreatedHook.Invoke(static_cast<TObject*>(loose));
  EXPECT_EQ(Session->ObjectCount(), 4);
  // A freed component leaves the registry.
  delete loose;
  // Nobody told the session about the deletion: the count drops from 4 to 3 through the
  // component's own destruction.
  EXPECT_EQ(Session->ObjectCount(), 3);
  // The form closes: its components are forgotten, the non-component is freed.
  GScriptFormClosedHook.Invoke(static_cast<TObject*>(form));
  EXPECT_EQ(TPlainThing::Alive, 0);
  EXPECT_EQ(Session->ObjectCount(), 0);
  // Three objects were left: the form and its button are the 2 released, and the plain thing is
  // the extra 1.
  EXPECT_TRUE(Log.last().startsWith("[Session] Form closed: 2 objects released (+1 non-components) — Bellek: "));
  // Closing only made the session forget the form, so the test still owns it and deletes it
  // exactly once.
  delete form;

  // Stop frees what is still registered, owners before what they own.
  auto* owner = new TComponent();
  GComponentCreatedHook.Invoke(static_cast<TObject*>(owner));
  GComponentCreatedHook.Invoke(static_cast<TObject*>(new TComponent(owner)));
  // The test deletes neither component. Freeing the owner also frees what it owns, so the order
  // matters: the owned one must not be freed a second time.
  Session->Stop();
  EXPECT_EQ(Session->ObjectCount(), 0);
  EXPECT_TRUE(Log.contains("[Session] Cleanup: 2 objects released"));
}

TEST_F(ProjectSessionTest, WalkthroughUnitListAndStates) {
  Session->Start();
  Session->RunAutoWalkthroughCsv(" , ", 1, 1);
  EXPECT_EQ(Log.last(), "[Test] Walkthrough: unit list is empty");
  // Blank entries are dropped and names trimmed, so " A, ,B " gives the two screens A and B.
  Session->RunAutoWalkthroughCsv(" A, ,B ", 1, 1);
  EXPECT_TRUE(Log.last().startsWith("[Test] Walkthrough starting: 2 screens — "));
  // No event has been processed since the last call, so that walkthrough is still under way and
  // this one is refused.
  Session->RunAutoWalkthroughCsv("A", 1, 1);
  EXPECT_EQ(Log.last(), "[Test] Walkthrough already running; ignored");
  // The walkthrough advances through the event loop. The time limit turns a walkthrough that hangs
  // into a failed check instead of an endless test.
  QElapsedTimer t;
  t.start();
  while (Session->WalkthroughRunning() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(Session->WalkthroughRunning());
  EXPECT_EQ(Runtime->Calls.filter("RunUnit"), (QStringList{"RunUnit A", "RunUnit B"}));
  // The recording runtime opens no form, so the walkthrough warns and goes on to the next screen.
  EXPECT_TRUE(Log.contains("[Test] Warning: no open form for A"));
  EXPECT_TRUE(Log.last().startsWith("[Test] Walkthrough finished: 1 laps — memory: "));
  EXPECT_TRUE(Log.last().endsWith("objects: 0 -> 0 (+0)"));

  // A failing screen does not stop the walkthrough: its close step and the next screen follow.
  Runtime->Calls.clear();
  // Only A throws. Its call is recorded before the throw, so the expected list still holds both
  // units.
  Runtime->OnRun = [](const QString& unit) {
    if (unit == "A") throw EQuorvelException("RUNTIME ERROR in A");
  };
  Session->RunAutoWalkthroughCsv("A,B", 1, 1);
  t.restart();
  while (Session->WalkthroughRunning() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(Session->WalkthroughRunning());
  EXPECT_EQ(Runtime->Calls.filter("RunUnit"), (QStringList{"RunUnit A", "RunUnit B"}));
  EXPECT_TRUE(Log.last().startsWith("[Test] Walkthrough finished: 1 laps")) << Log.last().toStdString();
  Runtime->OnRun = nullptr;

  // Six laps are quiet; stop ends it.
  Session->RunAutoWalkthroughCsv("A", 1000, 6);
  // Steps are laps times screens, 6 x 1 = 6; with this many laps the start line speaks of a stress
  // test.
  EXPECT_TRUE(Log.last().startsWith("[Test] Stress test starting: 6 laps x 1 screens = 6 steps — "));
  Session->StopAutoWalkthrough();
  EXPECT_EQ(Log.last(), "[Test] Walkthrough stopped");
  Session->Stop();
  EXPECT_THROW(Session->RunAutoWalkthroughCsv("A", 1, 1), EInvalidOperation);
}
