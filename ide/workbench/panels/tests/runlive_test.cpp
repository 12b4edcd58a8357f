// A live debug run of the Greet fixture on the built runner, recorded while the wired panels
// show it, then replayed into fresh panels: the same frame, watch, breakpoint and status texts.

#include "ide/workbench/panels/runrecording/runrecorder.h"
#include "ide/workbench/panels/runrecording/runreplay.h"
#include "ide/workbench/panels/tests/panels_test_util.h"
#include "ide/workbench/panels/tests/runharness.h"

#include "ide/model/appcontext.h"
#include "platform/kit/kitlistbox.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 20000;

struct Shown {
  QStringList Frames, Watches, Breakpoints;
  QString Status;
};

Shown Capture(const TRunHarness& AHarness)
{
  return {TRunHarness::Texts(AHarness.Debug->CallStackList()), TRunHarness::Texts(AHarness.Debug->WatchList()),
          TRunHarness::Texts(AHarness.Debug->BreakpointList()), AHarness.Session->LblStatus->Text()};
}

QString Dump(const TRunHarness& AHarness)
{
  return AHarness.Output->MemoMessages->Lines()->Text() + AHarness.Output->MemoOut->Lines()->Text();
}

class LiveRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, Data.Root().toUtf8());
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
    AppContext().SetLanguage(QStringLiteral("en"));
  }
  void TearDown() override
  {
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNNER_PATH"})
      qunsetenv(v);
  }
  TempDataDir Data;
};

TEST_F(LiveRunTest, ADebugRunReplaysToTheSameTexts)
{
  const QString path = Data.Root() + QStringLiteral("/greet.qvrun");
  Shown paused;
  int editorLine = 0;
  {
    TRunHarness harness;
    TIDEScripterService service;
    harness.Bind(service);
    TRunRecorder recorder;
    ASSERT_TRUE(recorder.Attach(service, path)) << recorder.LastError().toStdString();
    service.SyncWatches(harness.Debug->WatchExpressions());
    ASSERT_TRUE(service.Execute(&harness.Project, true)) << service.LastError().toStdString();
    ASSERT_TRUE(MainQueue::PumpUntil([&] { return service.IsPaused() || !service.IsRunning(); }, kWaitMs, 10));
    ASSERT_TRUE(service.IsPaused()) << Dump(harness).toStdString();
    paused = Capture(harness);
    editorLine = harness.Editor.EditorLine;
    EXPECT_EQ(paused.Breakpoints, QStringList({QStringLiteral("Form1 : 3")}));
    // Main's Form1.Greet runs the form unit's routine, which stops on its breakpoint.
    EXPECT_EQ(paused.Frames.value(0), QStringLiteral("Greet (Form1 : 3)")) << paused.Frames.join(" | ").toStdString();
    EXPECT_EQ(paused.Status, QStringLiteral("Status:  Paused"));
    EXPECT_EQ(paused.Frames.size(), service.LastDebugState().Stack.size());
    // Below the routine the runtime lists its caller: Main at the call, shown at its editor line.
    if (paused.Frames.size() > 1)
      EXPECT_EQ(paused.Frames, QStringList({QStringLiteral("Greet (Form1 : 3)"), QStringLiteral("Main : 2")}));
    EXPECT_EQ(paused.Watches.size(), 2);
    // The runner's own figures while it is paused.
    const QString ram = harness.Session->LblScriptRam->Text();
    EXPECT_TRUE(ram.startsWith(QStringLiteral("Script RAM:  ")) && ram.endsWith(QStringLiteral(" MB")))
        << ram.toStdString();
    EXPECT_NE(ram, QStringLiteral("Script RAM:  0.0 MB"));
    recorder.Detach();
    // Stop, as the toolbar's Stop does: halt, then the run state.
    service.Halt();
    harness.UpdateRunState();
    EXPECT_EQ(TRunHarness::Texts(harness.Debug->CallStackList()), QStringList({QStringLiteral("Process is not accessible.")}));
    EXPECT_EQ(harness.Session->LblScriptRam->Text(), QStringLiteral("Script RAM:  -"));
  }

  TRunHarness harness;
  TRunReplay replay;
  ASSERT_TRUE(replay.LoadFromFile(path)) << replay.LastError().toStdString();
  harness.Bind(replay);
  ASSERT_TRUE(replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("paused")));
  const Shown replayed = Capture(harness);
  EXPECT_EQ(replayed.Frames, paused.Frames);
  EXPECT_EQ(replayed.Watches, paused.Watches);
  EXPECT_EQ(replayed.Breakpoints, paused.Breakpoints);
  EXPECT_EQ(replayed.Status, paused.Status);
  EXPECT_EQ(harness.Editor.EditorLine, editorLine);
  EXPECT_TRUE(replay.IsDebugging());
}

} // namespace
