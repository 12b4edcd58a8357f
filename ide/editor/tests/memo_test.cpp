/*
 * Checks a bare TSyntaxMemo, without the frame around it, through MemoHarness: Qt events go to the
 * memo's peer, and the tests read back text, tokens, caret, selection, markers and pixels.
 * Multi-clicks and the blinking caret depend on time, so those tests step the harness clock, which
 * moves in whole 60 Hz frames. PaintInto paints the memo into a separate image, which lets the
 * last test compare partial repaints with full ones.
 */
#include "ide/editor/tests/memo_harness.h"

#include "ide/editor/syntaxtokenizer.h"
#include "platform/os/clipboard.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QPainter>

namespace {

QStringList Lines(const TSyntaxMemo& m) { return m.Model().LinesList(); }

}  // namespace

TEST(SyntaxMemo, TypingIndentsAndColours) {
  MemoHarness h;
  int changes = 0;
  h.memo->OnChange = [&] { ++changes; };
  h.memo->SetContent(QStringLiteral("old text"));
  EXPECT_EQ(changes, 1);  // the memo reports every change; the frame hides loads from its hosts
  changes = 0;
  h.Ctrl('A');
  h.Key(Qt::Key_Delete);
  h.Type(QStringLiteral("begin"));
  h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  h.Type(QStringLiteral("x:=1;"));
  h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  h.Type(QStringLiteral("end;"));
  // Enter after "begin" indents by two; the next Enter keeps that indent, and typing "end;" does
  // not pull the line back.
  EXPECT_EQ(Lines(*h.memo), (QStringList{"begin", "  x:=1;", "  end;"}));
  // Delete, "begin", Enter, "x:=1;", Enter and "end;" make 17 changes: an automatic indent belongs
  // to the change of its Enter.
  EXPECT_EQ(changes, 1 + 5 + 1 + 5 + 1 + 4);

  using K = TSyntaxTokenKind;
  // Each entry is kind, start and length. Together they cover "  x:=1;" without a gap: the indent
  // takes columns 0 and 1, ":=" is one operator of length 2 at 3, and ";" ends at the line length
  // 7.
  EXPECT_EQ(h.memo->LineTokens(1), (TSyntaxTokens{{K::stkText, 0, 2}, {K::stkIdentifier, 2, 1}, {K::stkOperator, 3, 2},
                                                   {K::stkNumber, 5, 1}, {K::stkOperator, 6, 1}}));
  const QImage img = h.Grab();
  EXPECT_TRUE(MemoHarness::HasColor(img, h.Cells(0, 0, 5), 0xFFA626A4));  // keyword
  EXPECT_TRUE(MemoHarness::HasColor(img, h.Cells(1, 5, 6), 0xFF986801));  // number
  EXPECT_TRUE(MemoHarness::Near(img.pixel(int(h.memo->GutterWidth()) + 300, 300), 0xFFFAFBFC));
  EXPECT_TRUE(MemoHarness::Near(img.pixel(4, 300), 0xFFF0F2F5));

  h.Ctrl('A');
  // The slashes go in at column 0, in front of the indent, and the whole selection is one undo
  // step: a single Ctrl+Z clears all three lines.
  h.Key(Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  EXPECT_EQ(Lines(*h.memo), (QStringList{"//begin", "//  x:=1;", "//  end;"}));
  h.Ctrl('Z');
  EXPECT_EQ(Lines(*h.memo), (QStringList{"begin", "  x:=1;", "  end;"}));
  h.Ctrl('Y');
  EXPECT_EQ(Lines(*h.memo), (QStringList{"//begin", "//  x:=1;", "//  end;"}));
}

TEST(SyntaxMemo, MultiClickSelectsWordThenLine) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("alpha beta gamma\nnext"));
  const QPointF p = h.memo->CaretToPoint({0, 7});
  const float y = float(p.y()) + h.memo->LineH() / 2;
  h.Press(float(p.x()), y);
  h.clock.Advance(300);
  // 300 ms is inside the 400 ms limit, and four pixels of movement still count as the same spot.
  h.Press(float(p.x()) + 4, y);
  EXPECT_EQ(h.memo->SelText(), QStringLiteral("beta"));
  EXPECT_TRUE(MemoHarness::HasColor(h.Grab(), h.Cells(0, 6, 10), 0xFFB8D7F4));
  h.clock.Advance(300);
  h.Press(float(p.x()) + 4, y + 4);
  EXPECT_EQ(h.memo->SelText(), QStringLiteral("alpha beta gamma\r\n"));
  // 25 whole frames fit into 420 ms, so 416.7 ms pass; 400 ms would be exactly 24 frames and leave
  // no margin.
  h.clock.Advance(420);  // past the 400 ms on the 60 Hz frame grid
  h.Press(float(p.x()), y);  // too late: a new single click
  EXPECT_EQ(h.memo->SelLength(), 0);
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{0, 7}));
}

TEST(SyntaxMemo, ColourSetsRepaintAtOnce) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("begin 'str' 12 // note\n{$R+} x ## y;"));
  // Columns are [c1, c2) as in Cells: in "begin 'str' 12 // note" the string is 6 to 11 and the
  // number 12 to 14. Light and dark differ in each row, so a colour left over from the old set
  // fails.
  struct Probe {
    int line, c1, c2;
    QRgb light, dark;
  } probes[] = {
      {0, 0, 5, 0xFFA626A4, 0xFFC678DD},   {0, 6, 11, 0xFF50A14F, 0xFF98C379}, {0, 12, 14, 0xFF986801, 0xFFD19A66},
      {0, 15, 22, 0xFFA0A1A7, 0xFF5C6370}, {1, 0, 5, 0xFFC18401, 0xFFE5C07B},  {1, 8, 10, 0xFF0184BC, 0xFF56B6C2},
      {1, 6, 7, 0xFF383A42, 0xFFC8D0DB},
  };
  QImage img = h.Grab();
  for (const Probe& p : probes) EXPECT_TRUE(MemoHarness::HasColor(img, h.Cells(p.line, p.c1, p.c2), p.light)) << p.line << ":" << p.c1;
  h.memo->ApplyColors(TSyntaxMemoColors::DefaultDark());
  img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(500, 300), 0xFF0F141C));
  for (const Probe& p : probes) EXPECT_TRUE(MemoHarness::HasColor(img, h.Cells(p.line, p.c1, p.c2), p.dark)) << p.line << ":" << p.c1;
}

TEST(SyntaxMemo, GutterPressesReportTheMarkerZoneOnly) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("a\nb\nc"));
  std::vector<std::pair<int, float>> clicks;
  h.memo->OnGutterClick = [&](int line, float x) { clicks.emplace_back(line, x); };
  const float y = float(h.memo->CaretToPoint({1, 0}).y()) + h.memo->LineH() / 2;
  h.Press(9, y);
  h.Press(17.9f, y);
  h.Press(18, y);
  // Three presses, two reports: the marker zone ends just before x 18. The line in a report is
  // zero-based.
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].first, 1);
  EXPECT_FLOAT_EQ(clicks[1].second, 17.9f);
  EXPECT_EQ(h.memo->SelText(), QStringLiteral("b\r\n"));  // x 18 selects the line
  h.memo->SetLineMarker(1, TSyntaxMarkerKind::smkBreakpoint);
  EXPECT_TRUE(MemoHarness::HasColor(h.Grab(), QRectF(8, y - 1, 2, 2), 0xFFE5484D));
}

TEST(SyntaxMemo, ExecutionLineBandInTheGutter) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("a\nb\nc\nd"));
  // The execution line is one-based, with 0 for none, so 3 marks the line at index 2.
  h.memo->SetExecHighlightLine(3);
  const float y = float(h.memo->CaretToPoint({2, 0}).y()) + h.memo->LineH() / 2;
  QImage img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(1, int(y)), 0xFF3B82F6));
  // 28 % of the highlight over the gutter background.
  EXPECT_TRUE(MemoHarness::Near(img.pixel(int(h.memo->GutterWidth()) - 3, int(y)), 0xFFBDD3F5, 4));
  EXPECT_TRUE(MemoHarness::Near(img.pixel(int(h.memo->GutterWidth()) + 40, int(y)), 0xFFFAFBFC));  // gutter only
  h.memo->SetExecHighlightLine(0);
  img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(1, int(y)), 0xFFF0F2F5));
}

TEST(SyntaxMemo, BraceMatching) {
  MemoHarness h;
  // Only the character right of the caret counts: at column 7 of "f(a(b))" the caret is behind the
  // last brace and nothing matches. The search crosses lines in both directions, but a ")" before
  // an unclosed "(" is no partner. After "{" the quoted "}" still matches, because quotes mean
  // nothing inside a comment.
  struct Row {
    const char* text;
    TSyntaxCaret caret;
    bool match;
    TSyntaxCaret partner;
  } rows[] = {
      {"f(a(b))", {0, 1}, true, {0, 6}},  {"f(a(b))", {0, 7}, false, {}},     {"x(", {0, 0}, false, {}},
      {"a)b\n(c", {1, 0}, false, {}},     {"{\n'}'", {0, 0}, true, {1, 1}},   {"(\n)", {1, 0}, true, {0, 0}},
  };
  for (const Row& r : rows) {
    h.memo->SetContent(QString::fromUtf8(r.text));
    h.memo->SetCaretPos(r.caret);
    EXPECT_EQ(h.memo->HasBraceMatch(), r.match) << r.text;
    if (r.match) {
      EXPECT_EQ(h.memo->BraceMatchB(), r.partner) << r.text;
    }
  }
}

TEST(SyntaxMemo, MarkersAndDiagnostics) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("one\ntwo\nthree"));
  h.memo->SetLineMarker(0, TSyntaxMarkerKind::smkNone);
  EXPECT_EQ(h.memo->LineMarker(0), TSyntaxMarkerKind::smkNone);
  h.memo->SetLineMarker(2, TSyntaxMarkerKind::smkBreakpoint);
  h.memo->SetLineMarker(1, TSyntaxMarkerKind::smkWarning);
  h.memo->SetDiagnostics({{0, 0, 1, TSyntaxDiagSeverity::sdsWarning, {}},
                          {0, 1, 1, TSyntaxDiagSeverity::sdsError, {}},
                          {2, 0, 0, TSyntaxDiagSeverity::sdsError, {}}});
  EXPECT_EQ(h.memo->LineMarker(0), TSyntaxMarkerKind::smkError);
  EXPECT_EQ(h.memo->LineMarker(1), TSyntaxMarkerKind::smkNone);  // re-derived: set by hand, removed
  EXPECT_EQ(h.memo->LineMarker(2), TSyntaxMarkerKind::smkBreakpoint);
  h.memo->ClearDiagnostics();
  EXPECT_EQ(h.memo->LineMarker(0), TSyntaxMarkerKind::smkNone);
  EXPECT_EQ(h.memo->LineMarker(2), TSyntaxMarkerKind::smkBreakpoint);
}

TEST(SyntaxMemo, CaretBlinksOnTheClockWhileFocused) {
  MemoHarness h;
  ASSERT_TRUE(h.memo->IsFocused());
  EXPECT_TRUE(h.memo->CaretVisible());
  // Frames come every 16.7 ms: the blink falls on the first frame after 530 ms (533 ms).
  h.clock.Advance(520);
  EXPECT_TRUE(h.memo->CaretVisible());
  h.clock.Advance(17);
  EXPECT_FALSE(h.memo->CaretVisible());
  h.clock.Advance(530);
  EXPECT_TRUE(h.memo->CaretVisible());
  h.memo->SetReadOnly(true);
  const QPointF p = h.memo->CaretToPoint(h.memo->CaretPos());
  // The caret was in its visible half just before, so its absence here comes from read-only mode
  // and not from the blink.
  EXPECT_FALSE(MemoHarness::HasColor(h.Grab(), QRectF(p.x() - 1, p.y() + 2, 3, 6), 0xFF383A42));
}

TEST(SyntaxMemo, KeyboardRules) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("  abc\nline2"));
  h.memo->SetCaretPos({0, 4});
  // Home goes to the first character that is not blank, column 2, and from there to column 0.
  h.Key(Qt::Key_Home);
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{0, 2}));
  h.Key(Qt::Key_Home);
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{0, 0}));
  h.Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{1, 5}));
  h.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  EXPECT_EQ(h.memo->LineText(1), QStringLiteral("line2  "));
  h.Key(Qt::Key_Up, Qt::AltModifier);  // move the line up
  EXPECT_EQ(Lines(*h.memo), (QStringList{"line2  ", "  abc"}));
  // The depth is compared because the text alone would not reveal an empty undo step.
  const int depth = h.memo->Model().UndoDepth();
  h.Key(Qt::Key_Up, Qt::AltModifier);  // already first: nothing, no step
  EXPECT_EQ(h.memo->Model().UndoDepth(), depth);
  // A host hook that clears Enter stops the line break.
  h.memo->OnKeyDownHook = [](quint16& key, QChar&, TShiftState) {
    if (key == VirtualKeys::vkReturn) key = 0;
  };
  h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(h.memo->LineCount(), 2);
  h.memo->OnKeyDownHook = nullptr;
  h.Ctrl('A');
  h.Type(QStringLiteral("z"));
  EXPECT_EQ(h.memo->Text(), QStringLiteral("z\r\n"));
  h.memo->SetReadOnly(true);
  h.Type(QStringLiteral("q"));
  h.Key(Qt::Key_Backspace);
  EXPECT_EQ(h.memo->Text(), QStringLiteral("z\r\n"));
}

TEST(SyntaxMemo, WheelScrollsByLinesAndStaysInRange) {
  MemoHarness h(400, 200);
  QString text;
  for (int i = 0; i < 100; ++i) text += QStringLiteral("line %1\n").arg(i);
  h.memo->SetContent(text);
  // An angle of -120 is one wheel notch and scrolls three lines. The ten notches up that follow
  // would go far above the top and stop at 0.
  QWheelEvent down(QPointF(100, 100), h.Peer()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.Peer(), &down);
  EXPECT_FLOAT_EQ(h.memo->ScrollY(), h.memo->LineH() * 3);
  QWheelEvent up(QPointF(100, 100), h.Peer()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 1200),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.Peer(), &up);
  EXPECT_FLOAT_EQ(h.memo->ScrollY(), 0);
  // A point below the last line lands in the text; +0.3 rounds a click near a cell's right edge.
  EXPECT_EQ(h.memo->ClientToCaret(QPointF(h.memo->TextLeft() + h.memo->CharW() * 0.71, 9999)), (TSyntaxCaret{99, 1}));
  h.memo->SetContent(QStringLiteral("abc"));
  // 0.71 + 0.3 = 1.01 gives column 1, while 0.69 + 0.3 = 0.99 stays in column 0.
  EXPECT_EQ(h.memo->ClientToCaret(QPointF(h.memo->TextLeft() + h.memo->CharW() * 0.71, 5)), (TSyntaxCaret{0, 1}));
  EXPECT_EQ(h.memo->ClientToCaret(QPointF(h.memo->TextLeft() + h.memo->CharW() * 0.69, 5)), (TSyntaxCaret{0, 0}));
}

TEST(SyntaxMemo, InputMethodCommitsAreTyped) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("ab"));
  h.memo->SetCaretPos({0, 1});
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80"));  // a CJK letter and an emoji
  QApplication::sendEvent(h.Peer(), &commit);
  EXPECT_EQ(h.memo->LineText(0), QString::fromUtf8("a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b"));
  // The caret counts UTF-16 units: 1 before, 1 for the letter and 2 for the emoji's surrogate pair
  // make 4.
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{0, 4}));
  h.Key(Qt::Key_Backspace);  // the whole emoji, never half of it
  EXPECT_EQ(h.memo->LineText(0), QString::fromUtf8("a\xE4\xB8\xAD" "b"));
}

TEST(SyntaxMemo, ClipboardCommands) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("one\ntwo"));
  h.memo->SetCaretPos({0, 1});
  h.Ctrl('C');  // nothing selected: the caret line and a line break
  EXPECT_EQ(Clipboard::Text(), QStringLiteral("one\r\n"));
  h.Ctrl('X');
  EXPECT_EQ(h.memo->Model().LinesList(), QStringList{"two"});
  h.Key(Qt::Key_End, Qt::ControlModifier);
  // The copied line carries its break, so pasting it at the end of "two" gives "twoone" and an
  // empty line after it.
  h.Ctrl('V');
  EXPECT_EQ(h.memo->Model().LinesList(), (QStringList{"twoone", ""}));
  h.memo->SetReadOnly(true);
  h.Ctrl('X');
  h.Ctrl('V');
  EXPECT_EQ(h.memo->Model().LinesList(), (QStringList{"twoone", ""}));
}

namespace {

// A fresh QImage holds undefined pixels, so the memo has to fill its whole area itself. With onto
// the picture starts as a copy of that image, and an empty clip means no clipping.
QImage PaintInto(TSyntaxMemo& m, QImage* onto = nullptr, QRectF clip = QRectF()) {
  QImage img = onto ? *onto : QImage(int(m.Width()), int(m.Height()), QImage::Format_ARGB32);
  QPainter p(&img);
  if (!clip.isEmpty()) p.setClipRect(clip);
  m.Paint(p);
  p.end();
  return img;
}

}  // namespace

TEST(SyntaxMemo, PartialRepaintsLeaveNothingStale) {
  // After each step only the rectangle the memo asked for is repainted over the old picture; the
  // result must equal a full paint of the new state.
  MemoHarness h(500, 300);
  QString text;
  for (int i = 0; i < 30; ++i) text += QStringLiteral("line (%1) x := y;\n").arg(i);
  h.memo->SetContent(text);
  h.memo->SetCaretPos({5, 4});
  QImage shown = PaintInto(*h.memo);
  // The steps touch more than the caret line: "{" turns what follows into a comment, braces light
  // up their partners, Shift with the arrows changes the selection and Enter shifts the lines
  // below.
  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
  } steps[] = {
      {Qt::Key_Z, Qt::NoModifier, "z"},        {Qt::Key_BraceLeft, Qt::NoModifier, "{"},
      {Qt::Key_Down, Qt::ShiftModifier, ""},   {Qt::Key_Down, Qt::ShiftModifier, ""},
      {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Return, Qt::NoModifier, "\r"},
      {Qt::Key_Right, Qt::NoModifier, ""},     {Qt::Key_ParenLeft, Qt::NoModifier, "("},
      {Qt::Key_Left, Qt::NoModifier, ""},      {Qt::Key_Up, Qt::NoModifier, ""},
      {Qt::Key_BraceRight, Qt::NoModifier, "}"}, {Qt::Key_Delete, Qt::NoModifier, ""},
      {Qt::Key_Up, Qt::ShiftModifier, ""},     {Qt::Key_Up, Qt::ShiftModifier, ""},
      {Qt::Key_Right, Qt::NoModifier, ""},     {Qt::Key_End, Qt::NoModifier, ""},
      {Qt::Key_ParenRight, Qt::NoModifier, ")"}, {Qt::Key_Home, Qt::NoModifier, ""},
  };
  int partial = 0;
  for (const Step& s : steps) {
    h.Key(s.key, s.mods, QString::fromLatin1(s.text));
    // An empty rectangle stands for the whole view. Otherwise only r is painted over the picture
    // from the step before, so a changed area left out of r stays stale and fails the comparison.
    const QRectF r = h.memo->LastUpdateRect();
    if (r.isEmpty()) {
      shown = PaintInto(*h.memo);
    } else {
      ++partial;
      shown = PaintInto(*h.memo, &shown, r);
    }
    const QImage fresh = PaintInto(*h.memo);
    ASSERT_EQ(shown, fresh) << "after key " << s.key;
  }
  // More than 6 of the 18 steps must be partial; if the memo asked for the whole view each time,
  // the comparisons would prove nothing.
  EXPECT_GT(partial, 6);
  // Typing a letter repaints about one line, not the view.
  h.Type(QStringLiteral("q"));
  EXPECT_LE(h.memo->LastUpdateRect().height(), h.memo->LineH() * 2 + 1);
}
