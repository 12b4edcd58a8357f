// The generic matcher on small grammars: rule loading, the element kinds, ordered choice,
// backtracking, comments and remarks, results and positions, the tree walk, node helpers.
#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>
#include <vector>

#include "engine/compiler/node_pool.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree_dump.h"
#include "platform/rtl/exceptions.h"

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A parser with `grammar` (one rule per line) over `source` (CR LF is added after each line;
// pass a text without line breaks to get exactly text + CR LF).
struct Fixture {
  TwsSyntaxParser parser;
  Fixture(const QStringList& grammar, const QString& source) {
    parser.SetGrammar(grammar);
    parser.SetStringsText(source);
  }
  TParsingResults Parse() { return parser.CheckLanguage(); }
};

TSyntaxResult ParseResult(const QStringList& grammar, const QString& source) {
  Fixture f(grammar, source);
  return f.Parse().Result;
}

QString ThrownMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
  return QString();
}

}  // namespace

TEST(ParserGrammar, RuleLineSplitsIntoNameFlagsAndSyntax) {
  TNoTerminals rules;
  rules.LoadFromStrings({QStringLiteral("<uses>R:uses <id>[( , <id>)][ ;]"), QStringLiteral("<id>:@[(@)]"),
                         QStringLiteral("<cmp>:a \">\" b: c"), QStringLiteral("<hook>:"),
                         QStringLiteral("<bad>:<nosuch> \"<id>\" <ID>")});
  ASSERT_EQ(rules.Count(), 5);
  EXPECT_EQ(rules[0]->IdS(), QStringLiteral("uses"));
  EXPECT_TRUE(rules[0]->ReverseScanning());
  EXPECT_FALSE(rules[1]->ReverseScanning());
  EXPECT_EQ(rules[0]->Syntax(), QStringLiteral("uses <1>[( , <1>)][ ;]"));
  EXPECT_EQ(rules[0]->SyntaxText(), QStringLiteral("uses <id>[( , <id>)][ ;]"));
  // The syntax is everything after the first ":"; it may hold ":" and ">".
  EXPECT_EQ(rules[2]->Syntax(), QStringLiteral("a \">\" b: c"));
  EXPECT_EQ(rules[3]->Syntax(), QString());
  // Unknown names become -1, names inside quotes stay, names compare without case.
  EXPECT_EQ(rules[4]->Syntax(), QStringLiteral("<-1> \"<id>\" <1>"));
  EXPECT_EQ(rules.IndexOf(QStringLiteral("USES")), 0);
  EXPECT_EQ(rules.IndexOf(QStringLiteral("none")), -1);
  rules.Delete(17);  // ignored
  rules.Delete(-1);
  EXPECT_EQ(rules.Count(), 5);
}

TEST(ParserGrammar, GrammarErrorsNameTheRuleBeingMatched) {
  struct Case {
    QStringList grammar;
    QString expected;
  } cases[] = {
      {{QStringLiteral("<start>:a<open>"), QStringLiteral("<open>:[b")},
       QStringLiteral("EParserError: Incorrect grammar. Subexpression not terminated on 'open'")},
      {{QStringLiteral("<start>:a \"b")}, QStringLiteral("EParserError: Incorrect grammar. Literal string not terminated on 'start'")},
      {{QStringLiteral("<start>:a()")}, QStringLiteral("EParserError: Incorrect grammar. Subexpression is empty on 'start'")},
      {{QStringLiteral("<start>:a<nosuch>")}, QStringLiteral("EParserError: Incorrect grammar. Unknown rule referenced on 'start'")},
      {{QStringLiteral("<start>:a<unterminated")},
       QStringLiteral("EParserError: Incorrect grammar. Subexpression not terminated on 'start'")},
      {{QStringLiteral("<start>:{a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|0|1|2|3|4}")},
       QStringLiteral("EParserError: Incorrect grammar. Too many alternatives on 'start'")},
  };
  for (const Case& c : cases) {
    Fixture f(c.grammar, QStringLiteral("ab"));
    EXPECT_EQ(ThrownMessage([&] { f.Parse(); }), c.expected) << qPrintable(c.grammar.join('\n'));
    EXPECT_FALSE(f.parser.Parsing());
  }
  // An error is found only when matching reaches the element.
  EXPECT_EQ(ParseResult({QStringLiteral("<start>:x[b")}, QStringLiteral("y")), srIncorrect);
}

TEST(ParserElements, EachKindMatchesWhatItShould) {
  struct Case {
    const char* syntax;
    const char* input;  // the parser adds CR LF
    TSyntaxResult expected;
  } cases[] = {
      {"begin~", "BEGIN x", srOverFlow},      // word end consumes the blank
      {"begin~", "begin(x)", srOverFlow},     // "(" ends the word, not consumed
      {"begin~ x", "begin;x", srIncorrect},   // ";" is given back, so "x" meets ";"
      {"begin~", "beginx", srIncorrect},      // a letter is no word end
      {"BeGiN", "begin", srOverFlow},         // plain characters ignore ASCII case
      {"\"Ab\"", "ab", srOverFlow},           // so do quoted literals
      {"# #", "4 2", srOverFlow},
      {"#", "x", srIncorrect},
      {"@@@", "a_Z", srOverFlow},
      {"@", "\xc3\xa9", srIncorrect},         // no Unicode letters by default
      {"$", "'it''s'", srOverFlow},           // doubled delimiter inside
      {"$", "'open", srIncomplete},
      {"$ x", "'a' x", srOverFlow},
      {"%%", "?!", srOverFlow},
      {"&3&3", "+-", srOverFlow},             // custom lexeme 3 holds "+-*"
      {"&3", "/", srIncorrect},
      {"a \\b", "a\r\n  b", srOverFlow},      // blank with a line break
      {"a \\b", "a  b", srIncorrect},
      {"a ^b", "a  b", srOverFlow},           // blank without a line break
      {"a ^b", "a\r\nb", srIncorrect},
      {"a ^b", "ab", srIncorrect},            // needs at least one blank
      {"a b", "ab", srOverFlow},              // kind 9 may be empty
      {"[x]a", "a", srOverFlow},
      {"(ab)", "ababab", srOverFlow},
      {"(ab)", "", srIncomplete},
      {"(a)b", "aaab", srOverFlow},
  };
  for (const Case& c : cases) {
    Fixture f({QStringLiteral("<s>:") + QString::fromLatin1(c.syntax)}, QString::fromUtf8(c.input));
    f.parser.SetCustomLexeme(3, QStringLiteral("+-*"));
    EXPECT_EQ(f.Parse().Result, c.expected) << c.syntax << " on " << c.input;
  }
}

TEST(ParserElements, UnicodeIdsAndAcceptCharacter) {
  Fixture f({QStringLiteral("<s>:@&")}, QString::fromUtf8("\xc3\xa9!"));
  f.parser.SetAllowUnicodeIds(true);
  QList<int> asked;
  f.parser.NoTerminals()[0]->OnAcceptCharacter = [&](TNoTerminalNode* node, int pos) {
    EXPECT_EQ(node, f.parser.Node());
    asked << pos;
    return f.parser.Input()[pos - 1] == u'!';
  };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(asked, QList<int>{2});
}

TEST(ParserMatching, OrderedChoiceTakesTheFirstMatchNotTheLongest) {
  // "a" wins over "ab", so the "c" that follows fails: no later alternative is tried.
  EXPECT_EQ(ParseResult({QStringLiteral("<s>:{a|ab}c")}, QStringLiteral("abc")), srIncorrect);
  EXPECT_EQ(ParseResult({QStringLiteral("<s>:{ab|a}c")}, QStringLiteral("abc")), srOverFlow);
  // Repetition is greedy and never gives back: "(a)a" cannot match "aa".
  EXPECT_EQ(ParseResult({QStringLiteral("<s>:(a)a")}, QStringLiteral("aa")), srIncorrect);
}

TEST(ParserMatching, ResultKindsAndFurthestPosition) {
  const QStringList g{QStringLiteral("<s>:begin~ (<stmt> )end"), QStringLiteral("<stmt>:@ := #;")};
  {
    // The whole input including the final CR LF: the pattern ends exactly at the end.
    TwsSyntaxParser p;
    p.SetGrammar({QStringLiteral("<s>:x ")});
    p.SetStringsText(QStringLiteral("x"));
    EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  }
  Fixture ok(g, QStringLiteral("begin a := 1; b := 2; end trailing"));
  TParsingResults r = ok.Parse();
  EXPECT_EQ(r.Result, srOverFlow);
  EXPECT_EQ(r.InputPos, 26);  // right after "end"
  EXPECT_GE(r.MaxInputPos, 26);
  EXPECT_EQ(ok.parser.Node()->InputFinalPos(), 25);

  Fixture bad(g, QStringLiteral("begin a := 1; b := x; end"));
  r = bad.Parse();
  EXPECT_EQ(r.Result, srIncorrect);
  // The furthest position reached is the "x" (1-based 20); the compile reports offset 19.
  EXPECT_EQ(r.MaxInputPos, 20);
  EXPECT_EQ(r.NoTerminalIndex, 1);
  EXPECT_EQ(bad.parser.Effort(), 5);  // s, the repetition twice, <stmt> twice
}

TEST(ParserMatching, TargetPosAcceptsAnIncompleteBeginningWithASuggestion) {
  Fixture f({QStringLiteral("<s>:begin~ @ := # ;")}, QStringLiteral("begin x := 5 ; end"));
  f.parser.SetTargetPos(9);  // "begin x :"
  TParsingResults r = f.Parse();
  EXPECT_EQ(r.Result, srIncomplete);
  EXPECT_EQ(r.Suggestion, QChar(u'='));
  f.parser.SetTargetPos(200);  // beyond the text: the end of the text counts
  EXPECT_EQ(f.Parse().Result, srOverFlow);
}

TEST(ParserMatching, BacktrackingRemovesNodesAndReportsEachRefusedNode) {
  Fixture f({QStringLiteral("<s>:{<pair>;|<pair>.}"), QStringLiteral("<pair>:<a><b>"), QStringLiteral("<a>:a"),
             QStringLiteral("<b>:b")},
            QStringLiteral("ab."));
  QStringList created, refused;
  f.parser.OnNewNode = [&](TNoTerminalNode* n) { created << f.parser.NoTerminals()[n->NoTerminalIndex()]->IdS(); };
  f.parser.OnRefuseNode = [&](TNoTerminalNode* n) { refused << f.parser.NoTerminals()[n->NoTerminalIndex()]->IdS(); };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(created, (QStringList{"pair", "a", "b", "pair", "a", "b"}));
  // The first attempt's nodes, last created first.
  EXPECT_EQ(refused, (QStringList{"b", "a", "pair"}));
  EXPECT_EQ(DumpSyntaxTree(f.parser.Node()),
            QStringLiteral("s 1-3\n  pair 1-2\n    a 1-1 \"a\"\n    b 2-2 \"b\"\n"));
}

TEST(ParserMatching, AcceptNodeCanRefuseAMatch) {
  Fixture f({QStringLiteral("<s>:{<kw> @|<id>}"), QStringLiteral("<kw>:(@)"), QStringLiteral("<id>:(@)")},
            QStringLiteral("begin"));
  f.parser.NoTerminals()[1]->OnAcceptNode = [](TNoTerminalNode* n) { return n->StrToken() != QStringLiteral("begin"); };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(f.parser.Node()->Nodes().Count(), 1);
  EXPECT_EQ(f.parser.Node()->Nodes()[0]->NoTerminalIndex(), 2);
}

TEST(ParserMatching, RepetitionOfAnEmptyMatchEnds) {
  // A repeated pattern that matches empty input would repeat for ever.
  EXPECT_EQ(ParseResult({QStringLiteral("<s>:([a])b")}, QStringLiteral("aab")), srOverFlow);
  EXPECT_EQ(ParseResult({QStringLiteral("<s>:(<e>)"), QStringLiteral("<e>:")}, QStringLiteral("x")), srOverFlow);
}

TEST(ParserMatching, DeepNestingIsASyntaxErrorNotACrash) {
  const QStringList g{QStringLiteral("<e>:{\"(\" <e> \")\"|x}")};
  EXPECT_EQ(ParseResult(g, QString(100, u'(') + u'x' + QString(100, u')')), srOverFlow);
  const int deep = 200000;
  Fixture f(g, QString(deep, u'(') + u'x' + QString(deep, u')'));
  TParsingResults r = f.Parse();
  EXPECT_EQ(r.Result, srIncorrect);
  EXPECT_GT(r.MaxInputPos, 100);
  EXPECT_LT(r.MaxInputPos, deep);
}

TEST(ParserComments, SkippedAtBlanksAndAfterEveryConsumedCharacter) {
  const QStringList g{QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:@[(@)]")};
  Fixture f(g, QStringLiteral("ab {one} cd{two}ef {never closed gh"));
  EXPECT_EQ(f.Parse().Result, srCorrect);
  // "cd{two}ef" is one word: the comment is skipped after "d"; StrToken cuts it off.
  ASSERT_EQ(f.parser.Node()->Nodes().Count(), 2);
  TNoTerminalNode* second = f.parser.Node()->Nodes()[1];
  EXPECT_EQ(second->InputToken(), QStringLiteral("cd{two}ef"));
  EXPECT_EQ(second->StrToken(), QStringLiteral("cd"));
}

TEST(ParserComments, PriorDelimitersAndCaseOfOpeners) {
  TwsSyntaxParser p;
  p.Comments().Clear();
  p.Comments().Add(QStringLiteral("REM"), QStringLiteral("\r")).PriorDelims = QStringLiteral(" \n");
  p.SetGrammar({QStringLiteral("<s>: (@ )")});
  p.SetStringsText(QStringLiteral("rem at start\r\nx rem y\r\nxrem"));
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  ASSERT_EQ(p.Node()->Nodes().Count(), 0);  // no nodes in this grammar; check the walk instead
  p.SetGrammar({QStringLiteral("<s>: (<w> )"), QStringLiteral("<w>:(@)")});
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  QStringList words;
  for (int i = 0; i < p.Node()->Nodes().Count(); ++i) words << p.Node()->Nodes()[i]->StrToken();
  // "xrem" keeps its "rem": no delimiter before it.
  EXPECT_EQ(words, (QStringList{"x", "xrem"}));
}

TEST(ParserComments, RemarkHandlerSeesEveryCommentOnceAndMayMovePositions) {
  const QStringList g{QStringLiteral("<s>:a b c")};
  Fixture f(g, QStringLiteral("a{1}{2} {3}b{skip}c"));
  QStringList remarks;
  f.parser.OnExtractRemark = [&](TwsSyntaxParser* p, int from, int to) {
    EXPECT_TRUE(p->ProcessingRemarks());
    remarks << p->Input().mid(from - 1, to - from + 1);
  };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(remarks, (QStringList{"{1}", "{2}", "{3}", "{skip}"}));
  EXPECT_FALSE(f.parser.ProcessingRemarks());

  // A handler can skip a region: ContinueOnRemarks passes over everything up to a remark
  // that clears it.
  Fixture region(g, QStringLiteral("a {off} garbage ; here {on} b c"));
  region.parser.OnExtractRemark = [&](TwsSyntaxParser* p, int from, int) {
    if (p->Input().mid(from - 1, 5) == QStringLiteral("{off}")) p->SetContinueOnRemarks(true);
    if (p->Input().mid(from - 1, 4) == QStringLiteral("{on}")) p->SetContinueOnRemarks(false);
  };
  EXPECT_EQ(region.Parse().Result, srOverFlow);

  EXPECT_EQ(ThrownMessage([&] { f.parser.SetContinueOnRemarks(true); }),
            QStringLiteral("Exception: SetContinueOnRemarks should only be called when processing input remarks"));
  EXPECT_EQ(ThrownMessage([&] { f.parser.SetCurrentInputPos(1); }),
            QStringLiteral("Exception: SetCurrentInputPos should only be called when processing input remarks"));
  EXPECT_EQ(ThrownMessage([&] { f.parser.SetCurrentMaxInputPos(1); }),
            QStringLiteral("Exception: SetCurrentMaxInputPos should only be called when processing input remarks"));
  EXPECT_FALSE(ThrownMessage([&] { f.parser.IncludeInput(QStringLiteral("x")); }).isEmpty());
  EXPECT_FALSE(ThrownMessage([&] { f.parser.SetInput(QStringLiteral("x")); }).isEmpty());
}

TEST(ParserComments, RefusedRemarksAreReportedWhenAnAttemptFailsBeyondThem) {
  // The first alternative reads the remark and then fails: the remark is taken back.
  Fixture f({QStringLiteral("<s>:{a b x|a b y}")}, QStringLiteral("a {r} b y"));
  int remarks = 0;
  QList<int> refused;
  f.parser.OnExtractRemark = [&](TwsSyntaxParser*, int, int) { ++remarks; };
  f.parser.OnRefuseRemarks = [&](TInclude* inc, int pos) {
    EXPECT_EQ(inc, nullptr);
    refused << pos;
  };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(remarks, 2);
  EXPECT_EQ(refused, QList<int>{1});
}

TEST(ParserComments, IncludeFromARemarkIsReadInPlace) {
  // Words of three letters, so that no word looks past its end into the remark.
  Fixture f({QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:@@@")}, QStringLiteral("one {inc} ten"));
  f.parser.OnExtractRemark = [&](TwsSyntaxParser* p, int from, int) {
    if (p->Input().mid(from - 1, 5) == QStringLiteral("{inc}")) p->IncludeInput(QStringLiteral("Part"));
  };
  f.parser.OnIncludeInput = [](TwsSyntaxParser*, const QString& name, QString& buffer, void*& info) {
    EXPECT_EQ(name, QStringLiteral("Part"));
    buffer = QStringLiteral("two six ");
    info = reinterpret_cast<void*>(7);
  };
  EXPECT_EQ(f.Parse().Result, srCorrect);
  QStringList words;
  for (int i = 0; i < f.parser.Node()->Nodes().Count(); ++i) words << f.parser.Node()->Nodes()[i]->StrToken();
  EXPECT_EQ(words, (QStringList{"one", "two", "six", "ten"}));
  ASSERT_EQ(f.parser.Includes().Count(), 1);
  EXPECT_EQ(f.parser.Node()->Nodes()[1]->Include(), f.parser.Includes().GetItems(0));
  EXPECT_EQ(f.parser.Node()->Nodes()[3]->Include(), nullptr);
  EXPECT_EQ(f.parser.Includes().GetItems(0)->InfoObject, reinterpret_cast<void*>(7));
  EXPECT_EQ(f.parser.Input(), QStringLiteral("one {inc} ten\r\n"));

  // A node must end in the buffer it began in.
  Fixture g({QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:(@)")}, QStringLiteral("one {inc} ten"));
  g.parser.OnExtractRemark = f.parser.OnExtractRemark;
  g.parser.OnIncludeInput = f.parser.OnIncludeInput;
  EXPECT_EQ(ThrownMessage([&] { g.Parse(); }),
            QStringLiteral("Exception: Invalid included input buffer. Each nodes must begin and end on the same input buffer"));
  EXPECT_FALSE(g.parser.Parsing());
  EXPECT_EQ(g.parser.Input(), QStringLiteral("one {inc} ten\r\n"));  // back on the main input
}

TEST(ParserScanning, CallbacksFireBeforeAndAfterInTreeOrder) {
  Fixture f({QStringLiteral("<s>:<list> <rev>"), QStringLiteral("<list>:(<w> )"), QStringLiteral("<rev>R:(<w> )"),
             QStringLiteral("<w>:(@)")},
            QStringLiteral("a b"));
  // "a b" goes to <list>; <rev> needs at least one word, so give it some.
  f.parser.SetStringsText(QStringLiteral("a b;c d"));
  f.parser.SetGrammar({QStringLiteral("<s>:<list>; <rev>"), QStringLiteral("<list>:(<w> )"),
                       QStringLiteral("<rev>R:(<w> )"), QStringLiteral("<w>:(@)")});
  ASSERT_EQ(f.Parse().Result, srCorrect);
  QStringList log;
  TNoTerminals& rules = f.parser.NoTerminals();
  for (int i = 0; i < rules.Count(); ++i) {
    const QString name = rules[i]->IdS();
    rules[i]->AssignNodeScanningEvents(
        [&, name](TNoTerminalNode* n) {
          log << QStringLiteral("+%1@%2").arg(name).arg(f.parser.ScanningInputPos());
          if (name == QStringLiteral("list")) f.parser.SetDisableBranching(n->Nodes().Count() > 5);
        },
        [&, name](TNoTerminalNode* n) {
          if (name == QStringLiteral("w")) log << n->StrToken();
          else log << QStringLiteral("-%1@%2").arg(name).arg(f.parser.ScanningInputPos());
        });
  }
  EXPECT_TRUE(f.parser.ScanSyntaxTree());
  EXPECT_EQ(log.join(' '), QStringLiteral("+s@1 +list@1 +w@1 a +w@3 b -list@3 +rev@5 +w@7 d +w@5 c -rev@9 -s@9"));

  log.clear();
  rules[1]->OnBeforeNodeScan = [&](TNoTerminalNode*) { f.parser.SetDisableBranching(true); };
  f.parser.ScanNode(f.parser.Node());
  EXPECT_FALSE(log.join(' ').contains(QStringLiteral(" a ")));
}

TEST(ParserNodes, PositionsTokensAndLookups) {
  Fixture f({QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:<l>(<l>)"), QStringLiteral("<l>:@")},
            QStringLiteral("ab cde"));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  TNoTerminalNode* root = f.parser.Node();
  TNoTerminalNode* cde = root->Nodes()[1];
  EXPECT_EQ(cde->InputInitialPos(), 4);
  EXPECT_EQ(cde->InputFinalPos(), 6);
  EXPECT_EQ(cde->StrToken(), QStringLiteral("cde"));
  EXPECT_EQ(cde->TokenLenght(), 3);
  EXPECT_EQ(cde->GetInputChar(2), QChar(u'd'));
  EXPECT_EQ(cde->GetInputChar(99), QChar());
  TNoTerminalNode* d = cde->Nodes()[1];
  EXPECT_EQ(d->InitialPos(), 2);  // relative to its parent
  EXPECT_EQ(d->ParentNode(), cde);
  EXPECT_EQ(root->ParentNode(), nullptr);
  EXPECT_EQ(root->InitialPos(), 1);
  EXPECT_EQ(cde->Nodes().IndexOf(2), 0);
  EXPECT_EQ(root->Nodes().FindByNoTerminalName(QStringLiteral("W")), root->Nodes()[0]);
  EXPECT_EQ(root->Nodes().FindByNoTerminalName(QStringLiteral("l")), nullptr);

  EXPECT_EQ(f.parser.FindNodeByPosition(5), d);
  EXPECT_EQ(f.parser.FindNodeByPosition(2), root->Nodes()[0]->Nodes()[1]);
  EXPECT_EQ(f.parser.FindNodeByPosition(3), root);  // the blank after "ab" is the root's
  EXPECT_EQ(ThrownMessage([&] { f.parser.FindNodeByPosition(50); }),
            QStringLiteral("Exception: Tentativa de acessar uma posição inexistente no fonte"));

  EXPECT_TRUE(f.parser.TestInputString(4, QStringLiteral("CDE"), false));
  EXPECT_FALSE(f.parser.TestInputString(4, QStringLiteral("CDE"), true));
  EXPECT_FALSE(f.parser.TestInputString(7, QStringLiteral("\r\nmore"), false));
}

TEST(ParserNodes, RebuildAppliesStringChangesAndShiftsTheOtherNodes) {
  Fixture f({QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:(@)")}, QStringLiteral("ab cd ef"));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  f.parser.NoTerminals()[1]->OnNodeStringChange = [](TNoTerminalNode*, QString& s) {
    if (s.startsWith(QStringLiteral("cd"))) s = QStringLiteral("CCCDDD");
  };
  EXPECT_EQ(f.parser.RebuildFromNodes(), QStringLiteral("ab CCCDDD ef\r\n"));
  TNoTerminalNode* ef = f.parser.Node()->Nodes()[2];
  EXPECT_EQ(ef->StrToken(), QStringLiteral("ef"));
  EXPECT_EQ(ef->InputInitialPos(), 11);
  EXPECT_EQ(f.parser.Node()->InputFinalPos(), 14);
}

TEST(ParserState, ClearAndGrammarAreRefusedWhileParsing) {
  Fixture f({QStringLiteral("<s>:<w>"), QStringLiteral("<w>:@")}, QStringLiteral("a"));
  QString clearError, grammarError;
  f.parser.OnNewNode = [&](TNoTerminalNode*) {
    clearError = ThrownMessage([&] { f.parser.Clear(); });
    grammarError = ThrownMessage([&] { f.parser.SetGrammar({}); });
  };
  EXPECT_EQ(f.Parse().Result, srOverFlow);
  EXPECT_EQ(clearError, QStringLiteral("Exception: Cannot clear parser when parsing"));
  EXPECT_EQ(grammarError, QStringLiteral("Exception: Cannot change grammar when parsing"));
  f.parser.Clear();
  EXPECT_EQ(f.parser.Node()->Nodes().Count(), 0);
  EXPECT_EQ(f.parser.ScanningInputPos(), 0);
}

TEST(ParserState, EmptyGrammarAndCheckExpression) {
  TwsSyntaxParser p;
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);  // no rules, no input
  p.SetStringsText(QStringLiteral("x"));
  EXPECT_EQ(p.CheckLanguage().Result, srOverFlow);
  p.SetGrammar({QStringLiteral("<s>:<w> "), QStringLiteral("<w>:@")});
  ASSERT_EQ(p.CheckLanguage().Result, srCorrect);
  TNoTerminalNode* before = p.Node()->Nodes()[0];
  EXPECT_EQ(p.CheckExpression().Result, srCorrect);
  EXPECT_EQ(p.Node()->Nodes()[0], before);  // the tree is kept
}

TEST(ParserState, NewGrammarOrRuleTextIsMatchedAsWritten) {
  // The matcher remembers where groups close per rule text; a changed text must not reuse that.
  TwsSyntaxParser p;
  p.SetGrammar({QStringLiteral("<s>:{ab|c}[d]x ")});
  p.SetStringsText(QStringLiteral("abdx"));
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  // Same length and bracket positions, other closings and alternatives.
  p.SetGrammar({QStringLiteral("<s>:{a|bc}[d]x ")});
  EXPECT_EQ(p.CheckLanguage().Result, srIncorrect);
  p.SetStringsText(QStringLiteral("bcdx"));
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  // A rule's text replaced in place between parses.
  p.NoTerminals().GetItem(0)->SetSyntax(QStringLiteral("{bcd|a}[x]  "));
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  p.SetStringsText(QStringLiteral("ax"));
  EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
  p.SetStringsText(QStringLiteral("bx"));
  EXPECT_EQ(p.CheckLanguage().Result, srIncorrect);
}

TEST(ParserState, GroupsInsideGroupsAndQuotesCloseWhereWritten) {
  // Inner groups, a quoted bracket and a quoted bar inside alternatives, asked from the whole
  // rule and from its sub-patterns alike.
  const QStringList g{QStringLiteral("<s>:{[\"}\"]a|\"|\"(b)|{c|d}e}<t>"), QStringLiteral("<t>:{x|[y]z} ")};
  const struct {
    const char* source;
    TSyntaxResult result;
  } cases[] = {{"}ax", srCorrect}, {"ax", srCorrect}, {"|bbz", srCorrect}, {"|byz", srCorrect}, {"|yz", srIncorrect},
               {"dex", srCorrect}, {"cez", srCorrect}, {"ez", srIncorrect}, {"}|x", srIncorrect}};
  for (const auto& c : cases) {
    Fixture f(g, QString::fromLatin1(c.source));
    EXPECT_EQ(f.Parse().Result, c.result) << c.source;
  }
}

TEST(ParserNodes, ReleaseTreeKeepsInputAndAllowsANewParse) {
  Fixture f({QStringLiteral("<s>:(<w> )"), QStringLiteral("<w>:@(@)")}, QStringLiteral("one two three"));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  EXPECT_EQ(f.parser.Node()->Nodes().Count(), 3);
  f.parser.ReleaseTree();
  EXPECT_EQ(f.parser.Node()->Nodes().Count(), 0);
  EXPECT_TRUE(f.parser.Input().startsWith(QStringLiteral("one two three")));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  ASSERT_EQ(f.parser.Node()->Nodes().Count(), 3);
  EXPECT_EQ(f.parser.Node()->Nodes().GetItem(2)->StrToken().trimmed(), QStringLiteral("three"));
}

TEST(ParserScanning, ReleasedRulesLoseTheirSubtreeOnceScannedAndKeepTheirPlace) {
  Fixture f({QStringLiteral("<s>:(<r> )"), QStringLiteral("<r>:<w>[(,<w>)]"), QStringLiteral("<w>:@(@)")},
            QStringLiteral("ab,cd ef gh,ij,kl"));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  TNoTerminals& rules = f.parser.NoTerminals();
  rules[1]->SetReleaseAfterScan(true);
  QStringList log;
  rules[1]->AssignNodeScanningEvents(nullptr, [&](TNoTerminalNode* n) { log << QString::number(n->Nodes().Count()); });
  rules[2]->AssignNodeScanningEvents(nullptr, [&](TNoTerminalNode* n) { log << n->StrToken(); });
  ASSERT_TRUE(f.parser.ScanSyntaxTree());
  // Every callback saw the whole subtree; afterwards each <r> stands alone where it was.
  EXPECT_EQ(log.join(' '), QStringLiteral("ab cd 2 ef 1 gh ij kl 3"));
  const TNoTerminalNodes& top = f.parser.Node()->Nodes();
  ASSERT_EQ(top.Count(), 3);
  const int starts[] = {1, 7, 10};
  for (int i = 0; i < 3; ++i) {
    const TNoTerminalNode* r = top.GetItem(i);
    EXPECT_EQ(r->Nodes().Count(), 0);
    EXPECT_EQ(r->InputInitialPos(), starts[i]);
    EXPECT_EQ(r->ParentNode(), f.parser.Node());
    EXPECT_EQ(r->NoTerminal(), rules[1]);
  }
  EXPECT_EQ(top.GetItem(2)->StrToken().trimmed(), QStringLiteral("gh,ij,kl"));
  // Scanning again, or parsing anew, works on what is left.
  log.clear();
  f.parser.ScanNode(f.parser.Node());
  EXPECT_EQ(log.join(' '), QStringLiteral("0 0 0"));
  ASSERT_EQ(f.Parse().Result, srCorrect);
  EXPECT_EQ(f.parser.Node()->Nodes().GetItem(1)->Nodes().Count(), 1);
  f.parser.ReleaseTree();
  EXPECT_EQ(f.parser.Node()->Nodes().Count(), 0);
}

TEST(ParserNodes, PoolHandsEmptyBlocksBackOnlyWhenAsked) {
  TNodePool pool(72, 8);
  std::vector<void*> slots;
  for (int i = 0; i < 3000; ++i) slots.push_back(pool.Allocate());
  const std::size_t blocks = pool.BlockCount();
  ASSERT_GE(blocks, 4u);
  // While off, released slots are taken again and no block goes.
  for (int i = 0; i < 1000; ++i) pool.Release(slots[size_t(i)]);
  EXPECT_EQ(pool.BlockCount(), blocks);
  for (int i = 0; i < 1000; ++i) slots[size_t(i)] = pool.Allocate();
  EXPECT_EQ(pool.BlockCount(), blocks);
  // The first 1000 slots came back in reverse order and fill the first blocks again: releasing
  // them empties those blocks, which go when the pool is switched on.
  for (int i = 0; i < 1000; ++i) pool.Release(slots[size_t(i)]);
  pool.SetReturnEmptyBlocks(true);
  EXPECT_LT(pool.BlockCount(), blocks);
  EXPECT_EQ(pool.LiveCount(), 2000u);
  // Slots taken while on come from new blocks and count like the others.
  void* late = pool.Allocate();
  std::memset(late, 0xAB, 72);
  for (int i = 1000; i < 3000; ++i) pool.Release(slots[size_t(i)]);
  EXPECT_EQ(pool.BlockCount(), 1u);
  pool.Release(late);
  EXPECT_EQ(pool.BlockCount(), 0u);
  EXPECT_EQ(pool.LiveCount(), 0u);
  // Off again, the pool works as before.
  pool.SetReturnEmptyBlocks(false);
  void* a = pool.Allocate();
  pool.Release(a);
  EXPECT_EQ(pool.Allocate(), a);
  pool.Release(a);
  pool.Trim();
  EXPECT_EQ(pool.BlockCount(), 0u);
}
