// The frame in the workbench: the workbench theme, the project's breakpoint list, the tab size
// and the background pad around the memo.
#include "ide/editor/findwindow.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/tests/memo_harness.h"
#include "ide/model/breakpoints.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

namespace {

// Shows the frame on a form without applying a theme; tests that need one bring their own and
// control how long it lives.
struct WorkbenchFrame {
  WorkbenchFrame() {
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, 640, 400);
    frame = new TFrameEditor(form.get());
    frame->SetParent(form.get());
    frame->SetBounds(0, 0, 640, 400);
    form->Show();
    QApplication::processEvents();
  }
  // Includes the margin around the memo, so pixel (1, 1) here is the pad. GrabMemo starts at the
  // memo's own corner, so its pixel (4, 300) is in the gutter.
  QImage GrabFrame() const { return frame->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  QImage GrabMemo() const { return frame->Memo()->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  // Presses and releases at x in the memo, halfway down the zero-based line; an x below 18 falls
  // in the marker zone.
  void PressGutter(float x, int line) {
    QWidget* peer = frame->Memo()->Peer();
    const QPointF p(x, float(frame->Memo()->CaretToPoint({line, 0}).y()) + frame->Memo()->LineH() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, peer->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, peer->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &release);
  }
  // Declared before the form, so the manual clock is in force while the form is built and until it
  // is destroyed.
  TEditorTestClock clock;
  std::unique_ptr<TForm> form;
  TFrameEditor* frame = nullptr;
};

}  // namespace

TEST(FrameEditorWorkbench, PadAndLayoutHoldTheMemo) {
  WorkbenchFrame h;
  EXPECT_EQ(h.frame->RectPad()->Align(), TAlignLayout::Contents);
  // The pad covers the whole frame, so with hit testing on it could take mouse events meant for
  // the controls there.
  EXPECT_FALSE(h.frame->RectPad()->HitTest());
  EXPECT_EQ(h.frame->Memo()->Parent(), h.frame->LytEditor());
  EXPECT_EQ(h.frame->LytEditor()->Align(), TAlignLayout::Client);
  EXPECT_FLOAT_EQ(h.frame->LytEditor()->Position()->X(), 4);
  // A margin of 4 on either side leaves 640 - 2 * 4 = 632, and the memo fills that width.
  EXPECT_FLOAT_EQ(h.frame->LytEditor()->Width(), 632);
  EXPECT_FLOAT_EQ(h.frame->Memo()->Width(), 632);
}

TEST(FrameEditorWorkbench, WorkbenchThemeColoursPadMemoAndGutter) {
  WorkbenchFrame h;
  h.frame->SetContent(QStringLiteral("begin\nend;"));
  auto theme = std::make_unique<TIDETheme>();
  theme->SetEditorFontSize(16);
  h.frame->ApplyTheme(theme.get());
  EXPECT_EQ(h.frame->Theme(), theme.get());
  EXPECT_FLOAT_EQ(h.frame->Memo()->FontSize(), 16);
  QImage frame = h.GrabFrame();
  EXPECT_TRUE(MemoHarness::Near(frame.pixel(1, 1), 0xFFFAFBFC));  // the pad in the margin
  QImage memo = h.GrabMemo();
  EXPECT_TRUE(MemoHarness::Near(memo.pixel(4, 300), 0xFFE9EDF2));    // gutter: PanelAlt
  EXPECT_TRUE(MemoHarness::Near(memo.pixel(400, 300), 0xFFFAFBFC));  // text area
  // The dark colours are taken over by a second ApplyTheme with the same theme object, so a
  // repeated call must not be skipped because the pointer is unchanged.
  theme->SetDarkMode(true);
  h.frame->ApplyTheme(theme.get());
  frame = h.GrabFrame();
  memo = h.GrabMemo();
  EXPECT_TRUE(MemoHarness::Near(frame.pixel(1, 1), 0xFF0F141C));
  EXPECT_TRUE(MemoHarness::Near(memo.pixel(400, 300), 0xFF0F141C));
  EXPECT_TRUE(MemoHarness::Near(memo.pixel(4, 300), 0xFF242D3A));
  EXPECT_EQ(h.frame->Memo()->Colors().Text, 0xFFC8D0DB);
  EXPECT_EQ(h.frame->Memo()->Colors().ExecHighlight, 0xFF2F7ACC);
  // The colours were copied: a theme freed afterwards leaves them and is no longer reported.
  theme.reset();
  EXPECT_EQ(h.frame->Theme(), nullptr);
  h.frame->SetExecLine(1);
  // Painting now would read a dead theme if a colour were still fetched from it; the execution
  // line gives the gutter something new to draw.
  memo = h.GrabMemo();
  EXPECT_TRUE(MemoHarness::Near(memo.pixel(400, 300), 0xFF0F141C));
  h.frame->ApplyTheme(nullptr);  // stores nil, changes nothing
  EXPECT_EQ(h.frame->Theme(), nullptr);
  EXPECT_EQ(h.frame->Memo()->Colors().Background, 0xFF0F141C);
}

TEST(FrameEditorWorkbench, ThemeTabSizeReachesTheMemo) {
  WorkbenchFrame h;
  TIDETheme theme;
  theme.SetTabSize(4);
  h.frame->ApplyTheme(&theme);
  h.frame->SetTabSize(theme.TabSize());
  EXPECT_EQ(h.frame->TabSize(), 4);
  EXPECT_EQ(h.frame->Memo()->TabSize(), 4);
}

TEST(FrameEditorWorkbench, ProjectBreakpointListInTheGutter) {
  WorkbenchFrame h;
  TIDEBreakpointList list;
  int changes = 0;
  list.OnChange = [&](TIDEBreakpointList&) { ++changes; };
  h.frame->SetContent(QStringLiteral("a\nb\nc"));
  h.frame->SetBreakpointSource(&list, QStringLiteral("Main"));
  h.PressGutter(9, 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0).UnitName, QStringLiteral("Main"));
  EXPECT_EQ(list.GetItem(0).Line, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(h.frame->Memo()->LineMarker(1), TSyntaxMarkerKind::smkBreakpoint);
  // Unit names compare ignoring case; another unit's and out-of-text lines show nothing.
  list.Toggle(QStringLiteral("MAIN"), 3);
  list.Toggle(QStringLiteral("Other"), 1);
  list.Toggle(QStringLiteral("Main"), 40);
  // The three toggles above went to the list directly, so the frame is told to read its markers
  // again.
  h.frame->InvalidateGutter();
  EXPECT_EQ(h.frame->Memo()->LineMarker(0), TSyntaxMarkerKind::smkNone);
  EXPECT_EQ(h.frame->Memo()->LineMarker(2), TSyntaxMarkerKind::smkBreakpoint);
  h.PressGutter(17.9f, 1);  // toggles it off again
  EXPECT_FALSE(list.Contains(QStringLiteral("Main"), 2));
  EXPECT_EQ(h.frame->Memo()->LineMarker(1), TSyntaxMarkerKind::smkNone);
  // Detached: no markers and presses toggle nothing.
  h.frame->SetBreakpointSource(nullptr, QString());
  EXPECT_EQ(h.frame->Memo()->LineMarker(2), TSyntaxMarkerKind::smkNone);
  // Taken after the detach, so the comparison shows that a press in the marker zone no longer
  // reaches the list.
  const int before = list.Count();
  h.PressGutter(9, 0);
  EXPECT_EQ(list.Count(), before);
}

TEST(FrameEditorWorkbenchFind, FindWindowTakesTheFramesTheme) {
  WorkbenchFrame h;
  // Declared after h and so destroyed before it, while the frame and its find window still exist;
  // the frame stops reporting a freed theme, as the theme test above shows.
  TIDETheme theme;
  theme.SetDarkMode(true);
  h.frame->ApplyTheme(&theme);
  h.frame->SetContent(QStringLiteral("foo"));
  h.frame->ShowFind(false);
  TFrmIDEFind* dlg = h.frame->FindWindow();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->Themed());  // themed at creation
  EXPECT_EQ(dlg->Fill()->Color(), theme.Background());
  // Kit buttons painted as the theme's normal buttons.
  EXPECT_EQ(dlg->BtnNext()->FillColor(), ButtonColors(theme, false, bsNormal).Fill);
  EXPECT_FALSE(dlg->BtnNext()->CanFocus());
  EXPECT_EQ(dlg->BtnCase()->FillColor(), ButtonColors(theme, false, bsNormal).Fill);
  EXPECT_EQ(dlg->BtnCase()->FontColorNormal(), theme.Text());
  // Themed again with the frame: light now.
  theme.SetDarkMode(false);
  // The open window follows the frame: no call goes to dlg itself, yet its colours change with
  // this one.
  h.frame->ApplyTheme(&theme);
  EXPECT_EQ(dlg->Fill()->Color(), 0xFFF4F6F8u);
  EXPECT_EQ(dlg->BtnNext()->FillColor(), ButtonColors(theme, false, bsNormal).Fill);
  // A toggle that is on paints as a primary button with white text.
  dlg->BtnCase()->Click();
  // Tag holds the toggle's state, 1 for on; the colours checked next go with it.
  ASSERT_EQ(dlg->BtnCase()->Tag(), 1);
  EXPECT_EQ(dlg->BtnCase()->FillColor(), ButtonColors(theme, true, bsNormal).Fill);
  EXPECT_EQ(dlg->BtnCase()->FontColorNormal(), TIDETheme::kWhite);
  const QImage img = dlg->BtnCase()->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Sampled three pixels from the top edge, away from the caption in the middle, so the plain fill
  // is hit.
  EXPECT_TRUE(MemoHarness::Near(img.pixel(int(dlg->BtnCase()->Width() / 2), 3), ButtonColors(theme, true, bsNormal).Fill));
  dlg->BtnCase()->Click();
  EXPECT_EQ(dlg->BtnCase()->FillColor(), ButtonColors(theme, false, bsNormal).Fill);
  // The expand button shows the workbench's icons, no text: "plus" collapsed, "minus" expanded.
  ASSERT_TRUE(GetControlIcon(dlg->BtnExpand()));
  EXPECT_TRUE(dlg->BtnExpand()->Text().isEmpty());
  EXPECT_EQ(GetControlIcon(dlg->BtnExpand())->Source(), LoadIconSvg(QStringLiteral("plus")));
  // A press on the icon reaches the button.
  QWidget* peer = dlg->BtnExpand()->Peer();
  // childAt returns the deepest child widget at the point, or null if there is none. Sending the
  // press to that widget, as a real click would, tests that an icon lying over the button lets it
  // through.
  QWidget* under = peer->childAt(peer->rect().center());
  QWidget* target = under ? under : peer;
  const QPointF at = target->mapFrom(peer, peer->rect().center());
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  EXPECT_TRUE(dlg->ReplaceExpanded());
  EXPECT_EQ(GetControlIcon(dlg->BtnExpand())->Source(), LoadIconSvg(QStringLiteral("minus")));
  EXPECT_FLOAT_EQ(dlg->ClientHeight(), TFrmIDEFind::kExpandedHeight);
  dlg->Hide();
}
