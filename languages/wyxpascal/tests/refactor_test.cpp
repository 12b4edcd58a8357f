// Refactoring of WyxPascal and WyxObject source: uses clauses, declared routines, the form
// directive and the declaration texts of registered members.
#include "languages/wyxpascal/refactor.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"
#include "languages/wyxpascal/wyxobject_unit.h"

#include <gtest/gtest.h>

namespace {

// Joins with a bare LF, so the expected texts need not spell out the CR LF that the sources are
// built with.
QString Lines(const TwsScript* unit) { return unit->SourceCode().join(QStringLiteral("\n")); }
// Turns each LF into CR LF, the line end the tests feed to the units. The literals must hold plain
// LF, since a CR already there would be doubled.
QString CrLf(const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }

// The refactorer belongs to the unit, which holds it in a unique_ptr, so the reference must not be
// used after the unit is gone.
TwsScriptRefactor& RefactorOf(wyxtest::Unit& u) { return *u.unit->Refactor(); }

// Names may be parted by commas, blanks or both, and a name that is already in the clause, in
// whatever case, is not added again. Without a clause a new one goes to the top, but below a
// leading form directive.
TEST(WyxPascalRefactor, AddUsedUnitExtendsTheClause) {
  const struct {
    const char* Source;
    const char* Names;
    const char* Expected;
  } cases[] = {
      {"uses Classes;\nbegin\nend.", "Math", "uses Classes, Math;\nbegin\nend."},
      {"uses Math;\nbegin\nend.", "math", "uses Math;\nbegin\nend."},             // already used
      {"uses Classes;\nbegin\nend.", "Math, Math", "uses Classes, Math;\nbegin\nend."},  // one name once
      {"begin\nend.", "Math", "uses\n  Math;\nbegin\nend."},
      {"//{$FORM TMyForm, MyForm.dfm}\nbegin\nend.", "Math", "//{$FORM TMyForm, MyForm.dfm}\n\nuses\n  Math;\nbegin\nend."},
      {"//{$FORM TMyForm, MyForm.dfm}", "Math", "//{$FORM TMyForm, MyForm.dfm}\nuses\n  Math;\n"},  // directive last
      {"begin\nend.", "Alpha Beta,Gamma", "uses\n  Alpha, Beta, Gamma;\nbegin\nend."},
  };
  for (const auto& c : cases) {
    wyxtest::Unit u(CrLf(c.Source));
    RefactorOf(u).AddUsedUnit(QString::fromUtf8(c.Names));
    EXPECT_EQ(Lines(u.unit).toStdString(), c.Expected) << c.Source << " + " << c.Names;
    // Has to read 0 again after each call, also when the name was already used and the text stayed
    // as it was.
    EXPECT_EQ(u.unit->Refactoring(), 0);
  }
}

// An indent of 2 and four names of 10 letters, each with ", ", make 2 + 4 * 12 = 50 columns, so
// the fifth name still fits. With it the line is at 62, past sixty, and the sixth name starts a
// new one. The blank after the last comma stays at the line's end.
TEST(WyxPascalRefactor, LongUsesListsWrapAtColumnSixty) {
  wyxtest::Unit u(CrLf("begin\nend."));
  RefactorOf(u).AddUsedUnit(QStringLiteral("AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFF"));
  EXPECT_EQ(Lines(u.unit).toStdString(),
            "uses\n  AAAAAAAAAA, BBBBBBBBBB, CCCCCCCCCC, DDDDDDDDDD, EEEEEEEEEE, \n  FFFFFFFFFF;\nbegin\nend.");
}

TEST(WyxPascalRefactor, DeclareRoutineInsertsBeforeTheMainPart) {
  wyxtest::Unit first(CrLf("var x;\nbegin\n  x := 1;\nend."));
  EXPECT_EQ(first.unit->DeclareRoutine(QStringLiteral("Foo")), 4);  // the empty line of the body, 0-based
  EXPECT_EQ(Lines(first.unit).toStdString(), "var x;\n\nprocedure Foo;\nbegin\n\nend;\n\nbegin\n  x := 1;\nend.");
  // After another routine: an empty line first.
  wyxtest::Unit u(CrLf("procedure A;\nbegin\nend;\nbegin\n  A;\nend."));
  const int line = u.unit->DeclareRoutine(QStringLiteral("Foo"));
  EXPECT_EQ(Lines(u.unit).toStdString(), "procedure A;\nbegin\nend;\n\nprocedure Foo;\nbegin\n\nend;\n\nbegin\n  A;\nend.");
  EXPECT_EQ(line, 6);
  // The edited unit compiles, and asking again changes nothing and finds the same body line.
  wyxtest::Unit again(u.unit->SourceCode().join(QStringLiteral("\r\n")));
  EXPECT_EQ(wyxtest::Outcome(again).toStdString(), "ok: ");
  const QString before = Lines(again.unit);
  // The name is given in lower case on purpose: the search for an existing routine must ignore
  // case, or a second Foo would be inserted.
  EXPECT_EQ(again.unit->DeclareRoutine(QStringLiteral("foo")), 6);
  EXPECT_EQ(Lines(again.unit), before);
}

TEST(WyxPascalRefactor, DeclareRoutineInWyxObject) {
  wyxtest::Unit u(CrLf("void A { }\n{\n  A;\n}"), &TwsWyxScript::Create);
  const int line = u.unit->DeclareRoutine(QStringLiteral("Foo"));
  EXPECT_EQ(Lines(u.unit).toStdString(), "void A { }\n\nvoid Foo;\n{\n\n}\n\n{\n  A;\n}");
  EXPECT_EQ(line, 4);
  wyxtest::Unit again(u.unit->SourceCode().join(QStringLiteral("\r\n")), &TwsWyxScript::Create);
  EXPECT_EQ(wyxtest::Outcome(again).toStdString(), "ok: ");
}

// Neighbouring parameters share one group when modifier and type agree. The types are compared
// without case and the first spelling is written, so "integer" of b disappears under "Integer" of
// a. The var parameter c opens a group of its own.
TEST(WyxPascalRefactor, RoutineHeaderGroupsParameters) {
  wyxtest::Unit u(CrLf("begin\nend."));
  TwsRoutineInfo info(nullptr);
  info.SetName(QStringLiteral("Sum"));
  info.SetIsFunction(true);
  info.DeclareVariable(QStringLiteral("a"), 0, 0, moNone)->SetTypeDecl(QStringLiteral("Integer"));
  info.DeclareVariable(QStringLiteral("b"), 0, 1, moNone)->SetTypeDecl(QStringLiteral("integer"));
  info.DeclareVariable(QStringLiteral("c"), 0, 2, moVar)->SetTypeDecl(QStringLiteral("String"));
  info.SetResultTypeDecl(QStringLiteral("Boolean"));
  RefactorOf(u).DeclareRoutine(info);
  EXPECT_EQ(Lines(u.unit).toStdString(), "function Sum(a, b: Integer; var c: String): Boolean;\nbegin\n\nend;\n\nbegin\nend.");
}

TEST(WyxPascalRefactor, UpdateFormHeader) {
  wyxtest::Unit u(CrLf("//{$FORM TForm1, Form1.dfm}\nbegin\nend."));
  // Class name and file name are replaced within the directive, and the lines below it stay as
  // they are.
  RefactorOf(u).UpdateFormHeader(QStringLiteral("TForm2"), QStringLiteral("Form2.dfm"));
  EXPECT_EQ(Lines(u.unit).toStdString(), "//{$FORM TForm2, Form2.dfm}\nbegin\nend.");
  // A unit without directive gets one its reader finds (this host refuses forms by name).
  wyxtest::Unit bare(CrLf("begin\nend."));
  RefactorOf(bare).UpdateFormHeader(QStringLiteral("TForm3"), QStringLiteral("Form3.dfm"));
  EXPECT_EQ(Lines(bare.unit).toStdString(), "//{$FORM TForm3, Form3.dfm}\nbegin\nend.");
  EXPECT_NE(wyxtest::Outcome(bare).indexOf(QStringLiteral("Form3.dfm")), -1);
}

TEST(WyxPascalRefactor, DeclarationTextsOfRegisteredMembers) {
  TwsClasses registry;
  TwsClass* cls = registry.Add(QStringLiteral("TThing"));
  TwsMethod* m = cls->AddMethod(QStringLiteral("Put"), 2, tkInteger, nullptr, {});
  m->UpdateParameterHints(QStringLiteral("AText: string; ACount: Integer = 0"));
  // Positions count from 0, so {1} marks ACount. The hint text has no "var"; the builder puts it
  // in front of that parameter and keeps the default value.
  m->SetVarArgs({1});
  TwsMethod* p = cls->AddMethod(QStringLiteral("Reset"), 0, tkNone, nullptr, {});
  TwsMethod* unnamed = cls->AddMethod(QStringLiteral("Raw"), 2, tkNone, nullptr, {});
  TwsProperty* items = cls->AddProp(QStringLiteral("Items"), tkVariant, {}, {}, nullptr, false, 1);
  TwsProperty* cells = cls->AddProp(QStringLiteral("Cells"), tkVariant, {}, {}, nullptr, false, 2);
  // Works without a unit, because these builders take what they need from the member passed in.
  TwsWyxPascalRefactor r(nullptr);
  EXPECT_EQ(r.BuildMethodArgs(*m), "AText: string; var ACount: Integer = 0");
  // A result kind makes it a function, though the header names no result type; tkNone, as for
  // Reset below, makes it a procedure.
  EXPECT_EQ(r.BuildMethodHeader(*m), "function Put(AText: string; var ACount: Integer = 0)");
  EXPECT_EQ(r.BuildMethodHeader(*p), "procedure Reset");
  // Without hints the parameters are numbered from 0 and carry no types.
  EXPECT_EQ(r.BuildMethodArgs(*unnamed), "Param0; Param1");
  EXPECT_EQ(r.BuildPropertyDeclaration(*items), "property Items[Index]");
  // A single index is called plain Index; from two on they are numbered.
  EXPECT_EQ(r.BuildPropertyDeclaration(*cells), "property Cells[Index0;Index1]");
  EXPECT_TRUE(r.IsStatementSeparator(u';'));
  EXPECT_FALSE(r.IsStatementSeparator(u':'));
}

}  // namespace
