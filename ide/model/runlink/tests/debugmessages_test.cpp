// The debug channel's messages: exact texts, ASCII on the wire, caps, and parsers that never
// raise on bad elements.

#include "ide/model/runlink/debuglines.h"
#include "ide/model/runlink/debugmessages.h"

#include <gtest/gtest.h>

namespace {

// Checks the text layer of the debug channel without a process or socket. Builders turn commands
// and debugger state into one-line JSON; ParseDebugMessage gives back the object and its name,
// from which the state, breakpoint and watch parsers read their fields. Literal texts pin the
// member order and escaping, round trips pin the meaning, and oversized input pins the caps that
// keep a line acceptable to the receiver. The last test covers TLineSplitter, which keeps
// unfinished bytes between reads and hands on whole lines.
TEST(DebugMessages, BuildersGiveExactTexts)
{
  EXPECT_EQ(DebugCmdContinue(), QStringLiteral("{\"cmd\":\"continue\"}"));
  EXPECT_EQ(DebugCmdStepInto(), QStringLiteral("{\"cmd\":\"stepInto\"}"));
  EXPECT_EQ(DebugCmdStepOver(), QStringLiteral("{\"cmd\":\"stepOver\"}"));
  EXPECT_EQ(DebugEventReady(), QStringLiteral("{\"event\":\"ready\"}"));
  EXPECT_EQ(DebugEventRunning(), QStringLiteral("{\"event\":\"running\"}"));
  EXPECT_EQ(DebugCmdSetBreakpoints({{QStringLiteral("Main"), 4}, {QStringLiteral("Ünit"), 12}}),
            QStringLiteral("{\"cmd\":\"setBreakpoints\",\"items\":[{\"unit\":\"Main\",\"line\":4},"
                           "{\"unit\":\"\\u00DCnit\",\"line\":12}]}"));
  EXPECT_EQ(DebugCmdSetWatches({QStringLiteral("s"), QStringLiteral("a\"b")}),
            QStringLiteral("{\"cmd\":\"setWatches\",\"items\":[\"s\",\"a\\\"b\"]}"));
  EXPECT_EQ(DebugCmdEvaluate(QStringLiteral("1+2")), QStringLiteral("{\"cmd\":\"evaluate\",\"expr\":\"1+2\"}"));
  EXPECT_EQ(DebugEventEvaluated(QStringLiteral("x"), QStringLiteral("ş"), QString()),
            QStringLiteral("{\"event\":\"evaluated\",\"expr\":\"x\",\"value\":\"\\u015F\",\"error\":\"\"}"));

  TQvDebugState state;
  state.UnitName = QStringLiteral("Main");
  state.Line = 4;
  // CR and LF inside a text travel as escapes. A raw LF would end the line on the wire and split
  // the message in two.
  state.ExceptionText = QStringLiteral("line1\r\nİ");
  state.Stack.append({QStringLiteral("Main"), 4, QStringLiteral("Go")});
  state.Watches.append({QStringLiteral("s"), QStringLiteral("'a'"), QString()});
  const QString paused = DebugEventPaused(state);
  EXPECT_EQ(paused, QStringLiteral("{\"event\":\"paused\",\"unit\":\"Main\",\"line\":4,\"exception\":\"line1\\r\\n\\u0130\","
                                   "\"stack\":[{\"unit\":\"Main\",\"line\":4,\"name\":\"Go\"}],"
                                   "\"watches\":[{\"expr\":\"s\",\"value\":\"'a'\",\"error\":\"\"}]}"));
  for (QChar c : paused)
    ASSERT_LT(c.unicode(), 128);
}

TEST(DebugMessages, PausedRoundTripsThroughTheParser)
{
  TQvDebugState state;
  state.UnitName = QStringLiteral("Form1");
  state.Line = 17;
  state.ExceptionText = QStringLiteral("Division by zero ğ");
  state.Stack = {{QStringLiteral("Form1"), 17, QStringLiteral("Button1Click")}, {QStringLiteral("Main"), 3, QString()}};
  state.Watches = {{QStringLiteral("s"), QStringLiteral("1"), QString()}, {QStringLiteral("q"), QString(), QStringLiteral("Unknown")}};
  QString name;
  const auto message = ParseDebugMessage(DebugEventPaused(state), name);
  ASSERT_TRUE(message);
  EXPECT_EQ(name, QStringLiteral("paused"));
  const TQvDebugState back = ParseDebugState(*message);
  // Neither flag is a member of the message; both come back true from a paused event.
  EXPECT_TRUE(back.Paused);
  EXPECT_TRUE(back.Running);
  EXPECT_EQ(back.UnitName, state.UnitName);
  EXPECT_EQ(back.Line, 17);
  EXPECT_EQ(back.ExceptionText, state.ExceptionText);
  ASSERT_EQ(back.Stack.size(), 2);
  EXPECT_EQ(back.Stack[0].Routine, QStringLiteral("Button1Click"));
  EXPECT_EQ(back.Stack[1].Line, 3);
  ASSERT_EQ(back.Watches.size(), 2);
  EXPECT_EQ(back.Watches[1].Error, QStringLiteral("Unknown"));
}

TEST(DebugMessages, BareOrOddPausedEventGivesEmptyState)
{
  QString name;
  auto m = ParseDebugMessage(QStringLiteral("{\"event\":\"paused\"}"), name);
  ASSERT_TRUE(m);
  TQvDebugState s = ParseDebugState(*m);
  EXPECT_TRUE(s.UnitName.isEmpty());
  EXPECT_EQ(s.Line, 0);
  EXPECT_TRUE(s.Stack.isEmpty() && s.Watches.isEmpty());

  // Non-object elements are skipped, a line that is not an integer reads 0.
  m = ParseDebugMessage(QStringLiteral("{\"event\":\"paused\",\"line\":\"4\",\"stack\":[1,{\"unit\":\"M\",\"line\":1e3}],"
                                       "\"watches\":[null,[],{\"expr\":\"e\"}]}"),
                        name);
  ASSERT_TRUE(m);
  s = ParseDebugState(*m);
  // The text "4" is not taken as a number. Below, 1e3 reads 0 as well although its value is whole,
  // and the bare 1, the null and the empty array leave no entry behind, so one frame and one watch
  // remain.
  EXPECT_EQ(s.Line, 0);
  ASSERT_EQ(s.Stack.size(), 1);
  EXPECT_EQ(s.Stack[0].Line, 0);
  ASSERT_EQ(s.Watches.size(), 1);
  EXPECT_EQ(s.Watches[0].Expression, QStringLiteral("e"));
}

TEST(DebugMessages, MessageNames)
{
  struct Case {
    const char* line;
    bool object;
    const char* name;
  };
  // A text in cmd wins over event; with a number in cmd the name comes from event. An object
  // without a usable name still parses and gives an empty name, whereas an array, a bare string,
  // broken JSON and empty input give no object.
  const Case cases[] = {
      {"{\"cmd\":\"continue\",\"event\":\"paused\"}", true, "continue"},
      {"{\"event\":\"ready\"}", true, "ready"},
      {"{\"cmd\":5,\"event\":\"ready\"}", true, "ready"},
      {"{\"cmd\":null}", true, ""},
      {"  {\"cmd\":\"x\"}  ", true, "x"},
      {"[1]", false, ""},
      {"\"cmd\"", false, ""},
      {"{\"cmd\":", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that the name is overwritten even when the parse fails.
    QString name = QStringLiteral("stale");
    const auto m = ParseDebugMessage(QString::fromUtf8(c.line), name);
    EXPECT_EQ(bool(m), c.object) << c.line;
    EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.line;
  }
}

TEST(DebugMessages, BreakpointItemsAreValidated)
{
  const QString longUnit(kDebugMaxUnitNameChars + 1, QLatin1Char('u'));
  // Two of the eleven elements survive: Main at 4 and B at 1000000, the highest line accepted. The
  // others fail on a non-object element, a blank, missing or overlong unit, or a line that is
  // missing, fractional or outside 1 to 1000000.
  const QString text = QStringLiteral("{\"cmd\":\"setBreakpoints\",\"items\":[{\"unit\":\"Main\",\"line\":4},7,"
                                      "{\"unit\":\"  \",\"line\":1},{\"unit\":\"A\",\"line\":0},{\"unit\":\"A\",\"line\":1000001},"
                                      "{\"unit\":\"A\",\"line\":2.5},{\"unit\":\"A\"},{\"line\":3},{\"unit\":\"%1\",\"line\":2},"
                                      "{\"unit\":\"B\",\"line\":1000000},{\"unit\":\"C\",\"line\":-9223372036854775808}]}")
                           .arg(longUnit);
  QString name;
  const auto m = ParseDebugMessage(text, name);
  ASSERT_TRUE(m);
  const QVector<TQvBreakpoint> items = ParseBreakpointItems(*m);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].UnitName, QStringLiteral("Main"));
  EXPECT_EQ(items[0].Line, 4);
  EXPECT_EQ(items[1].UnitName, QStringLiteral("B"));
  EXPECT_EQ(items[1].Line, 1000000);

  // An object where the array should be gives an empty list from both parsers, not an error.
  const auto noItems = ParseDebugMessage(QStringLiteral("{\"cmd\":\"setBreakpoints\",\"items\":{}}"), name);
  EXPECT_TRUE(ParseBreakpointItems(*noItems).isEmpty());
  EXPECT_TRUE(ParseWatchItems(*noItems).isEmpty());
}

TEST(DebugMessages, WatchItemsTakeScalarsAsText)
{
  QString name;
  const auto m = ParseDebugMessage(
      QStringLiteral("{\"cmd\":\"setWatches\",\"items\":[\"s\",12,true,null,[1],{\"a\":1},\"\\u0131\"]}"), name);
  ASSERT_TRUE(m);
  // The number and the boolean become text and keep their place; null, the array and the object
  // are left out.
  EXPECT_EQ(ParseWatchItems(*m), (QStringList{QStringLiteral("s"), QStringLiteral("12"), QStringLiteral("true"),
                                              QStringLiteral("ı")}));
}

TEST(DebugMessages, RunnerTextsAreCutAndTheLargestEventStaysUnderTheLineCap)
{
  EXPECT_EQ(CutDebugText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
  // The limit counts the ellipsis: four characters cut to 3 keep two of their own.
  EXPECT_EQ(CutDebugText(QStringLiteral("abcd"), 3), QStringLiteral("ab…"));
  // A surrogate pair is not split.
  const QString pair = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("bc");
  // The text is five UTF-16 units long. Keeping two would leave half of the pair, so the cut falls
  // back to one unit and the result is shorter than the limit.
  EXPECT_EQ(CutDebugText(pair, 3), QStringLiteral("a…"));

  // Every text at its worst: characters that take six bytes on the wire.
  const QString big(100000, QChar(0x0130));
  TQvDebugState state;
  state.UnitName = big;
  state.ExceptionText = big;
  // 200 entries exceed both list caps, so the parsed lists come back at exactly kDebugMaxFrames
  // and kDebugMaxWatches.
  for (int i = 0; i < 200; ++i) {
    state.Stack.append({big, i, big});
    state.Watches.append({big, big, big});
  }
  const QString paused = DebugEventPaused(state);
  // The two extra bytes leave room for a line end. The receiver drops an overlong line whole, so a
  // pause above the cap would never be seen.
  EXPECT_LT(paused.toUtf8().size() + 2, kDebugMaxLineBytes);
  QString name;
  const auto m = ParseDebugMessage(paused, name);
  ASSERT_TRUE(m);
  const TQvDebugState back = ParseDebugState(*m);
  EXPECT_EQ(back.Stack.size(), kDebugMaxFrames);
  EXPECT_EQ(back.Watches.size(), kDebugMaxWatches);
  // The cut text fills the cap exactly, with the ellipsis as its last character. Values and
  // exception texts share this cap; expressions and routine names have kDebugMaxTextChars.
  EXPECT_EQ(back.ExceptionText.size(), kDebugMaxValueChars);
  EXPECT_TRUE(back.ExceptionText.endsWith(QChar(0x2026)));
  EXPECT_EQ(back.Watches[0].Value.size(), kDebugMaxValueChars);
  EXPECT_EQ(back.Watches[0].Expression.size(), kDebugMaxTextChars);
  EXPECT_EQ(back.Stack[0].Routine.size(), kDebugMaxTextChars);

  const QString evaluated = DebugEventEvaluated(big, big, big);
  EXPECT_LT(evaluated.toUtf8().size(), kDebugMaxLineBytes);
}

TEST(DebugLineCutter, CutsLinesAcrossReadsAndDropsOverlongOnes)
{
  // The cap counts bytes, not characters, and leaves out the line end.
  TLineSplitter cutter(8);
  QStringList lines;
  const auto collect = [&](const QString& l) { lines.append(l); };
  // A Turkish letter split across two reads, CR LF, LF, empty lines.
  const QByteArray s = QStringLiteral("ş").toUtf8();
  // The letter takes two bytes in UTF-8 and only the first arrives here, so bytes must be held and
  // decoded once the line is complete.
  cutter.Feed(QByteArray("a") + s.left(1), collect);
  cutter.Feed(s.mid(1) + "\r\n\r\n\nb\n", collect);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("aş"), QStringLiteral("b")}));
  lines.clear();
  // Over the cap in one read, then over the cap across reads: dropped to their LF, counted.
  cutter.Feed("123456789\nok\n1234", collect);
  // With 1234 pending this makes nine bytes, one over the cap. From here to the next LF the bytes
  // are thrown away, so the pending count falls to 0 instead of growing with the line.
  cutter.Feed("56789", collect);
  EXPECT_LE(cutter.PendingBytes(), 8);
  cutter.Feed("more bytes of the long line", collect);
  EXPECT_EQ(cutter.PendingBytes(), 0);
  // The LF after tail ends the dropped line, and the next line passes because eight bytes are
  // exactly the cap.
  cutter.Feed("tail\r\n12345678\n", collect);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("ok"), QStringLiteral("12345678")}));
  // The two are the nine-digit line and the long one, which counts once although it came in four
  // reads.
  EXPECT_EQ(cutter.DroppedLines(), 2);
  // A line without LF is pending, not emitted.
  cutter.Feed("part", collect);
  EXPECT_EQ(lines.size(), 2);
  EXPECT_EQ(cutter.PendingBytes(), 4);
}

} // namespace
