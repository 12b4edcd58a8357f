// A recorded debug run played into the wired panels: what Output, Messages, the toolbar, the
// Debug and the Session panels show at each step, and where their lines jump.

#include "ide/workbench/panels/runrecording/runrecorder.h"
#include "ide/workbench/panels/runrecording/runreplay.h"
#include "ide/workbench/panels/tests/panels_test_util.h"
#include "ide/workbench/panels/tests/runharness.h"

#include "ide/model/appcontext.h"
#include "ide/model/unitlookup.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/edits.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// The slash literal is joined to the directory macro at compile time, so QV_TEST_DATA_DIR has to
// be a string literal.
QString DataFile(const char* AName) { return QStringLiteral(QV_TEST_DATA_DIR "/") + QLatin1String(AName); }

// The memo's lines without their "hh:nn:ss " stamps; a line without a stamp is kept whole, so
// it fails the comparison.
QStringList Unstamped(TMemo* AMemo)
{
  // Static, so the pattern is compiled once and shared by all calls.
  static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
  QStringList out;
  for (int i = 0; i < AMemo->Lines()->Count(); ++i) {
    QString line = AMemo->Lines()->Strings(i);
    // The pattern covers exactly nine characters, eight of time and one space: "12:00:01 [Info]
    // greet" becomes "[Info] greet".
    if (stamp.match(line).hasMatch())
      line = line.mid(9);
    out << line;
  }
  return out;
}

// ALine counts from 1. An out-of-range line gives an empty string instead of a crash, so a
// comparison of two such results proves little without a literal check beside it.
QString Line(const QString& AText, int ALine)
{
  QString text = AText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(u'\n').value(ALine - 1);
}

// Each tab's Tag carries its document's index, which need not equal the tab's position. -1 means
// that no tab is selected.
int ActiveTabDoc(TFrameUnitTabs* ATabs)
{
  TKitTabSet* set = ATabs->Tabs();
  return set->TabIndex() < 0 ? -1 : int(set->Tabs(set->TabIndex())->Tag());
}

// Members are destroyed in reverse order: the replay goes first, then the harness its reports are
// bound to, and the data directory last.
struct ReplayFixture : ::testing::Test {
  TempDataDir Data;
  TRunHarness Harness;
  TRunReplay Replay;
  void SetUp() override
  {
    // A fatal failure here leaves SetUp before Bind and keeps the test body from running on an
    // empty replay.
    ASSERT_TRUE(Replay.LoadFromFile(DataFile("greet_debug.qvrun"))) << Replay.LastError().toStdString();
    Harness.Bind(Replay);
  }
  // The language is application-wide state. Resetting it here also covers a test that an ASSERT
  // ended while Turkish was set.
  void TearDown() override { AppContext().SetLanguage(QStringLiteral("en")); }
  // Both helpers read the list boxes anew at each call, so they show the panel as it is after the
  // latest step.
  QStringList Frames() const { return TRunHarness::Texts(Harness.Debug->CallStackList()); }
  QStringList Watches() const { return TRunHarness::Texts(Harness.Debug->WatchList()); }
};

// Plays one recording in three stages: the pause, the resumed run and the exit. Each stage builds
// on the one before, so the blocks cannot be reordered.
TEST_F(ReplayFixture, PausedRunningAndExited)
{
  ASSERT_TRUE(Replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("paused")));
  EXPECT_TRUE(Replay.IsRunning());
  EXPECT_TRUE(Replay.IsPaused());
  EXPECT_TRUE(Replay.IsDebugging());

  // The recorded logs are split by kind: information and success lines land in Output, the error
  // in Messages, and Messages ends up as the active page.
  EXPECT_EQ(Unstamped(Harness.Output->MemoOut),
            QStringList({QStringLiteral("[Info] Starting script process…"), QStringLiteral("[Success] Script process started.")}));
  EXPECT_EQ(Unstamped(Harness.Output->MemoMessages),
            QStringList({QStringLiteral("[Error] Runtime error in Unit 'Form1'. Source position: 4,3")}));
  EXPECT_EQ(Harness.Output->Pages()->ActivePageIndex(), int(TFrameOutput::pgMessages));

  // The toolbar in the paused debugging state.
  TFrameToolbar* bar = Harness.Toolbar;
  EXPECT_FALSE(bar->BtnCompile()->Enabled());
  EXPECT_TRUE(bar->BtnStop()->Enabled());
  EXPECT_TRUE(bar->BtnContinue()->Enabled());
  EXPECT_TRUE(bar->BtnStepOver()->Enabled());
  EXPECT_TRUE(bar->BtnStepInto()->Enabled());

  // Frames show editor lines; the first is selected. Watches: the value, the translated error.
  EXPECT_EQ(Frames(), QStringList({QStringLiteral("Greet (Form1 : 3)"), QStringLiteral("Main : 2")}));
  EXPECT_EQ(Harness.Debug->CallStackList()->ItemIndex(), 0);
  // The second watch came back with an error, so the panel shows a translated text in place of a
  // value.
  EXPECT_EQ(Watches(), QStringList({QStringLiteral("s = 'greet'"), QStringLiteral("x = Not evaluated")}));
  EXPECT_EQ(TRunHarness::Texts(Harness.Debug->BreakpointList()), QStringList({QStringLiteral("Form1 : 3")}));
  EXPECT_EQ(Harness.Session->LblStatus->Text(), QStringLiteral("Status:  Paused"));
  // No replay step happens between the two languages, so ApplyStrings alone has to rebuild the
  // rows from what the panel still holds.
  AppContext().SetLanguage(QStringLiteral("tr"));
  Harness.Debug->ApplyStrings();
  EXPECT_EQ(Watches().value(1), QStringLiteral("x = Hesaplanmadı"));
  AppContext().SetLanguage(QStringLiteral("en"));
  Harness.Debug->ApplyStrings();

  // The pause showed its place: Form1 at the editor line of stored line 4, its tab active.
  EXPECT_EQ(Harness.Editor.DocumentIndex, 1);
  EXPECT_EQ(Harness.Editor.EditorLine, 3);
  EXPECT_EQ(ActiveTabDoc(Harness.Tabs), 1);

  // Resuming drops the frames and the watched values but keeps the watch expressions, so each
  // watch row shrinks to its bare name.
  ASSERT_TRUE(Replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("running")));
  EXPECT_FALSE(Replay.IsPaused());
  EXPECT_EQ(Frames(), QStringList({QStringLiteral("Running…")}));
  EXPECT_EQ(Watches(), QStringList({QStringLiteral("s"), QStringLiteral("x")}));
  EXPECT_EQ(Harness.Session->LblStatus->Text(), QStringLiteral("Status:  Running"));
  // Continue needs a pause, while the step button stays available for as long as the debug session
  // runs.
  EXPECT_FALSE(bar->BtnContinue()->Enabled());
  EXPECT_TRUE(bar->BtnStepOver()->Enabled());

  // The exit is the last recorded line, so playing through it also brings the replay to its end.
  ASSERT_TRUE(Replay.PlayThrough(TRunReplay::lkExit));
  EXPECT_TRUE(Replay.AtEnd());
  EXPECT_FALSE(Replay.IsRunning());
  EXPECT_FALSE(Replay.IsDebugging());
  // The first two Output lines were checked at the pause; index 2 is the line logged after it. A
  // missing line would read as empty and fail.
  EXPECT_EQ(Unstamped(Harness.Output->MemoOut).value(2), QStringLiteral("[Info] greet"));
  EXPECT_EQ(Frames(), QStringList({QStringLiteral("Process is not accessible.")}));
  EXPECT_EQ(Harness.Session->LblScriptRam->Text(), QStringLiteral("Script RAM:  -"));
  EXPECT_EQ(Harness.Session->LblStatus->Text(), QStringLiteral("Status:  Not running"));
  EXPECT_TRUE(bar->BtnCompile()->Enabled());
  EXPECT_FALSE(bar->BtnStop()->Enabled());
  EXPECT_FALSE(bar->BtnStepInto()->Enabled());
}

// Tries the ways a location can be opened. Each part first jumps back to the main document, since
// a jump that did nothing would otherwise pass on the position left by the previous part.
TEST_F(ReplayFixture, JumpsFromMessagesFramesAndBreakpoints)
{
  ASSERT_TRUE(Replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("paused")));
  const TIDEDocument* form = Harness.Project.GetDocument(1);
  const TIDEJumpTarget atMain{0, 1, 0};

  // Double-click on the Messages line: Form1 at the editor line that holds stored line 4.
  Harness.JumpTo(atMain);
  // Shown before the click point is measured, so that the memo has been laid out and cursorRect
  // gives real coordinates.
  Harness.Form.Show();
  TMemo* messages = Harness.Output->MemoMessages;
  QPlainTextEdit* edit = messages->TextEdit();
  // The cursor rectangle is a thin strip at the start of the first line; 40 pixels to the right
  // puts the point on the text itself.
  const QPoint at = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(0))).center() + QPoint(40, 0);
  // Qt delivers a double-click as press, release, double-click, release, and the loop sends the
  // same sequence.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    // Qt's held-buttons argument leaves out the button being released, hence NoButton for the
    // release events.
    QMouseEvent event(type, QPointF(at), edit->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &event);
  }
  EXPECT_EQ(Harness.Editor.DocumentIndex, 1);
  EXPECT_EQ(Line(EditorCodeText(form), Harness.Editor.EditorLine), Line(CodeForUpload(form), 4));
  EXPECT_EQ(Line(EditorCodeText(form), Harness.Editor.EditorLine), QStringLiteral("  QuorvelLog('greet');"));
  EXPECT_EQ(ActiveTabDoc(Harness.Tabs), 1);

  // The first frame hands on the runner's line; the form converts it once.
  Harness.JumpTo(atMain);
  Harness.Debug->CallStackActivate();
  EXPECT_EQ(Harness.LastJump.Unit, QStringLiteral("Form1"));
  EXPECT_EQ(Harness.LastJump.Line, 4);
  EXPECT_TRUE(Harness.LastJump.Kernel);
  EXPECT_EQ(Harness.Editor.DocumentIndex, 1);
  EXPECT_EQ(Harness.Editor.EditorLine, 3);

  // The breakpoint is an editor line already.
  Harness.JumpTo(atMain);
  // No breakpoint row has been selected so far in this test, so one is chosen before it is
  // activated.
  Harness.Debug->BreakpointList()->SetItemIndex(0);
  Harness.Debug->BreakpointActivate();
  EXPECT_EQ(Harness.LastJump.Line, 3);
  EXPECT_FALSE(Harness.LastJump.Kernel);
  EXPECT_EQ(Harness.Editor.DocumentIndex, 1);
  EXPECT_EQ(Harness.Editor.EditorLine, 3);

  // Unit names resolve as the model's lookup says; an unknown one moves nothing.
  for (const char* name : {"TForm1", "MAIN", "form1", "Nowhere"}) {
    SCOPED_TRACE(name);
    Harness.JumpTo(atMain);
    // Read after the jump back to the main document, so that only the OnJump call below can change
    // it.
    const int jumps = Harness.Jumps;
    Harness.Debug->OnJump(nullptr, QString::fromLatin1(name), 2, true);
    const int expected = FindUnitIndex(&Harness.Project, QString::fromLatin1(name));
    if (expected < 0) {
      EXPECT_EQ(Harness.Jumps, jumps);
      EXPECT_EQ(Harness.Editor.DocumentIndex, 0);
    } else {
      EXPECT_EQ(Harness.Editor.DocumentIndex, expected);
    }
  }
  Harness.JumpTo(atMain);
  Harness.Output->OnActivateLine(nullptr, QStringLiteral("Runtime error in Unit 'Nowhere'. Source position: 2,1"));
  EXPECT_EQ(Harness.Editor.DocumentIndex, 0);
  EXPECT_EQ(Harness.Editor.EditorLine, 1);
}

// Checks that bad input is refused with the number of the offending line, and that a refusal
// leaves the loaded recording in place.
TEST(RunReplay, RefusesLinesThatAreNotARecordedRun)
{
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"{\"log\":0,\"text\":\"a\"}\nnot json\n", "Recorded run line 2: not a JSON object"},
      {"[1,2]", "Recorded run line 1: not a JSON object"},
      {"{\"log\":\"x\",\"text\":\"a\"}", "Recorded run line 1: \"log\" is not a message kind"},
      {"{\"log\":-1,\"text\":\"a\"}", "Recorded run line 1: \"log\" is not a message kind"},
      {"{\"log\":1}", "Recorded run line 1: \"text\" is not a string"},
      {"{\"event\":3}", "Recorded run line 1: \"event\" is not a string"},
      {"{\"exit\":false}", "Recorded run line 1: neither a log, an event nor the exit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // A fresh replay for each case keeps one case's error from being mistaken for the next one's.
    TRunReplay replay;
    // One good line is loaded first, so there is an earlier recording for the refusal to preserve.
    ASSERT_TRUE(replay.LoadFromText("{\"exit\":true}"));
    EXPECT_FALSE(replay.LoadFromText(c.Text));
    EXPECT_EQ(replay.LastError(), QString::fromUtf8(c.Error));
    EXPECT_EQ(replay.Count(), 1);  // the earlier recording is kept
  }
  TRunReplay replay;
  EXPECT_FALSE(replay.LoadFromFile(QStringLiteral("/nonexistent/run.qvrun")));
  // Only the prefix is compared, which leaves the rest of the message open.
  EXPECT_TRUE(replay.LastError().startsWith(QStringLiteral("Recorded run not read: ")));
  // A byte-order mark, CR LF and blank lines are fine; an ignored event still counts as debugging.
  ASSERT_TRUE(replay.LoadFromText("\xEF\xBB\xBF{\"event\":\"ready\"}\r\n\r\n{\"exit\":true}\r\n"));
  // The blank line between the two records is not counted.
  EXPECT_EQ(replay.Count(), 2);
  ASSERT_TRUE(replay.Step());
  EXPECT_TRUE(replay.IsDebugging());
  EXPECT_FALSE(replay.IsPaused());
  ASSERT_TRUE(replay.Step());
  EXPECT_FALSE(replay.IsRunning());
  // Stepping past the last line reports false.
  EXPECT_FALSE(replay.Step());
}

// What a recorder writes from a service's callbacks replays to the same reports, and the
// handlers it replaced still get every report.
TEST(RunRecorder, WritesWhatTheServiceReports)
{
  TempDataDir data;
  // The directory must exist before the recorder opens its file. The "missing" subdirectory is
  // deliberately not made, so the first Attach fails.
  QDir().mkpath(data.Path());
  const QString path = data.Path() + QStringLiteral("/run.qvrun");
  TIDEScripterService service;
  QStringList passed;
  // Set before Attach, because the recorder takes over the handlers it finds there and passes
  // reports on to them.
  service.OnLog = [&](TIDEMessageKind AKind, const QString& AText) { passed << QString::number(AKind) + AText; };
  service.OnRunnerExit = [&] { passed << QStringLiteral("exit"); };
  TRunRecorder recorder;
  EXPECT_FALSE(recorder.Attach(service, data.Path() + QStringLiteral("/missing/run.qvrun")));
  EXPECT_FALSE(recorder.LastError().isEmpty());
  // The same recorder is used again, so a failed Attach must leave it ready for another try.
  ASSERT_TRUE(recorder.Attach(service, path));
  TQvDebugState state;
  state.UnitName = QStringLiteral("Form1");
  state.Line = 4;
  state.Stack = {{QStringLiteral("Form1"), 4, QStringLiteral("Greet")}};
  // The quotes and non-ASCII letters here and in the warning check that escaping and encoding
  // survive the file.
  state.Watches = {{QStringLiteral("s"), QStringLiteral("'ğ'"), QString()}};
  // These calls go through the handlers the recorder installed. The test set none for the debug
  // events, so the recorder has to cope with having nobody to pass those on to.
  service.OnLog(mkWarning, QStringLiteral("Uyarı: \"x\""));
  service.OnDebugPaused(state);
  service.OnDebugRunning();
  service.OnDebugEvaluated(QStringLiteral("s"), QStringLiteral("1"), QString());
  service.OnRunnerExit();
  recorder.Detach();
  // The leading 2 is the number of mkWarning, put in front of the text by the handler above.
  EXPECT_EQ(passed, QStringList({QStringLiteral("2Uyarı: \"x\""), QStringLiteral("exit")}));
  // One line for each report: log, paused, running, evaluated and exit.
  EXPECT_EQ(recorder.LineCount(), 5);
  service.OnLog(mkInfo, QStringLiteral("after"));  // the handler is given back
  EXPECT_EQ(passed.size(), 3);

  TRunReplay replay;
  ASSERT_TRUE(replay.LoadFromFile(path)) << replay.LastError().toStdString();
  ASSERT_EQ(replay.Count(), 5);
  QStringList played;
  TQvDebugState paused;
  replay.OnLog = [&](TIDEMessageKind AKind, const QString& AText) { played << QString::number(AKind) + AText; };
  replay.OnDebugPaused = [&](const TQvDebugState& AState) { paused = AState; };
  replay.OnDebugEvaluated = [&](const QString& AExpr, const QString& AValue, const QString&) { played << AExpr + "=" + AValue; };
  replay.OnRunnerExit = [&] { played << QStringLiteral("exit"); };
  // OnDebugRunning is left unset on the replay, so PlayAll has to pass over that recorded event
  // without a handler.
  replay.PlayAll();
  EXPECT_EQ(played, QStringList({QStringLiteral("2Uyarı: \"x\""), QStringLiteral("s=1"), QStringLiteral("exit")}));
  EXPECT_EQ(paused.UnitName, QStringLiteral("Form1"));
  EXPECT_EQ(paused.Line, 4);
  // The sizes are asserted before the first element is read, so a lost list fails the test instead
  // of reading out of bounds.
  ASSERT_EQ(paused.Stack.size(), 1);
  EXPECT_EQ(paused.Stack[0].Routine, QStringLiteral("Greet"));
  ASSERT_EQ(paused.Watches.size(), 1);
  EXPECT_EQ(paused.Watches[0].Value, QStringLiteral("'ğ'"));
}

} // namespace
