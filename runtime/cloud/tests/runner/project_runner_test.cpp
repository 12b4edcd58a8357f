// The project runner opening, running and closing Alice's cloud project on the local cloud.
#include "runtime/cloud/asset_manager.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/tests/live_fixture.h"
#include "runtime/core/session_manager.h"
#include "runtime/core/ui_language.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/hooks/script_api_link.h"
#include "scriptapi/script_registry.h"
#include "services/legacy/forms/form_templates.h"

#include <atomic>
#include <thread>

using namespace rtcloudtest;

namespace {
// Polls (25 ms apart) with a request in flight and none ended: the held query is at the service.
constexpr int kQuietPolls = 12;

// HasOpenScriptForm reads this at each call, so a test can change the answer after the link is
// installed. The fixture sets it back to true before every test.
bool gFormOpen = true;

// Holds what the whole test program needs once: the application object, the main thread's mark on
// the queue and the script link. It is set up before the first test and taken down after the last
// one, while the fixtures handle the state of a single test.
class RunnerEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Qt picks its platform plugin while the application object is built, so this has to be set
    // before that. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QvInstallScriptApiLink();
    // Replaces the question about open forms after the link is installed, so that this answer is
    // the one in force.
    TQvScriptApiLink::Instance().HasOpenScriptForm = [] { return gFormOpen; };
  }
  void TearDown() override {
    // Work still in the queue gets its turn while the application object exists.
    MainQueue::CheckSynchronize(0);
    FApp.reset();
  }

private:
  // Qt keeps referring to argc and argv for as long as the application lives, so they are members
  // and not locals of SetUp. They are declared before FApp and so outlive it on destruction as
  // well.
  int FArgc = 1;
  // Eleven letters and the closing zero fill the twelve characters exactly; a longer name needs a
  // larger array.
  char FName[12] = "runnertests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

// Registered while the statics are initialised, before the tests run. GoogleTest takes ownership
// of the environment and deletes it, so nothing here does.
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new RunnerEnvironment);

// Collects what one open reports. Tests hold it by shared_ptr and the callbacks keep a copy, so a
// late callback still has a target after the test body has returned. Opened is a count so that a
// second notification shows.
struct TOpenOutcome {
  int Opened = 0;
  QStringList Errors;
  QStringList Log;
};

// Each test opens a project on the one shared ProjectRunner(), so TearDown has to bring it back to
// idle with no hooks, identity or callbacks that would reach into the next test.
class ProjectRunnerTest : public LiveCloudTest {
protected:
  void SetUp() override {
    LiveCloudTest::SetUp();
    gFormOpen = true;
    Qv::SetUiLang(QStringLiteral("en"));
    TApiClient::TrustCurrentToken();
  }
  void TearDown() override {
    // Cleared before the close, because the tests' callbacks capture locals that no longer exist
    // at this point and the close would call them.
    ProjectRunner().OnClosed = nullptr;
    ProjectRunner().OnClosing = nullptr;
    ProjectRunner().CloseProject();
    // A close can finish later from the queue, so it is pumped for up to 5000 ms before the hooks
    // and the identity are taken away.
    PumpUntil([] { return !ProjectRunner().IsRunning(); }, 5000);
    PumpUntil([] { return false; }, 50);  // the closed session is freed from the queue
    TQvFormNavigation::ClearForTesting();
    ProjectRunner().RemoveCloudHooks();
    // This hook is cleared by its owner, the runner, which is passed as the key.
    GAllScriptFormsClosedHook.Clear(&ProjectRunner());
    ProjectRunner().ClearIdentity();
    ResetAssetMap();
    LiveCloudTest::TearDown();
  }

  // Serves Alice's project rows (MAIN, Form1, Form1.dfm in the seed's order) for both module
  // fetches of the build, reduced to what this test program's engine runs: it registers no
  // component classes (TLabel, TButton), and whether a script form is open is gFormOpen.
  bool ServeProjectRows(const char* kMain = "begin\nend.\n") {
    // The form has a handler but no button in its design below, so the unit compiles without any
    // component class being needed.
    const char* kForm1 = "procedure Button1Click(Sender: TObject);\nbegin\nend;\n\nbegin\nend.\n";
    const char* kDesign = "object Form1: TForm1\n  Caption = 'Demo'\n  ClientHeight = 240\n  ClientWidth = 320\nend\n";
    JsonObject envelope;
    envelope.AddBoolean(QStringLiteral("status"), true);
    envelope.AddString(QStringLiteral("message"), QString());
    JsonArray* data = envelope.AddArray(QStringLiteral("data"));
    // data belongs to envelope; the lambda holds a plain pointer to it and must not be used after
    // envelope is gone.
    auto row = [data](const char* guid, const char* name, const char* kind, const char* text) {
      JsonObject* o = data->AddObject();
      o->AddString(QStringLiteral("Param_GUID"), QString::fromLatin1(guid));
      o->AddString(QStringLiteral("Param_Name"), QString::fromLatin1(name));
      o->AddString(QStringLiteral("Value_Str"), QString::fromLatin1(kind));
      o->AddString(QStringLiteral("Value_Text"), QString::fromUtf8(text));
      o->AddInteger(QStringLiteral("Value_Integer"), 0);
      o->AddString(QStringLiteral("Value_Date"), QString());
      o->AddInteger(QStringLiteral("Rec_Deleted"), 0);
    };
    // The same three rows answer both fetches. This works because the build sorts by kind: the
    // WyxCode row becomes Main, and the two form rows merge into the unit Form1.
    row("D0000000-0000-4000-8000-000000000001", "MAIN", "WyxCode", kMain);
    row("D0000000-0000-4000-8000-000000000002", "Form1", "WyxFormCode", kForm1);
    row("D0000000-0000-4000-8000-000000000003", "Form1.dfm", "WyxFormDesign", kDesign);
    JsonObject action;
    action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    action.AddInteger(QStringLiteral("status"), 200);
    action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
    // The reply's body is a string, so the envelope goes in as JSON text and not as a nested
    // object.
    action.AddString(QStringLiteral("body"), envelope.ToJson());
    return cloud->AddFault({QStringLiteral("POST"), QStringLiteral("/services/Params/MemberListOfFirmProjectParams"), QString()},
                           action);
  }

  // The callbacks copy the shared_ptr, so the outcome lives as long as the runner keeps them. The
  // last argument, the console reveal, is left out here; the test of the send hooks passes one.
  void Open(const std::shared_ptr<TOpenOutcome>& out, const QString& firm = kFirmA, const QString& project = kProjectA) {
    ProjectRunner().OpenProject(
        firm, project, QStringLiteral("Demo"), 1, [out](const QString& line) { out->Log << line; },
        [out] { ++out->Opened; }, [out](const QString& message) { out->Errors << message; }, nullptr);
  }
};

TEST_F(ProjectRunnerTest, OpensTheCloudProjectRunsMainAndRefusesASecondOpen) {
  ASSERT_TRUE(ServeProjectRows());
  auto first = std::make_shared<TOpenOutcome>();
  Open(first);
  // The identity is set within OpenProject itself, before any answer has been pumped.
  EXPECT_EQ(ProjectRunner().CurrentFirmGuid(), kFirmA);
  EXPECT_EQ(ProjectRunner().CurrentProjectGuid(), kProjectA);

  // Opened while the build is still pending: refused like an open project.
  auto early = std::make_shared<TOpenOutcome>();
  Open(early);
  // No pumping lies between the call and this check: a refusal reaches the second caller's own
  // error callback at once, and the first open goes on undisturbed.
  ASSERT_EQ(early->Errors.size(), 1);
  EXPECT_EQ(early->Errors[0], QStringLiteral("A project is already open. Close it first."));
  EXPECT_FALSE(ProjectRunner().IsRunning());  // running once built

  // Waits for either outcome, so that a failed open shows its error text instead of a timeout.
  ASSERT_TRUE(PumpUntil([first] { return first->Opened > 0 || !first->Errors.isEmpty(); }));
  ASSERT_TRUE(first->Errors.isEmpty()) << qPrintable(first->Errors.join('\n'));
  // The condition is never true, so this simply pumps for 100 ms and gives a second notification
  // the time to arrive.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(first->Opened, 1);  // the form shown and the end of the build notify once together
  EXPECT_TRUE(ProjectRunner().IsRunning());

  const TQvSessionManager* manager = ProjectRunner().SessionManager();
  ASSERT_NE(manager, nullptr);
  const TQvProject& project = manager->Project();
  ASSERT_EQ(project.Units.size(), 2);
  EXPECT_EQ(project.Units[0].UnitName, QStringLiteral("Main"));
  EXPECT_EQ(project.Units[0].SourceCode, QStringLiteral("begin\nend.\n"));
  EXPECT_EQ(project.Units[1].UnitName, QStringLiteral("Form1"));
  EXPECT_TRUE(project.Units[1].DesignResource.startsWith(QStringLiteral("object Form1: TForm1")));
  // A form shown later notifies no second time.
  GScriptFormShownHook.Invoke();
  EXPECT_EQ(first->Opened, 1);

  auto second = std::make_shared<TOpenOutcome>();
  Open(second);
  ASSERT_EQ(second->Errors.size(), 1);
  EXPECT_EQ(second->Errors[0], QStringLiteral("A project is already open. Close it first."));
  EXPECT_EQ(first->Opened, 1);

  // The open project's hooks and assets reach the cloud with its identity.
  const TQvCloudQueryResult list = GCloudQueryHook.Call({}, 2, QString(), QString());
  // The hook was given no identity by the test; it works because opening the project set one.
  EXPECT_TRUE(list.Success) << qPrintable(list.ErrorMessage);
  EXPECT_TRUE(ResolveAssetUrl(QStringLiteral("logo")).endsWith(QStringLiteral("logo.png"), Qt::CaseInsensitive))
      << qPrintable(ResolveAssetUrl(QStringLiteral("logo")));
  auto log = Log();
  const auto assets = RequestsTo(*log, QStringLiteral("/Assets/GetAssets"));
  ASSERT_EQ(assets.size(), 1u);
  // The asset list is asked for with the open project's GUID, which ties the resolved address to
  // this project.
  EXPECT_TRUE(assets[0]->GetString(QStringLiteral("body")).contains(kProjectA));
}

TEST_F(ProjectRunnerTest, ClosingTheLastFormFiresOnClosingThenClosesThenOnClosed) {
  ASSERT_TRUE(ServeProjectRows());
  auto out = std::make_shared<TOpenOutcome>();
  Open(out);
  ASSERT_TRUE(PumpUntil([out] { return out->Opened > 0 || !out->Errors.isEmpty(); }));
  ASSERT_EQ(out->Opened, 1) << qPrintable(out->Errors.join('\n'));
  QStringList events;
  // Each event records whether the runner still counted as running at that moment, so the final
  // comparison checks the order and the state together.
  ProjectRunner().OnClosing = [&events] { events << QStringLiteral("closing:") + (ProjectRunner().IsRunning() ? "running" : "idle"); };
  ProjectRunner().OnClosed = [&events] { events << QStringLiteral("closed:") + (ProjectRunner().IsRunning() ? "running" : "idle"); };
  ProjectRunner().OnAfterClose = [&events] { events << QStringLiteral("after"); };
  GAllScriptFormsClosedHook.Invoke();  // as the form navigation reports the last form closed
  // OnClosing runs inside the Invoke call, while the session still exists. The other two need the
  // queue to be pumped, so they cannot be in the list yet.
  EXPECT_EQ(events, QStringList({QStringLiteral("closing:running")}));  // the close itself is queued
  ASSERT_TRUE(PumpUntil([&events] { return events.size() >= 3; }, 5000));
  // OnAfterClose comes before OnClosed, and by the time OnClosed runs the runner is already idle,
  // so a new open is possible from there on.
  EXPECT_EQ(events, QStringList({QStringLiteral("closing:running"), QStringLiteral("after"), QStringLiteral("closed:idle")}));
  EXPECT_FALSE(ProjectRunner().IsRunning());
  // The runner drops OnClosed once it has fired. Whoever wants to hear of the next close has to
  // set it again.
  EXPECT_FALSE(ProjectRunner().OnClosed);
  EXPECT_FALSE(GScriptFormShownHook.Assigned());
  // The data hooks stay with the runner after a close.
  EXPECT_TRUE(GCloudQueryHook.Assigned());

  // Open again once closed: allowed.
  auto again = std::make_shared<TOpenOutcome>();
  Open(again);
  ASSERT_TRUE(PumpUntil([again] { return again->Opened > 0 || !again->Errors.isEmpty(); }));
  EXPECT_EQ(again->Opened, 1) << qPrintable(again->Errors.join('\n'));
}

TEST_F(ProjectRunnerTest, TheOpenProjectsSendHooksRevealTheConsoleOnFailureAndCloseRemovesThem) {
  ASSERT_TRUE(ServeProjectRows());
  int reveals = 0;
  auto out = std::make_shared<TOpenOutcome>();
  ProjectRunner().OpenProject(
      kFirmA, kProjectA, QStringLiteral("Demo"), 1, [out](const QString& line) { out->Log << line; },
      [out] { ++out->Opened; }, [out](const QString& message) { out->Errors << message; }, [&reveals] { ++reveals; });
  ASSERT_TRUE(PumpUntil([out] { return out->Opened > 0 || !out->Errors.isEmpty(); }));
  ASSERT_EQ(out->Opened, 1) << qPrintable(out->Errors.join('\n'));
  // The send fails at the service with status 500, and that one failure should do three things:
  // return false to the script, reveal the console and write the error as the end of the last log
  // line.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"),
                    R"({"action":"reply","status":500,"body":"down"})"));
  // The hook blocks until the answer is there, so the checks that follow need no pumping.
  EXPECT_FALSE(GSendNotificationHook.Call(false, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("U1")));
  EXPECT_EQ(reveals, 1);
  const QString error = GLastNotificationErrorHook.Call(QString());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(out->Log.last().endsWith(error)) << qPrintable(out->Log.join('\n'));

  ProjectRunner().CloseProject();
  // The send, error and reveal hooks belong to the open project and go within CloseProject. The
  // data hooks, such as the parameter fetch below, belong to the runner and stay.
  EXPECT_FALSE(GSendNotificationHook.Assigned());
  EXPECT_FALSE(GLastNotificationErrorHook.Assigned());
  EXPECT_FALSE(GConsoleRevealHook.Assigned());
  EXPECT_TRUE(GFetchProjectParamHook.Assigned());
  // Read from the runner itself, since the hook that would have given it was removed by the close.
  EXPECT_EQ(ProjectRunner().LastNotificationError(), error);  // kept until the next send
}

TEST_F(ProjectRunnerTest, AProjectThatShowsNoFormIsClosedAtOnceAndNeverOpened) {
  ASSERT_TRUE(ServeProjectRows());
  // The main script runs as usual, but the runner then hears that no script form is open and
  // closes the project by itself.
  gFormOpen = false;
  QStringList events;
  ProjectRunner().OnClosed = [&events] { events << QStringLiteral("closed:") + (ProjectRunner().IsRunning() ? "running" : "idle"); };
  ProjectRunner().OnAfterClose = [&events] { events << QStringLiteral("after"); };
  auto out = std::make_shared<TOpenOutcome>();
  Open(out);
  ASSERT_TRUE(PumpUntil([&events] { return events.size() >= 2; }));
  EXPECT_EQ(events, QStringList({QStringLiteral("after"), QStringLiteral("closed:idle")}));
  // Opened stays 0 and no error is raised: a script that ends without a form is a normal end, and
  // the caller learns of it through the close events alone.
  EXPECT_EQ(out->Opened, 0);
  EXPECT_TRUE(out->Errors.isEmpty()) << qPrintable(out->Errors.join('\n'));
  EXPECT_FALSE(ProjectRunner().IsRunning());
}

TEST_F(ProjectRunnerTest, AClosedPendingBuildIsDroppedAndTheNextOpenRuns) {
  ASSERT_TRUE(ServeProjectRows());
  auto dropped = std::make_shared<TOpenOutcome>();
  Open(dropped);
  // Closes before anything has been pumped, so the build's answers are still to come and will find
  // no open waiting for them.
  ProjectRunner().CloseProject();
  EXPECT_FALSE(ProjectRunner().IsRunning());
  // The build is not cut short on the wire: both fetches still reach the service. The wait for the
  // second one makes sure there are answers to drop.
  ASSERT_TRUE(PumpUntil([this] { return Count(QStringLiteral("/Params/MemberListOfFirmProjectParams")) == 2; }));
  PumpUntil([] { return false; }, 100);  // the build's answers arrive and are dropped
  EXPECT_EQ(dropped->Opened, 0);
  EXPECT_TRUE(dropped->Errors.isEmpty());
  EXPECT_FALSE(ProjectRunner().IsRunning());

  // The identity and project are the same as before, so a late answer taken for the new open would
  // show as a second notification or an error.
  auto next = std::make_shared<TOpenOutcome>();
  Open(next);
  ASSERT_TRUE(PumpUntil([next] { return next->Opened > 0 || !next->Errors.isEmpty(); }));
  EXPECT_EQ(next->Opened, 1) << qPrintable(next->Errors.join('\n'));
}

TEST_F(ProjectRunnerTest, AProjectThatFailsToCompileReachesOnErrorAndLeavesTheRunnerIdle) {
  // The condition between if and then is missing, so the fetch succeeds and the failure comes from
  // the compiler.
  ASSERT_TRUE(ServeProjectRows("begin\n  if then\nend.\n"));
  auto out = std::make_shared<TOpenOutcome>();
  Open(out);
  ASSERT_TRUE(PumpUntil([out] { return out->Opened > 0 || !out->Errors.isEmpty(); }));
  EXPECT_EQ(out->Opened, 0);
  ASSERT_EQ(out->Errors.size(), 1);
  EXPECT_FALSE(out->Errors[0].isEmpty());
  EXPECT_FALSE(ProjectRunner().IsRunning());
  // Not counted as open: a new open is not refused.
  auto again = std::make_shared<TOpenOutcome>();
  Open(again);
  // Checked before pumping, because a refusal would already be here. The compile error comes
  // later, and since the same broken rows are served again, the wait below ends with it.
  EXPECT_TRUE(again->Errors.isEmpty());
  ASSERT_TRUE(PumpUntil([again] { return !again->Errors.isEmpty(); }));
}

TEST_F(ProjectRunnerTest, ABuildFailureReachesOnErrorAndLeavesTheRunnerIdle) {
  // Bob's project is not Alice's: the service refuses the unit rows.
  auto out = std::make_shared<TOpenOutcome>();
  // The token is still Alice's and only the identity is Bob's. No rows are served by a fault here,
  // so the refusal is the service's own answer.
  Open(out, kFirmB, kProjectB);
  ASSERT_TRUE(PumpUntil([out] { return out->Opened > 0 || !out->Errors.isEmpty(); }));
  EXPECT_EQ(out->Opened, 0);
  ASSERT_EQ(out->Errors.size(), 1);
  EXPECT_FALSE(out->Errors[0].isEmpty());
  EXPECT_FALSE(ProjectRunner().IsRunning());
  EXPECT_TRUE(GCloudQueryHook.Assigned());  // a failed build leaves the hooks installed
}

TEST_F(ProjectRunnerTest, TheLegacyFormHookRunsTheNamedFormUnitOfTheOpenProject) {
  ASSERT_TRUE(ServeProjectRows());
  auto out = std::make_shared<TOpenOutcome>();
  Open(out);
  ASSERT_TRUE(PumpUntil([out] { return out->Opened > 0 || !out->Errors.isEmpty(); }));
  ASSERT_EQ(out->Opened, 1) << qPrintable(out->Errors.join('\n'));
  ASSERT_TRUE(GOpenLegacyFormHook.Assigned());
  EXPECT_FALSE(GOpenLegacyFormHook.Call(true, nullptr));  // no parameters: nothing opens
  TOpenFormParams params;
  // With a name given, the unit is looked up by it: "form1" finds Form1.
  params.CustomFormName = QStringLiteral("form1");  // unit names ignore case
  EXPECT_TRUE(GOpenLegacyFormHook.Call(false, &params)) << qPrintable(out->Log.join('\n'));
  // A template whose form unit the project lacks is an error for the calling script.
  params.CustomFormName.clear();
  params.OpenFormTemplate = ftCustomers;
  try {
    GOpenLegacyFormHook.Call(false, &params);
    // Reached when the call returns normally. Without it a missing exception would let the test
    // pass.
    ADD_FAILURE() << "a missing form unit was reported as opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Açılacak form unit'i projede bulunamadı: Customer"));
  }
  ProjectRunner().CloseProject();
  // The hook serves the open project's units, so it is removed together with the project.
  EXPECT_FALSE(GOpenLegacyFormHook.Assigned());
}

TEST_F(ProjectRunnerTest, CloseWhileTheEntryScriptRunsCompletesOnceAfterItReturned) {
  // Main waits in a cloud query that the service holds back; two closes arrive meanwhile.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"), R"({"action":"stall","maxMs":20000})"));
  // The log line stands after the query, so its presence tells whether the script had got past the
  // wait when the close completed.
  ASSERT_TRUE(ServeProjectRows("begin\n  Quorvel.DBCloudQueryWith(2, '', '');\n  QuorvelLog('query back');\nend.\n"));
  QStringList events;
  auto out = std::make_shared<TOpenOutcome>();
  // Set before the open, since the close is asked for while the open is still going on.
  ProjectRunner().OnAfterClose = [&events, out] {
    events << (out->Log.contains(QStringLiteral("[Script] query back")) ? QStringLiteral("after:script done")
                                                                         : QStringLiteral("after:script running"));
  };
  // Written by the main thread and read by the watcher, hence atomic.
  std::atomic<bool> stopWatching{false};
  // The main thread sits in the script's wait during this time, so another thread has to watch the
  // service. It touches the runner through the main queue and not directly.
  std::thread watcher([&] {
    // Once the query waits at the service: two closes in the wait, then the service answers.
    // The requests of the opening are in flight for a moment too (long on a busy machine), so
    // the held query is the one still in flight while no request has ended for a while.
    qint64 ended = -1;
    int quietPolls = 0;
    // At 25 ms a round the watcher gives up after about 20 seconds of sleeping, or earlier when
    // the test sets stopWatching.
    for (int i = 0; i < 800 && !stopWatching; ++i) {
      auto l = cloud->Requests();
      const JsonArray* done = l ? l->GetArray(QStringLiteral("requests")) : nullptr;
      const qint64 endedNow = done ? done->Count() : -1;
      // The count grows while a request is in flight and the number of ended ones stands still,
      // and any change sets it to 0. If ended goes from 4 to 5, that poll gives 0 and the next
      // twelve quiet ones reach kQuietPolls, about 300 ms later.
      quietPolls = (l && l->GetInteger(QStringLiteral("inFlight")) >= 1 && endedNow == ended) ? quietPolls + 1 : 0;
      ended = endedNow;
      if (quietPolls >= kQuietPolls) {
        // Runs on the main thread from within the script's wait, which is exactly where a close
        // must not tear down the session under the running script.
        MainQueue::Queue([this, &events] {
          ProjectRunner().CloseProject();
          ProjectRunner().CloseProject();
          // The runner still holds OnAfterClose as long as the close is unfinished, so its
          // presence shows that both calls were only noted.
          events << (ProjectRunner().OnAfterClose ? QStringLiteral("closes asked:pending") : QStringLiteral("closes asked:done"));
          // Releasing the query after the closes fixes the order: the script cannot return before
          // they were asked for.
          cloud->ClearFaults();  // releases the held query
        });
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  Open(out);
  const bool closed = PumpUntil([&events] { return events.size() >= 2; }, 15000);
  // Stopping and joining come before the first ASSERT. A failing ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program.
  stopWatching = true;
  watcher.join();
  ASSERT_TRUE(closed) << qPrintable(events.join('\n') + '\n' + out->Log.join('\n'));
  PumpUntil([] { return false; }, 200);  // a second retry would have run by now
  // Two closes give a single completion, and it comes after the script has logged its line.
  EXPECT_EQ(events, QStringList({QStringLiteral("closes asked:pending"), QStringLiteral("after:script done")}))
      << qPrintable(out->Log.join('\n'));
  EXPECT_FALSE(ProjectRunner().IsRunning());
  EXPECT_TRUE(out->Errors.isEmpty()) << qPrintable(out->Errors.join('\n'));
}

}  // namespace

namespace {

TEST_F(ProjectRunnerTest, ThePublishedOpenProjectOpensWithoutCallbacks) {
  ASSERT_TRUE(ServeProjectRows());
  const TClassInfo* cls = ProjectRunner().ClassType();
  const auto open = cls->FindMethods(QStringLiteral("OpenProject"));
  // A single method is found, the one with four parameters; the form with callbacks is not
  // published under this name.
  ASSERT_EQ(open.size(), 1);
  ASSERT_EQ(open[0]->Params.size(), 4);
  EXPECT_EQ(open[0]->Params[0].Name, QStringLiteral("AFirmGuid"));
  EXPECT_EQ(open[0]->Params[3].Name, QStringLiteral("AMemberProfile"));
  // The arguments are passed by position, and the member profile is given as qint32.
  Variant args[] = {Variant(kFirmA), Variant(kProjectA), Variant(QStringLiteral("Demo")), Variant(qint32(1))};
  open[0]->InvokeVariant(&ProjectRunner(), args);
  EXPECT_EQ(ProjectRunner().CurrentProjectGuid(), kProjectA);
  // No callback reports the end of the build, so IsRunning is what tells that the project is open.
  ASSERT_TRUE(PumpUntil([] { return ProjectRunner().IsRunning(); }));
  ASSERT_NE(ProjectRunner().SessionManager(), nullptr);
  EXPECT_EQ(ProjectRunner().SessionManager()->Project().Units.size(), 2);
}

// Uses the runner without the fixture: no service is called, because nothing is open.
TEST(ProjectRunnerTypeInfo, CloseProjectAndIsRunningArePublished) {
  const TClassInfo* cls = ProjectRunner().ClassType();
  EXPECT_EQ(cls->ClassName(), QStringLiteral("TProjectRunner"));
  const auto running = cls->FindMethods(QStringLiteral("IsRunning"));
  ASSERT_EQ(running.size(), 1);
  EXPECT_FALSE(running[0]->Invoke(&ProjectRunner(), {}).AsBoolean());
  const auto close = cls->FindMethods(QStringLiteral("CloseProject"));
  ASSERT_EQ(close.size(), 1);
  close[0]->Invoke(&ProjectRunner(), {});  // closing while nothing is open is harmless
  EXPECT_FALSE(ProjectRunner().IsRunning());
}

}  // namespace
