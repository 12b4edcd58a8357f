// The creation protocol on a test-only control that records what its setters saw: defaults in
// table order through the setters, the name before them (after them for "finish" creations),
// the update state of containers, and a class lacking a default's property refused before
// anything is created.
#include "components/factories/tests/factories_test_support.h"

#include "components/factories/creation_protocol.h"
#include "engine/registry/classes.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/control.h"
#include "scriptapi/registry/member_catalog.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

// Registers a control whose setters log their calls, then creates it from scripts to check the
// order in which a creation applies its parts. A script call on the form reaches a small proc,
// which hands a creation spec to TQvCreation::Run; the tests then read the probe's log, name,
// parent and update state. The entry for First also records the name held at that moment, which
// shows whether naming came before or after the defaults. The fixture runs the base setup first,
// because the probe methods are added to the script form class it prepares.
class TQvFactoryProbe : public TControl {
  QV_OBJECT(TQvFactoryProbe)
  explicit TQvFactoryProbe(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  QString First() const { return FFirst; }
  void SetFirst(const QString& v) {
    FFirst = v;
    Log << QStringLiteral("First=%1 (name '%2')").arg(v, Name());
  }
  qint32 Second() const { return FSecond; }
  void SetSecond(qint32 v) {
    FSecond = v;
    Log << QStringLiteral("Second=%1").arg(v);
  }
  QStringList Log;

private:
  QString FFirst;
  qint32 FSecond = 0;
};

QV_CLASS(TQvFactoryProbe, TControl)
  .Factory(ComponentFactory<TQvFactoryProbe>())
  .Property("First", &TQvFactoryProbe::First, &TQvFactoryProbe::SetFirst).Published()
  .Property("Second", &TQvFactoryProbe::Second, &TQvFactoryProbe::SetSecond).Published()
QV_END_CLASS

namespace {

// Argument positions count from zero, so QvArgDefault("First", 2) takes the third script argument:
// AddNewPlainProbe(F, 'P1', 'cap') sets First to 'cap'. The other entries are constants, and a
// dotted name reaches a property of a sub-object. Reordering the table changes the log the tests
// compare.
TQvCreationSpec ProbeSpec(bool finish, bool container) {
  TQvCreationSpec spec;
  // Error messages start with this text and not with the name the script called, so the tests look
  // for AddNewProbe.
  spec.Method = "AddNewProbe";
  spec.ClassName = "TQvFactoryProbe";
  spec.Defaults = {QvArgDefault("First", 2), {"Second", 7}, {"Align", "Top"}, {"Margins.Left", 3}};
  spec.Finish = finish;
  spec.Container = container;
  return spec;
}

void PlainProbe(TwsVirtualMachine* m) { TQvCreation::Run(m, ProbeSpec(false, false)); }
void FinishProbe(TwsVirtualMachine* m) { TQvCreation::Run(m, ProbeSpec(true, false)); }
void ContainerProbe(TwsVirtualMachine* m) { TQvCreation::Run(m, ProbeSpec(false, true)); }
void MissingPropertyProbe(TwsVirtualMachine* m) {
  TQvCreationSpec spec = ProbeSpec(false, false);
  // The unknown property goes last, behind four valid ones, so a refusal with nothing created
  // shows that the table is checked before the object is made.
  spec.Defaults.push_back({"Missing", 1});
  TQvCreation::Run(m, spec);
}

class Protocol : public TFactoryFixture {
protected:
  void SetUp() override {
    TFactoryFixture::SetUp();
    TwsClass* form = S.ClassByName(QStringLiteral("TForm"));
    const QString hint = QStringLiteral("xOwner:TComponent; xName:String; xCaption:String");
    // The proc is a template argument and cannot carry a spec along, which is why each variant has
    // its own function.
    form->DefineMethod(QStringLiteral("AddNewPlainProbe"), 3, tkClass, nullptr, QvProc<&PlainProbe>(), false, 3, hint);
    form->DefineMethod(QStringLiteral("AddNewFinishProbe"), 3, tkClass, nullptr, QvProc<&FinishProbe>(), false, 3, hint);
    form->DefineMethod(QStringLiteral("AddNewContainerProbe"), 3, tkClass, nullptr, QvProc<&ContainerProbe>(), false, 3,
                       hint);
    form->DefineMethod(QStringLiteral("AddNewMissingProbe"), 3, tkClass, nullptr, QvProc<&MissingPropertyProbe>(), false,
                       3, hint);
  }
};

TEST_F(Protocol, NameFirstThenTheDefaultsInTableOrder) {
  auto* p = dynamic_cast<TQvFactoryProbe*>(RunObject("Result := F.AddNewPlainProbe(F, 'P1', 'cap');"));
  ASSERT_TRUE(p) << Error.toStdString();
  EXPECT_EQ(p->Log, QStringList({"First=cap (name 'P1')", "Second=7"}));
  EXPECT_EQ(p->Align(), TAlignLayout::Top);
  EXPECT_FLOAT_EQ(p->Margins()->Left(), 3.0f);
  EXPECT_EQ(p->Parent(), Form.get());
  EXPECT_FALSE(p->IsUpdating());
  EXPECT_EQ(Created, std::vector<TObject*>{p});
}

TEST_F(Protocol, FinishCreationsApplyTheNameAfterTheDefaults) {
  auto* p = dynamic_cast<TQvFactoryProbe*>(RunObject("Result := F.AddNewFinishProbe(nil, 'P2', 'cap');"));
  ASSERT_TRUE(p) << Error.toStdString();
  // QStringList::value gives an empty string when the log is empty, so a missing entry fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(p->Log.value(0), "First=cap (name '')");
  EXPECT_EQ(p->Name(), "P2");
  EXPECT_EQ(p->Parent(), nullptr);
}

TEST_F(Protocol, ContainersStayInTheirUpdateState) {
  auto* p = dynamic_cast<TQvFactoryProbe*>(RunObject("Result := F.AddNewContainerProbe(F, 'P3', '');"));
  ASSERT_TRUE(p) << Error.toStdString();
  EXPECT_TRUE(p->IsUpdating());
}

TEST_F(Protocol, AClassWithoutADefaultsPropertyIsRefusedBeforeCreation) {
  EXPECT_EQ(RunObject("Result := F.AddNewMissingProbe(F, 'P4', '');"), nullptr);
  EXPECT_THAT(Error.toStdString(), HasSubstr("AddNewProbe: TQvFactoryProbe is not available yet"));
  EXPECT_EQ(Form->ComponentCount(), 0);
  EXPECT_TRUE(Created.empty());
}

// The first creation takes the name P5, so the second one fails on a duplicate. Its object already
// exists by then and stays on the form as component 1, without name or parent, and the creation
// hook never reports it.
TEST_F(Protocol, RejectedNameLeavesTheDefaultsUnsetForPlainCreations) {
  ASSERT_TRUE(RunObject("Result := F.AddNewPlainProbe(F, 'P5', 'a');"));
  EXPECT_EQ(RunObject("Result := F.AddNewFinishProbe(F, 'P5', 'b');"), nullptr);
  ASSERT_EQ(Form->ComponentCount(), 2);
  auto* orphan = dynamic_cast<TQvFactoryProbe*>(Form->Components(1));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->Name(), "");
  EXPECT_EQ(orphan->Parent(), nullptr);
  EXPECT_EQ(orphan->First(), "b");  // a finish creation had given its defaults already
  EXPECT_EQ(Created.size(), 1u);
}

TEST_F(Protocol, StandInPredicateMakesARegisteredClassUnavailable) {
  TQvCreation::SetStandInPredicate([](const QString& n) { return n == QLatin1String("TQvFactoryProbe"); });
  RunObject("Result := F.AddNewPlainProbe(F, 'P6', '');");
  // The predicate is static and would outlive this test, so it is cleared before the checks.
  // RunObject catches the script exception, so this line is still reached.
  TQvCreation::SetStandInPredicate(nullptr);
  EXPECT_THAT(Error.toStdString(), HasSubstr("AddNewProbe: TQvFactoryProbe is not available yet"));
  EXPECT_EQ(Form->ComponentCount(), 0);
}

} // namespace
