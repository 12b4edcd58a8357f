// Bad input never crashes the parser: mutated units (fixed seed, bounded count), deep
// nesting, long tokens and unterminated constructs all end in a result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <random>

#include "grammar_test_support.h"

namespace {

// Feeds damaged and oversized WyxPascal sources to the parser and checks that each parse ends in a
// definite result. Seeds loads the sample units, Mutate turns one into a damaged text, and
// CheckTree inspects the tree whenever a text is still accepted. Each test keeps one parser for
// all its inputs, so state left over from a bad text would show up in the parses after it.
QStringList Seeds() {
  QStringList seeds;
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/engine/compiler/tests/data/wyxpascal"));
  for (const QString& name : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) seeds << QString::fromUtf8(f.readAll());
  }
  return seeds;
}

// Every node lies inside the input and inside its parent; children come in input order.
void CheckTree(const TNoTerminalNode* node, int inputLength, int depth = 0) {
  // The limit bounds the recursion of this check. A failed ASSERT leaves only the current call,
  // which is also why the function returns void; the callers further up carry on with their next
  // child.
  ASSERT_LT(depth, 100000);
  ASSERT_GE(node->InputInitialPos(), 1);
  ASSERT_LE(node->InputFinalPos(), inputLength);
  ASSERT_GE(node->InputFinalPos(), node->InputInitialPos() - 1);  // an empty node ends before it starts
  // Starting from the parent's own start holds the first child to the same rule as the later ones.
  // Only starts are compared between siblings, and equal starts are allowed, as an empty node may
  // begin where the next one does.
  int previousStart = node->InputInitialPos();
  for (int i = 0; i < node->Nodes().Count(); ++i) {
    const TNoTerminalNode* child = node->Nodes()[i];
    ASSERT_GE(child->InputInitialPos(), previousStart);
    ASSERT_LE(child->InputFinalPos(), node->InputFinalPos());
    previousStart = child->InputInitialPos();
    CheckTree(child, inputLength, depth + 1);
  }
}

// Mostly openers without their closers and the reverse, to unbalance blocks, comments, strings and
// directives. Many of the words carry a trailing blank so that they stay separate words when they
// land in front of a letter.
const char* const kFragments[] = {"begin", "end", ";", "(", ")", "[", "]", "'", "''", "/*", "*/", "(*", "*)",
                                  "//", "{$FORM ", "{$CLASS ", "#", "#$", "$", ":=", ".", ",", "if ", "then ",
                                  "else ", "case ", "of ", "try ", "except ", "finally ", "var ", "\r\n", " ",
                                  "\t", "\xc3\xa9", "0", "9e", "-", "not ", "do ", "for ", "to ", "step "};

// Applies one to six edits, each at a position from 0 to the text's length inclusive, so text can
// also be added at the end. An edit may change nothing, for example a removal of length 0, and a
// run that reaches past the end is cut there.
QString Mutate(QString s, std::mt19937& rng) {
  const int edits = 1 + int(rng() % 6);
  for (int e = 0; e < edits; ++e) {
    const int at = s.isEmpty() ? 0 : int(rng() % uint32_t(s.size() + 1));
    switch (rng() % 5) {
      case 0:  // delete a run
        s.remove(at, int(rng() % 12));
        break;
      case 1:  // insert a fragment
        s.insert(at, QString::fromUtf8(kFragments[rng() % std::size(kFragments)]));
        break;
      case 2:  // insert a random character, control characters included
        s.insert(at, QChar(char16_t(rng() % 0x250)));
        break;
      case 3: {  // duplicate a run
        const QString run = s.mid(at, int(rng() % 40));
        s.insert(at, run);
        break;
      }
      default:  // truncate
        s.truncate(at);
        break;
    }
  }
  return s;
}

}  // namespace

TEST(WyxPascalRobustness, MutatedUnitsAlwaysGiveAResult) {
  const QStringList seeds = Seeds();
  ASSERT_FALSE(seeds.isEmpty());
  // The standard fixes the sequence of mt19937, so a constant seed gives the same inputs in each
  // run and the index printed on failure is enough to find the source again.
  std::mt19937 rng(20261221);
  WyxParser w;
  int remarks = 0;
  w.parser.OnExtractRemark = [&](TwsSyntaxParser*, int, int) { ++remarks; };
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    const QString source = Mutate(seeds[int(rng() % uint32_t(seeds.size()))], rng);
    const TParsingResults r = w.Parse(source);
    ASSERT_TRUE(r.Result >= srCorrect && r.Result <= srIncorrect) << i;
    // MaxInputPos counts from 1, so it can be one past the length when the text ends before the
    // unit is complete.
    ASSERT_LE(r.MaxInputPos, w.parser.Input().size() + 1) << i;
    if (r.Result == srCorrect) {
      ++accepted;
      CheckTree(w.parser.Node(), int(w.parser.Input().size()));
      EXPECT_TRUE(w.parser.ScanSyntaxTree());
    }
    // The next round reuses this parser, so it must have left the parsing state after a refusal as
    // well.
    ASSERT_FALSE(w.parser.Parsing());
  }
  // The mutations are mild enough that some units still parse.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(remarks, 0);
}

TEST(WyxPascalRobustness, ExtremeShapesEndInAResult) {
  const int n = 50000;
  struct Case {
    const char* name;
    QString source;
  } cases[] = {
      {"deep parentheses", QStringLiteral("x := ") + QString(n, u'(') + u'1' + QString(n, u')')},
      {"deep blocks", QStringLiteral("begin ").repeated(n) + QStringLiteral("end ").repeated(n)},
      {"deep ifs", QStringLiteral("if a then ").repeated(n) + QStringLiteral("x := 1")},
      {"long chain", QStringLiteral("x := a") + QStringLiteral(".b").repeated(n)},
      {"long identifier", QStringLiteral("x := ") + QString(n * 4, u'a')},
      {"long string", QStringLiteral("s := '") + QString(n * 4, u'z') + u'\''},
      {"unterminated comment", QStringLiteral("x := 1 /*") + QString(n, u'*')},
      {"many comments", QStringLiteral("x := 1") + QStringLiteral("/**/").repeated(n)},
      {"many statements", QStringLiteral("x := 1;\n").repeated(n / 5)},
      {"nul characters", QString(100, QChar(0))},
  };
  WyxParser w;
  int remarks = 0;
  w.parser.OnExtractRemark = [&](TwsSyntaxParser*, int, int) { ++remarks; };
  for (const Case& c : cases) {
    const TParsingResults r = w.Parse(c.source);
    EXPECT_TRUE(r.Result >= srCorrect && r.Result <= srIncorrect) << c.name;
    // The verdict itself is left open, since the deep shapes may be refused by the nesting limit.
    // Only an accepted text has a tree to check.
    if (r.Result == srCorrect) CheckTree(w.parser.Node(), int(w.parser.Input().size()));
  }
  // Shapes within the nesting limit parse as usual.
  EXPECT_TRUE(w.Accepts(QStringLiteral("x := ") + QString(100, u'(') + u'1' + QString(100, u')')));
  // The parser is the one that has just been through the extreme shapes, so this also shows that a
  // refusal leaves it usable.
  EXPECT_TRUE(w.Accepts(QStringLiteral("begin ").repeated(40) + QStringLiteral("end ").repeated(40)));
  EXPECT_TRUE(w.Accepts(QStringLiteral("x := 1") + QStringLiteral("/**/").repeated(1000)));
}
