/*
 * Exercises the debug panel without a running script: the tests hand it session states,
 * breakpoints and watch texts, then read the lists it shows. A scripted dialog answerer replies to
 * the watch prompts, and counters record watch changes and jumps. Keys and menu clicks are sent
 * straight to the panel or its inner view, so selection has to be set first where an action
 * depends on it. The last test sizes the panel and checks that its three blocks share the height.
 */
#include "ide/workbench/panels/framedebug.h"

#include "ide/model/appcontext.h"
#include "ide/model/breakpoints.h"
#include "platform/kit/kitlistbox.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// Answers the watch dialog from a queue: a text is confirmed, an empty optional cancels.
struct Answers final : TDialogAnswerer {
  std::deque<std::optional<QString>> Replies;
  // Each prompt as "caption/prompt/text offered", for example "Watch/Expression/b" when the watch
  // b is edited.
  QStringList Asked;
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
  bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) override
  {
    // Noted before AValue is overwritten, so the record holds the text the dialog opened with.
    Asked << ACaption + u'/' + APrompt + u'/' + AValue;
    // With no reply queued the dialog counts as cancelled, so an unexpected prompt cannot hang the
    // test.
    if (Replies.empty())
      return false;
    const std::optional<QString> r = Replies.front();
    // Removed before it is looked at: a cancel uses up its place in the queue as well.
    Replies.pop_front();
    if (!r)
      return false;
    AValue = *r;
    return true;
  }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
};

// The rows' texts from top to bottom, placeholders included.
QStringList Texts(const TKitListBox* AList)
{
  QStringList out;
  for (int i = 0; i < AList->Count(); ++i)
    out << AList->Items(i)->Text();
  return out;
}

// A panel with its callbacks wired to a counter and a jump log. The dialog answerer and the
// language are application-wide, so both are put back after each test.
struct DebugFixture : ::testing::Test {
  Answers Dialogs;
  TDialogAnswerer* Previous = nullptr;
  TFrameDebug Frame;
  TIDEBreakpointList Breakpoints;
  int Changed = 0;
  QStringList Jumps;
  void SetUp() override
  {
    Previous = DialogService::SetAnswerer(&Dialogs);
    Frame.OnWatchesChanged = [this](TObject*) { ++Changed; };
    // Written as unit:line:flag, where the flag is 1 for a line in the runner's numbering and 0
    // for an editor line.
    Frame.OnJump = [this](TObject*, const QString& AUnit, int ALine, bool AKernel) {
      Jumps << QStringLiteral("%1:%2:%3").arg(AUnit).arg(ALine).arg(AKernel);
    };
  }
  void TearDown() override
  {
    DialogService::SetAnswerer(Previous);
    AppContext().SetLanguage(QStringLiteral("en"));
  }
  // A paused state with two frames and two watches. The second frame has a blank routine name, the
  // first watch is in capitals, and the second carries an error instead of a value, so each
  // display rule has a case.
  static TQvDebugState PausedState()
  {
    TQvDebugState s;
    s.Paused = s.Running = true;
    s.UnitName = QStringLiteral("Form1");
    s.Line = 4;
    s.Stack = {{QStringLiteral("Form1"), 4, QStringLiteral("Greet")}, {QStringLiteral("Main"), 2, QStringLiteral("  ")}};
    s.Watches = {{QStringLiteral("S"), QStringLiteral("'greet'"), QString()},
                 {QStringLiteral("x"), QString(), QStringLiteral("not evaluated")}};
    return s;
  }
};

TEST_F(DebugFixture, IdleRunningAndPausedLists)
{
  EXPECT_EQ(Texts(Frame.CallStackList()), QStringList{"Process is not accessible."});
  EXPECT_FALSE(Frame.CallStackList()->Items(0)->Enabled());
  EXPECT_EQ(Texts(Frame.WatchList()), QStringList{"None. Click + to add."});
  EXPECT_TRUE(Texts(Frame.BreakpointList()).isEmpty());  // no list bound

  Frame.SetWatchExpressions({" s ", "x", "S", "  "});
  // Texts are trimmed, blanks dropped, and "S" is a repeat of "s" because case is ignored; the
  // first spelling stays.
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"s", "x"}));
  // Setting the whole list is the program's doing, not the user's, and does not notify.
  EXPECT_EQ(Changed, 0);
  // The call stack shows editor lines through the form's mapper (form units: one less).
  Frame.SetEditorLineMapper([](const QString& AUnit, int ALine) { return AUnit == "Form1" ? ALine - 1 : ALine; });
  Frame.ApplySession(true, true, PausedState());
  EXPECT_EQ(Texts(Frame.CallStackList()), (QStringList{"Greet (Form1 : 3)", "Main : 2"}));
  EXPECT_EQ(Frame.CallStackList()->ItemIndex(), 0);
  // The result for "S" is matched to the watch "s" without regard to case, and the row keeps the
  // text as entered.
  EXPECT_EQ(Texts(Frame.WatchList()), (QStringList{"s = 'greet'", "x = Not evaluated"}));
  AppContext().SetLanguage(QStringLiteral("tr"));
  Frame.ApplyStrings();
  // The engine's "not evaluated" is recognised and shown in the current language; ApplyStrings has
  // to rebuild the rows for that.
  EXPECT_EQ(Texts(Frame.WatchList())[1], QStringLiteral("x = Hesaplanmadı"));
  AppContext().SetLanguage(QStringLiteral("en"));

  // The first frame jumps with the runner's line.
  Frame.CallStackActivate();
  EXPECT_EQ(Jumps, QStringList{"Form1:4:1"});

  // Running but not paused: the stack and values in the state are ignored, even though its own
  // Paused is set.
  Frame.ApplySession(true, false, PausedState());
  EXPECT_EQ(Texts(Frame.CallStackList()), QStringList{"Running…"});
  EXPECT_EQ(Texts(Frame.WatchList()), (QStringList{"s", "x"}));

  // A pause without a stack falls back to the unit and line of the state, and with a blank unit to
  // a plain "Paused.".
  TQvDebugState bare;
  bare.UnitName = QStringLiteral("Unit2");
  bare.Line = 12;
  Frame.ApplySession(true, true, bare);
  EXPECT_EQ(Texts(Frame.CallStackList()), QStringList{"Unit2 : 12"});
  bare.UnitName = QStringLiteral("  ");
  Frame.ApplySession(true, true, bare);
  EXPECT_EQ(Texts(Frame.CallStackList()), QStringList{"Paused."});
  Frame.CallStackActivate();
  // Still the one jump from before: activating the "Paused." row goes nowhere.
  EXPECT_EQ(Jumps.size(), 1);

  TQvDebugState other = PausedState();
  other.Watches = {{QStringLiteral("s"), QString(), QStringLiteral("Division by zero")}};
  Frame.ApplySession(true, true, other);
  // Other errors are shown as they come. The state has no result for x, so its row is the
  // expression alone.
  EXPECT_EQ(Texts(Frame.WatchList()), (QStringList{"s = Division by zero", "x"}));
}

// The engine's name of a unit's main block is no routine of the user's: unit and line alone.
TEST_F(DebugFixture, TheMainBlockShowsByUnitAndLine)
{
  TQvDebugState s = PausedState();
  s.Stack = {{QStringLiteral("Form1"), 4, QStringLiteral("Greet")}, {QStringLiteral("Main"), 2, QStringLiteral("___MAIN___")},
             {QStringLiteral("Unit2"), 7, QStringLiteral("___main___")}};
  Frame.ApplySession(true, true, s);
  EXPECT_EQ(Texts(Frame.CallStackList()), (QStringList{"Greet (Form1 : 4)", "Main : 2", "Unit2 : 7"}));
}

TEST_F(DebugFixture, TextsFromScriptsShowLiterally)
{
  // A unit name holding markup has to reach the row escaped, or the list would draw it as bold
  // text.
  Breakpoints.Toggle(QStringLiteral("<b>x</b>"), 3);
  Frame.BindBreakpoints(&Breakpoints);
  EXPECT_EQ(Frame.BreakpointList()->Items(0)->Text(), QStringLiteral("&lt;b&gt;x&lt;/b&gt; : 3"));
  Frame.SetWatchExpressions({"a<i>"});
  TQvDebugState s = PausedState();
  s.Watches = {{QStringLiteral("a<i>"), QStringLiteral("\"&\""), QString()}};
  Frame.ApplySession(true, true, s);
  // Expression and value are both escaped; the " = " between them is the panel's own.
  EXPECT_EQ(Frame.WatchList()->Items(0)->Text(), QStringLiteral("a&lt;i&gt; = &quot;&amp;&quot;"));
}

TEST_F(DebugFixture, Breakpoints)
{
  Frame.BindBreakpoints(&Breakpoints);
  EXPECT_EQ(Texts(Frame.BreakpointList()), QStringList{"None. Click the gutter or press F5."});
  Frame.BreakpointList()->SetItemIndex(0);
  // The key counts as handled although the placeholder row stands for no breakpoint.
  EXPECT_TRUE(Frame.ListKey(Frame.BreakpointList(), VirtualKeys::vkDelete));  // placeholder: nothing
  Breakpoints.Toggle(QStringLiteral("Form1"), 3);
  Breakpoints.Toggle(QStringLiteral("Main"), 2);
  // Toggling changes the bound list without telling the panel, so the rows have to be rebuilt by
  // hand.
  Frame.RebuildBreakpoints();
  EXPECT_EQ(Texts(Frame.BreakpointList()), (QStringList{"Form1 : 3", "Main : 2"}));
  Frame.BreakpointList()->SetItemIndex(0);
  EXPECT_TRUE(Frame.ListKey(Frame.BreakpointList(), VirtualKeys::vkReturn));
  EXPECT_EQ(Jumps, QStringList{"Form1:3:0"});  // an editor line, unconverted
  Frame.BreakpointList()->SetItemIndex(1);
  Frame.ListKey(Frame.BreakpointList(), VirtualKeys::vkDelete);
  // Delete removes from the bound list itself, not just from the rows shown.
  ASSERT_EQ(Breakpoints.Count(), 1);
  EXPECT_EQ(Breakpoints.GetItem(0).UnitName, "Form1");
  Frame.BindBreakpoints(nullptr);
  EXPECT_EQ(Frame.BreakpointList()->Count(), 0);
}

TEST_F(DebugFixture, WatchDialogAndDuplicates)
{
  Frame.AddWatchExpression(QStringLiteral(" a "));
  Frame.AddWatchExpression(QStringLiteral("A"));  // present: not appended, still notified
  EXPECT_EQ(Frame.WatchExpressions(), QStringList{"a"});
  EXPECT_EQ(Changed, 2);

  // One reply for each of the next three dialogs: confirmed, cancelled, blank. The first is
  // trimmed and added; the other two neither change nor notify.
  Dialogs.Replies = {QStringLiteral(" b "), std::nullopt, QStringLiteral("   ")};
  Frame.AddWatchExpression(QString());  // opens the dialog for a new watch
  EXPECT_EQ(Dialogs.Asked.value(0), QStringLiteral("Watch/Expression/"));
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "b"}));
  EXPECT_EQ(Changed, 3);
  Frame.EditWatch(-1);  // cancelled
  Frame.EditWatch(-1);  // blank
  EXPECT_EQ(Changed, 3);

  // Used in order by the next three edits: a clash with the other watch, the watch's own text in
  // another case, and a new watch that repeats an existing one.
  Dialogs.Replies = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")};
  Frame.EditWatch(1);  // the first one's text in other letters: refused
  EXPECT_EQ(Dialogs.Asked.last(), QStringLiteral("Watch/Expression/b"));
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "b"}));
  EXPECT_EQ(Changed, 3);
  Frame.EditWatch(1);  // its own text in other letters: taken
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "B"}));
  EXPECT_EQ(Changed, 4);
  Frame.EditWatch(-1);  // a new watch already present: nothing added, still notified
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "B"}));
  EXPECT_EQ(Changed, 5);

  Frame.WatchList()->SetItemIndex(0);
  EXPECT_TRUE(Frame.ListKey(Frame.WatchList(), VirtualKeys::vkDelete));
  EXPECT_EQ(Frame.WatchExpressions(), QStringList{"B"});
  EXPECT_EQ(Changed, 6);
  // With nothing selected a removal does nothing and does not notify, so the count stays at 6.
  Frame.WatchList()->SetItemIndex(-1);
  Frame.RemoveSelectedWatch();
  EXPECT_EQ(Changed, 6);
  Dialogs.Replies = {QStringLiteral("c")};
  EXPECT_TRUE(Frame.ListKey(Frame.WatchList(), VirtualKeys::vkInsert));
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"B", "c"}));
}

// The watches' context menu on a right release over the inner view, and keys that reach the
// inner view (where the focus is) as well as the list.
TEST_F(DebugFixture, WatchContextMenuAndKeysOnTheInnerView)
{
  Frame.ApplyStrings();
  EXPECT_EQ(Frame.MnuEditWatch()->Text(), QStringLiteral("Edit Watch"));
  Frame.SetWatchExpressions({QStringLiteral("a"), QStringLiteral("b")});
  TKitListBox* list = Frame.WatchList();
  // The middle of the second row, so the release is sure to land on it.
  const QPointF second = list->ItemRect(1).center();
  list->TreeView()->MouseUp(mbRight, TShiftState(), float(second.x()), float(second.y()));
  // The right release selects the row under the pointer before the menu opens, so the menu acts on
  // that row.
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(Frame.WatchMenu()->IsOpen());
  EXPECT_TRUE(Frame.MnuEditWatch()->Enabled());
  EXPECT_TRUE(Frame.MnuRemoveWatch()->Enabled());
  Frame.WatchMenu()->CloseMenu();
  Dialogs.Replies = {QStringLiteral("c")};
  Frame.MnuEditWatch()->Click();
  EXPECT_EQ(Dialogs.Asked.last(), QStringLiteral("Watch/Expression/b"));
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "c"}));
  // Selected again, so the removal does not depend on what the edit left selected.
  list->SetItemIndex(1);
  Frame.MnuRemoveWatch()->Click();
  EXPECT_EQ(Frame.WatchExpressions(), QStringList{"a"});
  Dialogs.Replies = {QStringLiteral("d")};
  Frame.MnuAddWatch()->Click();
  EXPECT_EQ(Frame.WatchExpressions(), (QStringList{"a", "d"}));

  // Below the items with nothing selected: Edit and Remove are off; the placeholder counts as none.
  list->SetItemIndex(-1);
  // y 130 lies below both rows, so the release picks no row.
  list->TreeView()->MouseUp(mbRight, TShiftState(), 5, 130);
  EXPECT_TRUE(Frame.WatchMenu()->IsOpen());
  EXPECT_FALSE(Frame.MnuEditWatch()->Enabled());
  EXPECT_FALSE(Frame.MnuRemoveWatch()->Enabled());
  Frame.WatchMenu()->CloseMenu();
  // Emptying the watches leaves the placeholder as row 0; a right release on it must not enable
  // Remove.
  Frame.SetWatchExpressions({});
  const QPointF placeholder = list->ItemRect(0).center();
  list->TreeView()->MouseUp(mbRight, TShiftState(), float(placeholder.x()), float(placeholder.y()));
  EXPECT_FALSE(Frame.MnuRemoveWatch()->Enabled());
  Frame.WatchMenu()->CloseMenu();

  // Insert on the inner view opens the dialog and is consumed.
  Dialogs.Replies = {QStringLiteral("e")};
  // A variable because the handler takes the key by reference and sets it to 0 to mark it as used.
  quint16 key = VirtualKeys::vkInsert;
  QChar ch;
  list->TreeView()->OnKeyDown.Invoke(list->TreeView(), key, ch, TShiftState());
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Frame.WatchExpressions(), QStringList{"e"});
  AppContext().SetLanguage(QStringLiteral("tr"));
  Frame.ApplyStrings();
  EXPECT_EQ(Frame.MnuAddWatch()->Text(), QStringLiteral("İzleme ekle"));
  EXPECT_EQ(Frame.MnuRemoveWatch()->Text(), QStringLiteral("İzlemeyi kaldır"));
}

} // namespace

namespace {

// The blocks in a panel of the given height: none covers another, the breakpoints keep a share,
// and the designed (or dragged) heights come back once there is room again.
TEST(DebugPanelBlocks, NoBlockCoversAnotherAtAnyHeight)
{
  TFrameDebug frame;
  // Resizes the panel and compares neighbours from top to bottom: call stack, splitter,
  // breakpoints, splitter, watches. Each one has to end where the next begins or earlier. The
  // height is added to a failure's text to tell the runs apart.
  const auto check = [&](float AHeight) {
    frame.SetBounds(0, 0, 260, AHeight);
    const float callBottom = frame.LytCallStack->Position()->Y() + frame.LytCallStack->Height();
    EXPECT_LE(callBottom, frame.SplitCall->Position()->Y()) << AHeight;
    EXPECT_LE(frame.SplitCall->Position()->Y() + frame.SplitCall->Height(), frame.LytBreakpoints->Position()->Y())
        << AHeight;
    // The hundredth allows for rounding when positions and heights are added as floats.
    EXPECT_LE(frame.LytBreakpoints->Position()->Y() + frame.LytBreakpoints->Height(),
              frame.SplitWatches->Position()->Y() + 0.01f) << AHeight;
    EXPECT_LE(frame.SplitWatches->Position()->Y() + frame.SplitWatches->Height(), frame.LytWatches->Position()->Y() + 0.01f)
        << AHeight;
    // The breakpoints keep 60, or a third of the height without the 24 of the splitters when that
    // is less, with 1 allowed for rounding. At 600 the share is 60; at 120 it is (120 - 24) / 3 =
    // 32.
    EXPECT_GE(frame.LytBreakpoints->Height(), std::min(60.0f, (AHeight - 24) / 3) - 1) << AHeight;
  };
  // From ample room down to less than the blocks can use. The sizes run downwards on one panel, so
  // each layout starts from the one before.
  for (const float h : {600.0f, 304.0f, 208.0f, 120.0f, 92.0f, 40.0f})
    check(h);
  frame.SetBounds(0, 0, 260, 120);
  EXPECT_LT(frame.LytCallStack->Height(), 140);
  // When room is short, the call stack and the watches, both designed 140 high, shrink alike.
  EXPECT_EQ(frame.LytCallStack->Height(), frame.LytWatches->Height());
  frame.SetBounds(0, 0, 260, 600);
  EXPECT_EQ(frame.LytCallStack->Height(), 140);
  EXPECT_EQ(frame.LytWatches->Height(), 140);
  // A splitter drag: the call stack made 220 high stays so, and comes back after a small panel.
  frame.LytCallStack->SetHeight(220);
  EXPECT_EQ(frame.LytCallStack->Height(), 220);
  // The squeeze to 150 is temporary: the height of 220 is remembered and returns at 600, with the
  // watches back at 140.
  frame.SetBounds(0, 0, 260, 150);
  check(150);
  frame.SetBounds(0, 0, 260, 600);
  EXPECT_EQ(frame.LytCallStack->Height(), 220);
  EXPECT_EQ(frame.LytWatches->Height(), 140);
  // Dragged past the room: it takes what the watches and the breakpoints' share leave.
  frame.LytCallStack->SetHeight(2000);
  check(600);
  // 600 less both splitters, the watches' 140 and the breakpoints' 60 leaves 376 of the 2000 asked
  // for.
  EXPECT_EQ(frame.LytCallStack->Height(), 600 - 12 - 12 - 140 - 60);
}

} // namespace
