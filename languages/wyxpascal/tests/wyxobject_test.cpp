// WyxObject: the grammar differs from WyxPascal's in exactly its 14 lines, the directive reader
// wants the directive right after the comment opener, and the debug source compiles.
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"
#include "languages/wyxpascal/wyxobject_syntax.h"
#include "languages/wyxpascal/wyxobject_unit.h"

#include <gtest/gtest.h>

namespace {

// Compares by position, because a rule's number is its line index. A line that moved would show up
// as a difference in all the lines it shifted, not just in its own.
TEST(WyxObjectGrammar, DiffersFromWyxPascalInItsFourteenLines) {
  const QStringList pascal = WyxPascalGrammarLines();
  const QStringList object = WyxObjectGrammarLines();
  ASSERT_EQ(object.size(), 73);
  QList<int> differing;
  for (int i = 0; i < object.size(); ++i)
    if (object[i] != pascal[i]) differing.append(i);
  EXPECT_EQ(differing, (QList<int>{2, 11, 24, 35, 37, 38, 39, 41, 45, 46, 48, 49, 59, 64}));
  // The measured differences must equal the table's own numbers, so a table entry whose text is
  // the same as WyxPascal's would fail here.
  EXPECT_EQ(differing, WyxObjectChangedRules());
  EXPECT_EQ(object[11], "<procedure>:void <label>");
  EXPECT_EQ(object[24], "<block>: \"{\"~ [({<block>|<statement>} )]\"}\"");
  EXPECT_TRUE(WyxObjectGrammarText().endsWith("<arraydecl>:array \"[\" [ \"0\" \"..\" ] <real> \"]\"[ of <id>]\r\n"));
}

TEST(WyxObjectGrammar, ReservedWords) {
  EXPECT_EQ(WyxObjectReservedWords().size(), 32);
  // "VAR" and "Forward" pass because the lookup ignores case. "then" is reserved although the
  // changed rule for <then> no longer contains the word.
  for (const char* w : {"void", "{", "}", "&&", "||", "then", "VAR", "Forward"}) EXPECT_TRUE(IsWyxObjectReservedWord(w)) << w;
  for (const char* w : {"begin", "end", "and", "or", "procedure"}) EXPECT_FALSE(IsWyxObjectReservedWord(w)) << w;
}

TEST(WyxObjectDirectives, ReadRightAfterTheOpener) {
  const struct {
    const char* Remark;
    TWyxDirectiveKind Kind;
    const char* ClassName;
    const char* FileName;
    bool Error;
  } cases[] = {
      {"//{$FORM TMainForm, MainForm.dfm}\r", TWyxDirectiveKind::Form, "TMainForm", "MainForm.dfm", false},
      {"/*{$CLASS Counter}*/", TWyxDirectiveKind::Class, "Counter", "", false},  // taken as written
      {"(*{$class TThing }*)", TWyxDirectiveKind::Class, "TThing", "", false},
      {"// {$FORM TMainForm, MainForm.dfm}", TWyxDirectiveKind::None, "", "", false},  // not at the start
      {"// a note about {$CLASS TX}", TWyxDirectiveKind::None, "", "", false},
      {"//{$FORM TMainForm}", TWyxDirectiveKind::Form, "TMainForm", "", true},
      {"//{$CLASS}", TWyxDirectiveKind::Class, "", "", true},
  };
  // Kind and ClassName are checked for the faulty directives too: "{$FORM TMainForm}" still yields
  // its class name beside the error. The first case ends in CR, which must not reach the file
  // name.
  for (const auto& c : cases) {
    const TWyxDirective d = ReadWyxObjectDirective(QString::fromLatin1(c.Remark));
    EXPECT_EQ(d.Kind, c.Kind) << c.Remark;
    EXPECT_EQ(d.ClassName, c.ClassName) << c.Remark;
    EXPECT_EQ(d.FileName, c.FileName) << c.Remark;
    EXPECT_EQ(!d.Error.isEmpty(), c.Error) << c.Remark;
  }
}

TEST(WyxObjectUnit, DebugSourceIsWyxObjectAndCompiles) {
  wyxtest::Unit u(QString(), &TwsWyxScript::Create);
  const QString src = u.unit->BuildDebugSource(QStringLiteral("X"), QStringLiteral("a + 1"));
  EXPECT_EQ(src, "void ____Dummy\r\n{\r\n}\r\nvar X;\r\n{\r\n  X = a + 1;\r\n}");
  // The name a is not declared in this source, so a number takes its place before the source is
  // compiled as a unit.
  QString runnable = src;
  wyxtest::Unit check(runnable.replace(QStringLiteral("a + 1"), QStringLiteral("41 + 1")), &TwsWyxScript::Create);
  check.host.Explicit = false;
  // Nothing follows "ok: " because the block assigns X and not Result; the plain unit in the next
  // test assigns Result and gives "ok: 1".
  EXPECT_EQ(wyxtest::Outcome(check).toStdString(), "ok: ");
}

// This host has no script classes, so a directive that is read shows as the refusal naming
// the class; one that is not read leaves a plain unit.
TEST(WyxObjectUnit, ClassDirectiveIsReadRightAfterTheOpener) {
  // The refusal must quote TCounter, which shows that the name was cut out of the directive and
  // passed on.
  wyxtest::Unit read(QStringLiteral("//{$CLASS TCounter}\r\nvar n;\r\n{\r\n  n = 1;\r\n}"), &TwsWyxScript::Create);
  EXPECT_NE(wyxtest::Outcome(read).indexOf(QStringLiteral("Script class 'TCounter' cannot be declared")), -1);
  // One blank between "//" and the brace is enough to make this an ordinary comment, so the unit
  // runs and returns its number.
  wyxtest::Unit plain(QStringLiteral("// {$CLASS TCounter}\r\nvar n;\r\n{\r\n  n = 1;\r\n  Result = n;\r\n}"),
                      &TwsWyxScript::Create);
  EXPECT_EQ(wyxtest::Outcome(plain).toStdString(), "ok: 1");
}

}  // namespace
