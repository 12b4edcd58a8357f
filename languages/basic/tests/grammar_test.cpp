// The Basic grammar text, reserved words, comment forms and unit directives.
#include "engine/compiler/parser.h"
#include "languages/basic/directives.h"
#include "languages/basic/grammar.h"
#include "languages/basic/reserved_words.h"
#include "languages/basic/tests/basic_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(BasicGrammar, TextShape) {
  const QStringList lines = BasicGrammarLines();
  // The lines are indexed by rule number, so their count must equal BasicRule::Count. ASSERT stops
  // the test here, because lines[47] and lines[80] below would read out of range on a shorter
  // list.
  ASSERT_EQ(lines.size(), BasicRule::Count);
  EXPECT_EQ(lines[0],
            "<program>: [({<uses>|<imports>} )] [( {<globaldecl>|<constdecl>})] [( {<subroutine>|<function>})] <main> ");
  EXPECT_EQ(lines[47], "<then>:then \\( <statement>[ :])");
  EXPECT_EQ(lines[80], "<with_obj>:{<new_call>|<data_val>}");
  EXPECT_FALSE(BasicGrammarText().endsWith(QStringLiteral("\r\n")));

  TwsSyntaxParser parser;
  SetupBasicParser(parser);
  const TNoTerminals& rules = parser.NoTerminals();
  ASSERT_EQ(rules.Count(), BasicRule::Count);
  for (int i = 0; i < rules.Count(); ++i) {
    // Exactly these three rules scan in reverse. The loop compares the flag of every rule, so it
    // also catches one that is reversed by mistake.
    const bool reversed = i == BasicRule::Uses || i == BasicRule::Imports || i == BasicRule::Assign;
    EXPECT_EQ(rules.GetItem(i)->ReverseScanning(), reversed) << i;
  }
  // "<Unary>" in the second operand names the same rule as "<unary>" in the first.
  EXPECT_EQ(rules.GetItem(BasicRule::Expression)->Syntax().count(QStringLiteral("<54>")), 2);
  // In the parsed syntax a rule name is replaced by its number, so "<-1>" would stand for a name
  // that matched no rule.
  EXPECT_FALSE(rules.GetItem(BasicRule::Expression)->Syntax().contains(QStringLiteral("<-1>")));
}

TEST(BasicGrammar, ReservedWords) {
  // The size is pinned, so adding or dropping a reserved word means changing this number too.
  EXPECT_EQ(BasicReservedWords().size(), 40);
  // The mixed spellings show that the lookup ignores case. In the second list "nextValue" shows
  // that a whole word must match, not a prefix.
  for (const char* w : {"Next", "END", "forward", "Catch", "elseif"}) EXPECT_TRUE(IsBasicReservedWord(QLatin1String(w))) << w;
  for (const char* w : {"new", "lib", "byref", "is", "Main", "nextValue"})
    EXPECT_FALSE(IsBasicReservedWord(QLatin1String(w))) << w;
}

// Compiles without running and turns the result into one comparable string: the message of the
// Exception, or "compiled". Anything thrown that is not an Exception passes through and fails the
// calling test.
std::string CompileOutcome(const QString& source) {
  basictest::Unit u(source);
  try {
    u.Compile();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "compiled";
}

TEST(BasicGrammar, ReservedWordsOnlyAsMembers) {
  // After a dot a reserved word is an ordinary member name, in a write, a read and a call alike.
  EXPECT_EQ(CompileOutcome("Dim o\r\no.Next = 1\r\no.End = o.Loop + 1\r\no.Select(1)"), "compiled");
  // The reported column is that of the rejected word's last character: "Next" fills columns 5 to
  // 8, and "end" in the next case columns 5 to 7.
  EXPECT_EQ(CompileOutcome("Dim Next"), "Unit Main: Syntax error.\r\nSource position: 1,8");
  EXPECT_EQ(CompileOutcome("Dim x\r\nx = end"), "Unit Main: Syntax error.\r\nSource position: 2,7");
}

TEST(BasicGrammar, EmptyParenthesesInARoutineHeaderAreNoParameterList) {
  // The parameter list needs at least one parameter; a routine without any is written bare.
  EXPECT_EQ(CompileOutcome("Sub S\r\nEnd Sub\r\nS()\r\nS"), "compiled");
  // Column 7 is the closing parenthesis, where a first parameter was still expected. The call
  // "S()" above is accepted, so the restriction holds for headers only.
  EXPECT_EQ(CompileOutcome("Sub S()\r\nEnd Sub"), "Unit Main: Syntax error.\r\nSource position: 1,7");
}

TEST(BasicGrammar, OneLineAndBlockIf) {
  // Sources share the same first line, so error rows count from it: 3,5 is just behind "Else", and
  // 4,1 lies past the end of a three-line text whose "End If" never came.
  const struct {
    const char* Source;
    const char* Outcome;
  } rows[] = {
      {"Dim x = 2, y\r\nIf x > 1 Then\r\ny = 2\r\nEnd If", "compiled"},
      {"Dim x = 2, y\r\nIf x > 1 Then y = 2", "compiled"},
      {"Dim x = 2, y\r\nIf x > 1 Then y = 2 Else y = 3 End If", "compiled"},
      // A line break ends a one-line if: what follows is the next statement.
      {"Dim x = 2, y\r\nIf x > 1 Then y = 2\r\ny = 5", "compiled"},
      {"Dim x = 2, y\r\nIf x > 1 Then y = 2\r\nElse y = 3", "Unit Main: Syntax error.\r\nSource position: 3,5"},
      // A block if needs its line break after "Then" and its "End If".
      {"Dim x = 2, y\r\nIf x > 1 Then\r\ny = 2", "Unit Main: Syntax error.\r\nSource position: 4,1"},
  };
  for (const auto& row : rows) EXPECT_EQ(CompileOutcome(QString::fromLatin1(row.Source)), row.Outcome) << row.Source;
}

TEST(BasicDirectives, Reading) {
  // Remarks are passed with their closing carriage return but no line feed. The expected names
  // show that neither the return nor surrounding blanks may end up in a name.
  const struct {
    const char* Remark;
    TWyxDirectiveKind Kind;
    const char* ClassName;
    const char* FileName;
    bool Error;
  } rows[] = {
      {"#FORM TMyForm, MyForm.dfm\r", TWyxDirectiveKind::Form, "TMyForm", "MyForm.dfm", false},
      {"#form tmyform, x\r", TWyxDirectiveKind::Form, "tmyform", "x", false},
      {"#FORM TMyForm\r", TWyxDirectiveKind::Form, "TMyForm", "", true},
      {"#FORM , f.dfm\r", TWyxDirectiveKind::Form, "", "f.dfm", true},
      {"#CLASS TMyClass\r", TWyxDirectiveKind::Class, "TMyClass", "", false},
      {"#class  MyClass  \r", TWyxDirectiveKind::Class, "MyClass", "", false},
      {"#CLASS\r", TWyxDirectiveKind::Class, "", "", true},
      // The last line of a text may end without a carriage return.
      {"#CLASS TLast", TWyxDirectiveKind::Class, "TLast", "", false},
      {"# a comment\r", TWyxDirectiveKind::None, "", "", false},
      {"' #FORM T, f\r", TWyxDirectiveKind::None, "", "", false},
  };
  for (const auto& row : rows) {
    // A malformed directive keeps its Kind and whatever parts could be read: "#FORM , f.dfm" still
    // yields the file name next to the error. Keywords match in any case, while names keep the
    // case they were written in.
    const TWyxDirective d = ReadBasicDirective(QString::fromLatin1(row.Remark));
    EXPECT_EQ(d.Kind, row.Kind) << row.Remark;
    EXPECT_EQ(d.ClassName, row.ClassName) << row.Remark;
    EXPECT_EQ(d.FileName, row.FileName) << row.Remark;
    // Only the presence of an error text is compared here; the exact wording is pinned by the
    // compile test below.
    EXPECT_EQ(!d.Error.isEmpty(), row.Error) << row.Remark;
  }
}

TEST(BasicDirectives, MalformedDirectivesFailTheCompile) {
  EXPECT_EQ(CompileOutcome("#FORM TMyForm\r\nMain = 1"),
            "Unit Main: Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\".\r\n"
            "Source position: 1,1");
  // A directive is checked wherever it stands, here after the main statement, and the error points
  // to the start of its line.
  EXPECT_EQ(CompileOutcome("Main = 1\r\n#CLASS"),
            "Unit Main: Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\".\r\n"
            "Source position: 2,1");
}

TEST(BasicUnit, DebugSource) {
  // The braces matter: with parentheses, "u(QString())" would declare a function instead of a
  // unit.
  basictest::Unit u{QString()};
  EXPECT_EQ(u.unit->BuildDebugSource("V", "a + 1"), "SUB ____Dummy____ END SUB\r\nDIM V\r\nV = a + 1");
}

}  // namespace
