/*
 * Drives the session panel with made-up process figures and a test clock, then compares its labels
 * and bar colour with exact values. A test sets Running and Process, which the panel asks for
 * through OnQueryProcess, and moves the figures in FakeFacts; a refresh turns them into text. Load
 * is the difference between two samples, so the order of refreshes matters. The last test uses the
 * system's own figures and a real child process.
 */
#include "ide/workbench/panels/framedebugsession.h"

#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Plain fields, so a test can change them between two refreshes. Kernel and User count 100 ns
// units (10000 per millisecond, as in Spend); Tick counts milliseconds.
struct FakeFacts final : TIDEProcessFacts {
  quint64 Kernel = 0, User = 0, Tick = 1000, Bytes = 0;
  bool TimesOk = true;
  quint64 WorkingSetBytes(TIDEProcessHandle AProcess) override { return AProcess > 0 ? Bytes : 0; }
  bool ProcessTimes(TIDEProcessHandle, quint64& AKernel, quint64& AUser) override
  {
    AKernel = Kernel;
    AUser = User;
    return TimesOk;
  }
  quint64 TickMs() override { return Tick; }
  int ProcessorCount() override { return 4; }
  double OwnMemoryMB() override { return 123.45; }
  double OwnHeapMB() override { return 7; }
};

struct SessionFixture : ::testing::Test {
  TUIClockScope Clock;
  FakeFacts* Facts = new FakeFacts;
  // The panel owns the fake through the unique_ptr. Facts only borrows it and must be declared
  // before Frame, because this initializer reads it.
  TFrameDebugSession Frame{nullptr, std::unique_ptr<TIDEProcessFacts>(Facts)};
  bool Running = false;
  TIDEProcessHandle Process = 0;
  void SetUp() override
  {
    Frame.OnQueryProcess = [this](TObject*, bool& ARunning, TIDEProcessHandle& AProcess) {
      ARunning = Running;
      AProcess = Process;
    };
  }
  // The language is shared by the whole process, so a switch to Turkish would otherwise leak into
  // the next test.
  void TearDown() override { AppContext().SetLanguage(QStringLiteral("en")); }
  // 375 ms of processor time over 750 ms of wall time.
  void Spend()
  {
    Facts->Tick += 750;
    Facts->User += 250 * 10000;
    Facts->Kernel += 125 * 10000;
  }
};

TEST_F(SessionFixture, IdleLines)
{
  Frame.RefreshStats();
  EXPECT_EQ(Frame.LblStatus->Text(), QStringLiteral("Status:  Not running"));
  EXPECT_EQ(Frame.LblIdeRam->Text(), QStringLiteral("IDE RAM:  123.5 MB"));
  EXPECT_EQ(Frame.LblIdeHeap->Text(), QStringLiteral("IDE heap:  7.0 MB"));
  EXPECT_EQ(Frame.LblScriptRam->Text(), QStringLiteral("Script RAM:  -"));
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  EXPECT_EQ(Frame.RectSessionBar->Fill()->Color(), TFrameDebugSession::kIdleBarColor);
  AppContext().SetLanguage(QStringLiteral("tr"));
  Frame.ApplyStrings();
  EXPECT_EQ(Frame.LblStatus->Text(), QStringLiteral("Durum:  Çalışmıyor"));
  EXPECT_EQ(Frame.LblProcess->Text(), QStringLiteral("Süreç"));
}

TEST_F(SessionFixture, CpuLoadOnTheClockThroughTheSeam)
{
  Running = true;
  Process = 42;
  Facts->Bytes = 3 * 1048576;
  Frame.ApplySession(true, true);
  Frame.SetMonitorActive(true);  // forgets the sample and refreshes: no load yet
  EXPECT_EQ(Frame.LblStatus->Text(), QStringLiteral("Status:  Paused"));
  EXPECT_EQ(Frame.LblScriptRam->Text(), QStringLiteral("Script RAM:  3.0 MB"));
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  Spend();
  // The monitor refreshes by the clock here, without a direct call. With four processors the load
  // is 375 / (750 * 4) = 12.5%.
  Clock->Advance(0.76);
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  12.5%"));

  // Another runner process restarts the sample.
  Process = 43;
  // Time passes first, so the dash can only come from the changed process and not from an unmoved
  // tick.
  Spend();
  Frame.RefreshStats();
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  // Times that cannot be read give no load and keep the sample.
  Facts->TimesOk = false;
  Spend();
  Frame.RefreshStats();
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  // A tick that did not move, or a pseudo-handle, gives none either.
  Facts->TimesOk = true;
  // The first call samples at the current tick; the second finds the same tick, so no time has
  // elapsed to divide by.
  Frame.RefreshStats();
  Frame.RefreshStats();
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  // The fake gives zero bytes for a handle that is not positive. The session still counts as
  // running, hence 0.0 MB and not a dash.
  Process = -1;
  Spend();
  Frame.RefreshStats();
  EXPECT_EQ(Frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  EXPECT_EQ(Frame.LblScriptRam->Text(), QStringLiteral("Script RAM:  0.0 MB"));

  Frame.SetMonitorActive(false);
  Running = false;
  Frame.ApplySession(false, false);
  EXPECT_EQ(Frame.LblScriptRam->Text(), QStringLiteral("Script RAM:  -"));
  const QString before = Frame.LblStatus->Text();
  // No ApplySession follows, so only a refresh by the clock could change the status line.
  Running = true;
  Clock->Advance(2);
  EXPECT_EQ(Frame.LblStatus->Text(), before);  // the monitor is off
}

TEST_F(SessionFixture, StateColours)
{
  TIDETheme theme;
  Frame.ApplyTheme(&theme);
  Running = true;
  Process = 1;
  Frame.ApplySession(true, true);
  EXPECT_EQ(Frame.RectSessionBar->Fill()->Color(), 0xFF1F61B0u);
  Frame.ApplySession(true, false);
  EXPECT_EQ(Frame.RectSessionBar->Fill()->Color(), 0xFF2E9F6Au);
  Frame.ApplySession(false, true);  // paused only counts while running
  EXPECT_EQ(Frame.RectSessionBar->Fill()->Color(), theme.Border());
}

TEST(SessionSystemFacts, RealChildShowsMemoryThenLoad)
{
  TUIClockScope clock;
  QProcess child;
  child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
  ASSERT_TRUE(child.waitForStarted());
  TFrameDebugSession frame;
  frame.OnQueryProcess = [&](TObject*, bool& ARunning, TIDEProcessHandle& AProcess) {
    ARunning = true;
    AProcess = child.processId();
  };
  frame.ApplySession(true, false);
  frame.SetMonitorActive(true);
  EXPECT_NE(frame.LblScriptRam->Text(), QStringLiteral("Script RAM:  0.0 MB"));
  EXPECT_EQ(frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  // The child's processor time is real, so real time has to pass as well; advancing the test clock
  // only makes the monitor refresh. The exact load depends on the machine, so just the percent
  // sign is checked.
  QThread::msleep(300);
  clock->Advance(0.76);
  EXPECT_NE(frame.LblScriptCpu->Text(), QStringLiteral("Script CPU:  -"));
  EXPECT_TRUE(frame.LblScriptCpu->Text().endsWith(u'%'));
  child.kill();
  child.waitForFinished();
}

} // namespace
