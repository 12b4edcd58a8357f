/*
 * Drives the memo's completion popup with synthetic key events and checks the rows offered, the
 * popup's place, and the text and caret left after a row is accepted. The layers below are also
 * called directly: the completers, their merge in CollectCompletions, and ExpandSnippetBody, which
 * turns a snippet body into text plus tab stops. Where the offered rows matter, content and caret
 * are set before the keys, because the word before the caret is the prefix.
 */
#include "ide/editor/completionlist.h"
#include "ide/editor/syntaxcompletion.h"
#include "ide/editor/tests/memo_harness.h"

namespace {

QStringList RowsOf(const TSyntaxMemo& m) { return m.CompletionPopup()->Rows(); }

void CtrlSpace(MemoHarness& h) { h.Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" ")); }

// Ignores the context and returns a preset list, so the merge can be checked apart from prefix
// matching.
class FixedCompleter : public ISyntaxCompleter {
 public:
  std::vector<TSyntaxCompletionItem> items;
  std::vector<TSyntaxCompletionItem> GetCompletions(const TSyntaxCompleteContext&) override { return items; }
};

}  // namespace

TEST(SyntaxCompletion, ListsSnippetKeywordsIdentifiersAndExpands) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("var width, Wx: Integer;\nbegin\n  w"));
  h.memo->SetCaretPos({2, 3});
  CtrlSpace(h);
  ASSERT_TRUE(h.memo->IsCompletionVisible());
  // The prefix is "w", matched without regard to case, so Wx is offered too. The snippet comes
  // first, then keywords, then identifiers, each group in case-insensitive order: "width" stands
  // before "Wx" because i sorts before x.
  EXPECT_EQ(RowsOf(*h.memo), (QStringList{QString::fromUtf8("while loop  \u2014  snippet:while"),
                                          QString::fromUtf8("while  \u2014  keyword"),
                                          QString::fromUtf8("with  \u2014  keyword"),
                                          QString::fromUtf8("width  \u2014  identifier"),
                                          QString::fromUtf8("Wx  \u2014  identifier")}));
  // Placed below the caret, 280 x 160, and never focused.
  const QPointF p = h.memo->CaretToPoint({2, 3});
  TSyntaxCompletionList* popup = h.memo->CompletionPopup();
  // Near the right edge X is held back to memo width minus 280, so the popup is not cut off.
  EXPECT_NEAR(popup->Position()->X(), std::min(float(p.x()), h.memo->Width() - 280), 1);
  EXPECT_NEAR(popup->Position()->Y(), float(p.y()) + h.memo->LineH(), 1);
  EXPECT_FLOAT_EQ(popup->Width(), 280);
  EXPECT_FLOAT_EQ(popup->Height(), 160);
  EXPECT_TRUE(h.memo->IsFocused());
  h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_FALSE(h.memo->IsCompletionVisible());
  EXPECT_EQ(h.memo->LineText(2), QStringLiteral("  while Condition do"));
  EXPECT_EQ(h.memo->LineText(3), QStringLiteral("  "));
  // The caret starts at the final stop on the second line; Tab then goes to the first placeholder
  // and selects it.
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{3, 2}));
  h.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  EXPECT_EQ(h.memo->SelText(), QStringLiteral("Condition"));
  h.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));  // past the last stop: spaces replace it
  EXPECT_EQ(h.memo->LineText(2), QStringLiteral("  while    do"));
  // The first undo takes back the two spaces the Tab put in, the second the whole snippet.
  h.Ctrl('Z');
  h.Ctrl('Z');
  EXPECT_EQ(h.memo->LineText(2), QStringLiteral("  w"));  // the expansion was one step
}

TEST(SyntaxCompletion, PopupKeysAndKeywordAcceptance) {
  MemoHarness h;
  h.memo->SetContent(QStringLiteral("be"));
  h.memo->SetCaretPos({0, 2});
  h.memo->SetEnableSnippets(false);
  CtrlSpace(h);
  ASSERT_TRUE(h.memo->IsCompletionVisible());
  EXPECT_EQ(RowsOf(*h.memo).front(), QString::fromUtf8("begin  \u2014  keyword"));
  h.Key(Qt::Key_Up);  // already on the first item
  EXPECT_EQ(h.memo->CompletionPopup()->ItemIndex(), 0);
  const int last = int(RowsOf(*h.memo).size()) - 1;
  // From row 0 this is three presses more than needed: the index stops at the last row and does
  // not wrap.
  for (int i = 0; i < last + 3; ++i) h.Key(Qt::Key_Down);
  EXPECT_EQ(h.memo->CompletionPopup()->ItemIndex(), last);
  h.Key(Qt::Key_Escape);
  EXPECT_FALSE(h.memo->IsCompletionVisible());
  CtrlSpace(h);
  h.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  EXPECT_EQ(h.memo->Text(), QStringLiteral("begin\r\n"));
  h.Ctrl('Z');
  EXPECT_EQ(h.memo->Text(), QStringLiteral("be\r\n"));
}

TEST(SyntaxCompletion, SwitchesGateThePopup) {
  MemoHarness h;
  h.memo->SetEnableCompletion(false);
  CtrlSpace(h);
  h.Type(QStringLiteral("."));
  EXPECT_FALSE(h.memo->IsCompletionVisible());
  h.memo->SetEnableCompletion(true);
  h.Type(QStringLiteral("."));
  EXPECT_TRUE(h.memo->IsCompletionVisible());  // forced: every item
  h.Type(QStringLiteral("x"));
  EXPECT_FALSE(h.memo->IsCompletionVisible());
  h.memo->SetEnableLiveCompletion(true);
  h.Type(QStringLiteral("y"));  // prefix "xy": the word being typed is in the text, so it is offered
  EXPECT_TRUE(h.memo->IsCompletionVisible());
  EXPECT_EQ(RowsOf(*h.memo), (QStringList{QString::fromUtf8("xy  \u2014  identifier")}));
  h.memo->SetContent(QStringLiteral("whatever\n"));
  h.memo->SetCaretPos({1, 0});
  h.Type(QStringLiteral("w"));
  EXPECT_FALSE(h.memo->IsCompletionVisible());  // one character: hidden
  h.Type(QStringLiteral("h"));
  EXPECT_TRUE(h.memo->IsCompletionVisible());
}

TEST(SyntaxCompletion, ProvidersMergeAndSortStably) {
  TSyntaxTextModel model;
  model.SetContent(QStringLiteral("Foo foo 1abc x begin"));
  TSyntaxTextCompleter text(&model);
  std::vector<QString> captions;
  // An empty prefix lists the text's words: "foo" repeats "Foo" and the first spelling stays,
  // "1abc" gives "abc", and the single letter x and the keyword begin are left out.
  for (const auto& it : text.GetCompletions({QString(), {}, {}})) captions.push_back(it.Caption);
  EXPECT_EQ(captions, (std::vector<QString>{"Foo", "abc"}));

  auto a = std::make_shared<FixedCompleter>();
  auto b = std::make_shared<FixedCompleter>();
  a->items = {{"Zed", "Zed", "a", TSyntaxCompletionKind::sckText, 50},
              {"same", "1", "a", TSyntaxCompletionKind::sckText, 50},
              {"snip", "x", "", TSyntaxCompletionKind::sckSnippet, 100}};
  b->items = {{"SAME", "2", "b", TSyntaxCompletionKind::sckText, 50},
              {"same", "3", "b", TSyntaxCompletionKind::sckKeyword, 50}};
  // The null provider is skipped. "SAME" repeats "same" with the same kind, compared without case,
  // so the earlier item wins; the keyword "same" has another kind and stays. Sorting then moves
  // "Zed" from first to last.
  const auto items = CollectCompletions({a, nullptr, b}, {}, false, nullptr);
  ASSERT_EQ(items.size(), 3u);  // the snippet dropped, the second "same" text item dropped
  EXPECT_EQ(items[0].InsertText, "1");
  EXPECT_EQ(items[1].InsertText, "3");  // a tie keeps the providers' order
  EXPECT_EQ(items[2].Caption, "Zed");
  EXPECT_EQ(CompletionRowText(items[0]), QString::fromUtf8("same  \u2014  a"));
}

TEST(SyntaxCompletion, SnippetBodies) {
  const TSnippetExpansion ife = ExpandSnippetBody(QStringLiteral("if ${1:Condition} then\r\n  ${2}\r\nelse\r\n  ${0}"));
  EXPECT_EQ(ife.Text, QStringLiteral("if Condition then\n  \nelse\n  "));
  ASSERT_EQ(ife.Stops.size(), 3u);
  // Stop 0 leads the list although its mark is last in the body. Offsets count in the expanded
  // text, where CRLF has become LF: "if " puts stop 1 at 3, and "Condition" gives it length 9.
  EXPECT_EQ(ife.Stops[0].first, 0);
  EXPECT_EQ(ife.Stops[0].second.Start, int(ife.Text.size()));
  EXPECT_EQ(ife.Stops[1].second.Start, 3);
  EXPECT_EQ(ife.Stops[1].second.Len, 9);
  // Malformed marks do not fail: "${x}" has no number and loses only "${", a lone "$" stays, and
  // an unclosed "${1:open" still yields its default text.
  const TSnippetExpansion odd = ExpandSnippetBody(QStringLiteral("a${x}$b${1:open"));
  EXPECT_EQ(odd.Text, QStringLiteral("ax}$bopen"));

  MemoHarness h;
  h.memo->SetContent(QStringLiteral("ife"));
  h.memo->SetCaretPos({0, 3});
  h.memo->ExpandSnippet(QStringLiteral("if ${1:Condition} then\r\n  ${2}\r\nelse\r\n  ${0}"), 3);
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{3, 2}));  // ${0} first
  EXPECT_TRUE(h.memo->NextTabStop());
  EXPECT_EQ(h.memo->SelText(), QStringLiteral("Condition"));
  EXPECT_TRUE(h.memo->NextTabStop());
  EXPECT_EQ(h.memo->CaretPos(), (TSyntaxCaret{1, 2}));
  h.Type(QStringLiteral("z"));  // typing drops the stops
  EXPECT_TRUE(h.memo->TabStops().empty());
}

TEST(SyntaxCompletion, AddCompleterKeepsOneEntry) {
  MemoHarness h;
  auto c = std::make_shared<FixedCompleter>();
  h.memo->AddCompleter(c);
  h.memo->AddCompleter(c);
  h.memo->AddCompleter(nullptr);
  // Three completers are there from the start; the repeated and the null additions change nothing,
  // so one is added and one removed.
  EXPECT_EQ(h.memo->Completers().size(), 4u);
  h.memo->RemoveCompleter(c);
  EXPECT_EQ(h.memo->Completers().size(), 3u);
}
