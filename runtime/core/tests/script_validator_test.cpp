// Script validator: the stripper keeps positions, declared and registered names, reports.
#include "runtime/core/script_validator.h"
#include "runtime/core/tests/test_support.h"

namespace {

// The validator keeps its names in static state. Building it before and resetting it after each
// test keeps names registered by one test from hiding reports in the next.
struct ValidatorTest : ::testing::Test {
  void SetUp() override { TQvScriptValidator::BuildKnownIdentifiers(QStringList{"Caption", "Show", "Free"}); }
  void TearDown() override { TQvScriptValidator::ResetForTesting(); }
  // Starts from an empty list each time, so the result holds just the reports of this one call.
  QStringList Find(const QString& unit, const QString& src) {
    QStringList out;
    TQvScriptValidator::FindUnknownMembers(unit, src, out);
    return out;
  }
};

} // namespace

TEST(ScriptValidatorStrip, KeepsLengthAndLineFeeds) {
  const QString src = "a := 'it''s'; // c\n{ b\n } (* x\n*) /* y */ z";
  const QString s = TQvScriptValidator::StripStringsAndComments(src);
  // Equal length and equal line feeds let a position found in the stripped text be used directly
  // in the original.
  ASSERT_EQ(s.size(), src.size());
  EXPECT_EQ(s.count(u'\n'), src.count(u'\n'));
  // The literal 'it''s' becomes 7 spaces because the doubled quote does not end it. The comment
  // running over two lines becomes 7 spaces, its line feed, and then blanks up to z.
  EXPECT_EQ(s, "a := " + QString(7, u' ') + ";" + QString(5, u' ') + "\n" + QString(3, u' ') + "\n" +
                   QString(7, u' ') + "\n" + QString(11, u' ') + "z");
  // Brace syntax: "{" and "(*" are code.
  const QString brace = "void f() {\n  x.Foo;\n}";
  EXPECT_EQ(TQvScriptValidator::StripStringsAndComments(brace), brace);
  // A WyxPascal unit with a function keeps its brace comments.
  EXPECT_EQ(TQvScriptValidator::StripStringsAndComments("{x.Y}\nfunction F(a: Integer): Integer;\nbegin end;"),
            QString(5, u' ') + "\nfunction F(a: Integer): Integer;\nbegin end;");
  // Double quotes are no strings in the Pascal rules; Basic strips them and its comments.
  EXPECT_EQ(TQvScriptValidator::StripBasicStringsAndComments("x = \"a.B\" ' c.D\nREM e.F\ny # g"),
            QString("x =            \n       \ny    "));
}

TEST_F(ValidatorTest, NothingBeforeBuild) {
  // Undoes the build made in SetUp, which leaves the validator without a list of known names.
  TQvScriptValidator::ResetForTesting();
  // Without that list everything would look unknown, so nothing is reported at all.
  EXPECT_TRUE(Find("Main", "x.Nope;").isEmpty());
  TQvScriptValidator::RegisterUserDeclaredNames("Main", "procedure P; begin end;");
  EXPECT_FALSE(TQvScriptValidator::UnitDeclaresName("Main", "P"));
}

TEST_F(ValidatorTest, RegisteredAndDeclaredNames) {
  TQvScriptValidator::RegisterUserDeclaredNames("B", "procedure Routine;\nbegin end;\nvar Count: Integer;\nconst Max = 3;");
  // Both the unit name and the declared name are matched without regard to case, and the unit name
  // is trimmed.
  EXPECT_TRUE(TQvScriptValidator::UnitDeclaresName(" b ", "ROUTINE"));
  // Caption comes from the built list, Routine and Max from unit B. A name declared in one unit is
  // accepted on an unqualified object in another.
  EXPECT_TRUE(Find("A", "var o: TThing;\nbegin o.Caption; x.Routine; y.max; end.").isEmpty());
  // Unit-qualified: only what the unit declared, even when a class has the member.
  EXPECT_EQ(Find("A", "begin\n  B.Caption;\nend."),
            QStringList{"Tanımsız property/metot: B.Caption  (Unit 'A', satır 2)"});
}

TEST_F(ValidatorTest, ReportsOncePerUnitAndSkipsCommentsAndNumbers) {
  const QString src = "begin\n  x.Nope;\n  y.Nope; x := 1.5;\n  // z.Other\n  s := 'w.Other';\n  x.Nope\nend.";
  EXPECT_EQ(Find("Main", src), QStringList{"Tanımsız property/metot: 'Nope'  (Unit 'Main', satır 2)"});
  // Repeats are suppressed per unit, so another unit with the same text gets its own report.
  EXPECT_EQ(Find("Other", src).size(), 1);
  // The declared type of b is known, so the report names TButton in place of the variable.
  EXPECT_EQ(Find("Main", "var b: TButton;\nbegin b.Wobble; end."),
            QStringList{"Tanımsız property/metot: TButton.Wobble  (Unit 'Main', satır 2)"});
}

TEST_F(ValidatorTest, BasicAndFormNames) {
  // One Dim line can declare several names: both Total and Other count, although only the first
  // has a type.
  TQvScriptValidator::RegisterUserDeclaredNames("Lib", "Sub Hello()\nEnd Sub\nDim Total As Integer, Other\nFunction Twice(x)\nEnd Function");
  EXPECT_TRUE(TQvScriptValidator::UnitDeclaresName("Lib", "hello"));
  EXPECT_TRUE(TQvScriptValidator::UnitDeclaresName("Lib", "total"));
  EXPECT_TRUE(TQvScriptValidator::UnitDeclaresName("Lib", "other"));
  EXPECT_TRUE(TQvScriptValidator::UnitDeclaresName("Lib", "twice"));
  TQvScriptValidator::RegisterUnitNames("Form1", {"Button1"});
  // Button1 passes as a name registered for Form1, and Caption passes as a member of the built
  // list.
  EXPECT_TRUE(Find("Main", "begin\n  Form1.Button1.Caption;\nend.").isEmpty());
  // A form unit's name is its form too: a registered member (Caption) passes there, not on
  // a plain unit; names registered nowhere are still reported.
  EXPECT_EQ(Find("Main", "begin\n  Form1.Caption;\nend.").size(), 1);
  TQvScriptValidator::RegisterFormUnit("Form1");
  EXPECT_TRUE(Find("Main", "begin\n  Form1.Caption;\nend.").isEmpty());
  EXPECT_EQ(Find("Main", "begin\n  Form1.Wobble;\nend."),
            QStringList{"Tanımsız property/metot: Form1.Wobble  (Unit 'Main', satır 2)"});
  // No language is passed in. The text has to be recognised as Basic, since only there do double
  // quotes and the apostrophe hide a.Nope and b.Nope.
  EXPECT_TRUE(Find("Main", "Sub Main()\n  MsgBox \"a.Nope\" ' b.Nope\nEnd Sub").isEmpty());
}

TEST_F(ValidatorTest, LineMapper) {
  QStringList out;
  TQvScriptValidator::FindUnknownMembers("Main", "uses Lib;\r\nbegin\r\n  Self.Zzz;\r\nend.", out,
                                         [](int l) { return l - 1; });
  EXPECT_EQ(out, QStringList{"Tanımsız property/metot: 'Zzz'  (Unit 'Main', satır 2)"});
}
