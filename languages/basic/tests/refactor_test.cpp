// Refactoring of Basic source: uses clauses, declared routines, the form directive and
// argument lists in Basic syntax.
#include "languages/basic/refactor.h"
#include "languages/basic/tests/basic_test_support.h"

#include <gtest/gtest.h>

namespace {

// Joins with a bare line feed, so expected texts can be written with "\n" although the units are
// compiled from text passed through ToCrLf.
QString Lines(const TwsScript* unit) { return unit->SourceCode().join(QStringLiteral("\n")); }

// A name is added once however often it is asked for, and compared without regard to case: "math"
// leaves "uses Math" untouched. An existing clause is extended in its line; a new one goes below
// the form directive, set off by an empty line.
TEST(BasicRefactor, AddUsedUnit) {
  const struct {
    const char* Source;
    const char* Names;
    const char* Expected;
  } cases[] = {
      {"uses General\nMain = 1", "Math", "uses General, Math\nMain = 1"},
      {"uses Math\nMain = 1", "math", "uses Math\nMain = 1"},                    // already used
      {"uses General\nMain = 1", "Math, Math", "uses General, Math\nMain = 1"},  // one name once
      {"#FORM TMyForm, MyForm.dfm\nMain = 1", "A", "#FORM TMyForm, MyForm.dfm\n\nuses\n  A\nMain = 1"},
      // Without directive the clause becomes the first lines (the edit is not dropped).
      {"Main = 1", "A", "uses\n  A\nMain = 1"},
  };
  for (const auto& c : cases) {
    basictest::Unit u(basictest::ToCrLf(QString::fromUtf8(c.Source)));
    TwsBasicRefactor r(u.unit);
    r.AddUsedUnit(QString::fromUtf8(c.Names));
    EXPECT_EQ(Lines(u.unit).toStdString(), c.Expected) << c.Source << " + " << c.Names;
    // No refactoring may be left open on the unit once the call has returned.
    EXPECT_EQ(u.unit->Refactoring(), 0);
  }
}

// An existing directive is rewritten in place; a unit without one gets it as a new first line,
// with the rest of the source moved down.
TEST(BasicRefactor, UpdateFormHeader) {
  basictest::Unit u(basictest::ToCrLf(QStringLiteral("#FORM TForm1, Form1.dfm\nMain = 1")));
  TwsBasicRefactor r(u.unit);
  r.UpdateFormHeader(QStringLiteral("TForm2"), QStringLiteral("Form2.dfm"));
  EXPECT_EQ(Lines(u.unit).toStdString(), "#FORM TForm2, Form2.dfm\nMain = 1");
  basictest::Unit bare(basictest::ToCrLf(QStringLiteral("Main = 1")));
  TwsBasicRefactor b(bare.unit);
  b.UpdateFormHeader(QStringLiteral("TForm3"), QStringLiteral("Form3.dfm"));
  EXPECT_EQ(Lines(bare.unit).toStdString(), "#FORM TForm3, Form3.dfm\nMain = 1");
}

TEST(BasicRefactor, DeclareRoutine) {
  basictest::Unit u(basictest::ToCrLf(QStringLiteral("Dim x = 1\nMain = x")));
  // DeclareRoutine below is called on the unit, so this first makes sure that the unit hands out
  // the Basic refactoring and not one of another type.
  ASSERT_NE(dynamic_cast<TwsBasicRefactor*>(u.unit->Refactor()), nullptr);  // the unit's own
  const int line = u.unit->DeclareRoutine(QStringLiteral("Foo"));
  const QString edited = Lines(u.unit);
  // Before the main statements, after an empty line; the result is the header's 1-based line.
  EXPECT_NE(edited.indexOf(QStringLiteral("\n\nSUB Foo\n\nEND SUB\n\n")), -1) << edited.toStdString();
  // The result is 1-based and the list 0-based. value() gives an empty string for an index out of
  // range, so a wrong line fails the comparison instead of aborting.
  EXPECT_EQ(u.unit->SourceCode().value(line - 1), "SUB Foo");
  // The edited text is compiled and run as a fresh unit: the inserted empty routine must leave the
  // result, x = 1, unchanged.
  basictest::Unit again(u.unit->SourceCode().join(QStringLiteral("\r\n")));
  EXPECT_EQ(basictest::Outcome(again).toStdString(), "ok: 1");
  TwsBasicRefactor r2(again.unit);
  // Declaring a routine that exists, here in another case, returns the line of its header and
  // edits nothing.
  EXPECT_EQ(r2.DeclareRoutine(QStringLiteral("foo")), line);
  EXPECT_EQ(Lines(again.unit), edited);
}

TEST(BasicRefactor, TextsInBasicSyntax) {
  // The registry is declared before the refactoring objects, so it is destroyed after them.
  TwsClasses registry;
  TwsClass* cls = registry.Add(QStringLiteral("TThing"));
  TwsMethod* m = cls->AddMethod(QStringLiteral("Put"), 2, tkInteger, nullptr, {});
  m->UpdateParameterHints(QStringLiteral("AText: string; ACount: Integer = 0"));
  // Argument indexes start at 0, so 1 marks ACount, which is why only that argument gets "ByRef"
  // below.
  m->SetVarArgs({1});
  // Building argument texts and testing separators work without a unit, hence the null pointer.
  // BuildMethodHeader has no Basic form and throws.
  TwsBasicRefactor r(nullptr);
  EXPECT_EQ(r.BuildMethodArgs(*m), "AText AS string, ByRef ACount AS Integer = 0");
  EXPECT_THROW(r.BuildMethodHeader(*m), EAbstractError);
  TwsRoutineInfo info(nullptr);
  info.SetName(QStringLiteral("Sum"));
  info.SetIsFunction(true);
  // A parameter without a declared type is written without an "AS" part, as "a" in the expected
  // header; moVar on "b" is what produces "BYREF".
  info.DeclareVariable(QStringLiteral("a"), 0, 0, moNone);
  info.DeclareVariable(QStringLiteral("b"), 0, 1, moVar)->SetTypeDecl(QStringLiteral("Integer"));
  info.SetResultTypeDecl(QStringLiteral("Integer"));
  basictest::Unit u(basictest::ToCrLf(QStringLiteral("Main = 1")));
  TwsBasicRefactor onUnit(u.unit);
  onUnit.DeclareRoutine(info);
  EXPECT_NE(Lines(u.unit).indexOf(QStringLiteral("FUNCTION Sum(a, BYREF b AS Integer) AS Integer\n\nEND FUNCTION\n")), -1)
      << Lines(u.unit).toStdString();
  // A colon and a line break both end a Basic statement; a semicolon does not.
  EXPECT_TRUE(r.IsStatementSeparator(u':'));
  EXPECT_TRUE(r.IsStatementSeparator(u'\n'));
  EXPECT_FALSE(r.IsStatementSeparator(u';'));
}

}  // namespace
