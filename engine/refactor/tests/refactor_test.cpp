// The refactoring base: text search in the upper-cased source, index names of properties,
// the do-nothing defaults and the unit's refactoring counter.
#include "engine/refactor/refactor.h"

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/vm/headless_machine.h"
#include "engine/vm/machine.h"

#include <gtest/gtest.h>

namespace {

TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class Host : public TwsScriptHost {
public:
  TwsMachineFactory MachineClass() const override { return &NewMachine; }
};

// Fills in just the pure virtual methods, so in the rest the tests meet the base's own behaviour.
class PlainRefactor : public TwsScriptRefactor {
public:
  using TwsScriptRefactor::TwsScriptRefactor;
  bool IsStatementSeparator(QChar c) const override { return c == u';'; }
  QString BuildMethodHeader(const TwsMethod&) override { return QString(); }
  QString BuildPropertyDeclaration(const TwsProperty&) override { return QString(); }
};

struct Fixture {
  // Members are built in the order written: the scripts need the host, the unit comes from the
  // scripts and the refactorer takes the unit. They are destroyed in reverse, so the refactorer
  // goes before the scripts.
  Host host;
  TwsScripts scripts{&host};
  TwsScript* unit = scripts.Add();
  PlainRefactor refactor{unit};
  explicit Fixture(const QString& text) { unit->SetSourceText(text); }
};

TEST(ScriptRefactor, FindTextLimits) {
  Fixture f(QStringLiteral("begin\r\n  Foo;\r\nend."));
  const int length = int(f.refactor.UpcaseSource().size());
  ASSERT_EQ(f.refactor.UpcaseSource(), "BEGIN\r\n  FOO;\r\nEND.");
  // BEGIN takes 1 to 5, CR LF 6 and 7, the blanks 8 and 9, so FOO starts at 10.
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("FOO"), 1), 10);
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("foo"), 1), 0);  // callers pass upper case
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("FOO"), 0), 0);
  // The text has 19 characters and END. fills 16 to 19, so 16 is the last start that can match; 17
  // is turned down before searching.
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("END."), length - 3), length - 3);  // at the very end
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("END."), length - 2), 0);           // past the last start
}

TEST(ScriptRefactor, UpcaseSourceFollowsEditsOfTheSource) {
  Fixture f(QStringLiteral("uses A;"));
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("B"), 1), 0);
  // Changed on the unit and not through the refactorer: the upper-case copy left by the first
  // search has to be recognised as stale.
  f.unit->SetSourceText(QStringLiteral("uses B;"));
  EXPECT_EQ(f.refactor.FindText(QStringLiteral("B"), 1), 6);
}

TEST(ScriptRefactor, PropertyIndexNames) {
  TwsClasses registry;
  TwsClass* cls = registry.Add(QStringLiteral("TGrid"));
  const struct {
    const char* Name;
    int Indexes;
    const char* Expected;
  } cases[] = {{"Count", 0, ""}, {"Items", 1, "Index"}, {"Cells", 2, "Index0;Index1"}, {"Cube", 3, "Index0;Index1;Index2"}};
  // Braces, because Fixture f(QString()) would declare a function. The index names do not depend
  // on the source, so an empty text will do.
  Fixture f{QString()};
  for (const auto& c : cases) {
    TwsProperty* p = cls->AddProp(QString::fromLatin1(c.Name), tkVariant, {}, {}, nullptr, false, c.Indexes);
    EXPECT_EQ(f.refactor.BuildPropertyArgs(*p), c.Expected) << c.Name;
  }
}

TEST(ScriptRefactor, BaseEditsNothingAndCountsItsBrackets) {
  const QString text = QStringLiteral("begin\r\nend.");
  Fixture f(text);
  // The overload for a name ends in the base's virtual DeclareRoutine, which answers 0.
  EXPECT_EQ(f.refactor.DeclareRoutine(QStringLiteral("Foo")), 0);
  f.refactor.AddUsedUnit(QStringLiteral("Math"));
  f.refactor.UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("Form1.dfm"));
  EXPECT_EQ(f.unit->SourceCode().join(QStringLiteral("\r\n")), text);
  for (const char* c : {"A", "z", "0", ".", "_"}) EXPECT_TRUE(f.refactor.IsIdentChar(QChar::fromLatin1(*c))) << c;
  for (const char* c : {" ", ";", "(", "-"}) EXPECT_FALSE(f.refactor.IsIdentChar(QChar::fromLatin1(*c))) << c;
  {
    TwsRefactorScope outer(f.refactor);
    TwsRefactorScope inner(f.refactor);
    // Two live scopes count 2; their destructors at the closing brace bring the counter back to 0.
    EXPECT_EQ(f.unit->Refactoring(), 2);
  }
  EXPECT_EQ(f.unit->Refactoring(), 0);
  PlainRefactor none(nullptr);
  none.BeginRefactor();  // no unit: nothing to count
  EXPECT_TRUE(none.SourceCode().isEmpty());
}

}  // namespace
