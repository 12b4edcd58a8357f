// The member procs: indexed setters read the value at position 0 and their indices from 2 on
// (shown on a test-only indexed property), the Pro combo box's items and values, the grid's
// members before its class lands, and members called on another class.
#include "components/factories/tests/factories_test_support.h"

#include "components/factories/member_calls.h"
#include "components/factories/native_factory.h"
#include "components/factories/pro_factory.h"
#include "components/pro/pro_choice.h"
#include "components/pro/pro_combo.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_listview.h"
#include "engine/registry/classes.h"
#include "engine/vm/machine.h"
#include "scriptapi/registry/member_catalog.h"

#include <QHash>
#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// Runs member procs through scripts and checks what reaches the controls behind them. The fixtures
// attach the procs to script classes with DefineMethod and DefineProp, and the scripts then create
// controls through the form's creation methods and call those members. Script errors end up in the
// fixture's Error string, so a test checks that before it trusts a result. The indexed property
// test keeps its data in this static map, which outlives a single test and is therefore cleared at
// both ends.
QHash<QString, QString>& Cells() {
  static QHash<QString, QString> cells;
  return cells;
}

// Column and row keep their order in the key: indices 1 and 2 give "1,2", while 2 and 1 give
// "2,1".
QString Key(const Variant& c, const Variant& r) { return QStringLiteral("%1,%2").arg(VarToInt(c)).arg(VarToInt(r)); }

void TestCellsGet(TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(Cells().value(Key(qvfactory::GetterIndex(m, 0), qvfactory::GetterIndex(m, 1)))));
}

// SetterIndex takes the logical index number, 0 or 1, and deals with the argument positions
// itself. The getter has its own helper because no assigned value comes with its indices.
void TestCellsSet(TwsVirtualMachine* m) {
  Cells()[Key(qvfactory::SetterIndex(m, 0), qvfactory::SetterIndex(m, 1))] = VarToStr(qvfactory::SetterValue(m));
}

using MemberProcs = TFactoryFixture;

TEST_F(MemberProcs, IndexedSetterTakesTheValueAtZeroAndIndicesFromTwo) {
  Cells().clear();
  TwsClass* form = S.ClassByName(QStringLiteral("TForm"));
  form->DefineProp(QStringLiteral("TestCells"), tkString, QvProc<&TestCellsGet>(), QvProc<&TestCellsSet>(), nullptr,
                   false, 2);
  // The mirrored index pairs expose swapped indices. If just the setter swapped them, 'a' would
  // land in "2,1" and the result would be "ba". If getter and setter both swapped them, the result
  // would still be "ab", so the map is also checked directly below.
  const Variant r = RunValue("F.TestCells[1, 2] := 'a';\nF.TestCells[2, 1] := 'b';\n"
                             "Result := F.TestCells[1, 2] + F.TestCells[2, 1];");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  EXPECT_EQ(VarToStr(r), "ab");
  EXPECT_EQ(Cells().value(QStringLiteral("1,2")), "a");
  EXPECT_EQ(Cells().value(QStringLiteral("2,1")), "b");
  Cells().clear();
}

class ComboMembers : public TFactoryFixture {
protected:
  void SetUp() override {
    TFactoryFixture::SetUp();
    TwsClass* c = S.DefineClass(wsHostClassOf(TQVProComboBox::StaticClass()));
    c->DefineMethod(QStringLiteral("AddItem"), 2, tkNone, nullptr, QvProc<&TQvProFactory::ProComboBoxAddItemProc>(), false, 2);
    c->DefineMethod(QStringLiteral("GetValueIndex"), 1, tkString, nullptr,
                    QvProc<&TQvProFactory::ProComboBoxGetValueIndexProc>(), false, 1);
    c->DefineMethod(QStringLiteral("GetItemIndex"), 1, tkString, nullptr,
                    QvProc<&TQvProFactory::ProComboBoxGetItemIndexProc>(), false, 1);
    // Items is registered with a getter and an empty setter, and the final 1 is its number of
    // indices.
    c->DefineProp(QStringLiteral("Items"), tkString, QvProc<&TQvProFactory::ProComboBoxItemsGetProc>(), {}, nullptr,
                  false, 1);
    // The same procs on the form: another class, so they do nothing.
    TwsClass* f = S.ClassByName(QStringLiteral("TForm"));
    // A proc finds its object at run time, so it can be registered on a class it was not written
    // for. These entries use other names to keep them apart from the form's own members.
    f->DefineMethod(QStringLiteral("TestAddItem"), 2, tkNone, nullptr, QvProc<&TQvProFactory::ProComboBoxAddItemProc>(),
                    false, 2);
    f->DefineMethod(QStringLiteral("TestGetItem"), 1, tkString, nullptr,
                    QvProc<&TQvProFactory::ProComboBoxGetItemIndexProc>(), false, 1);
    f->DefineMethod(QStringLiteral("TestGridSize"), 2, tkNone, nullptr,
                    QvProc<&TQvProFactory::ProGridAutoSizeColumnsProc>(), false, 2);
  }
};

// The list holds A with value 1 at index 0 and B with value 2 at index 1. Items[1] and
// GetItemIndex(1) both give B, then the values give 2 and 1. Indices 5 and -1 give empty texts
// without an error, which leaves the two trailing bars.
TEST_F(ComboMembers, ItemsTextsAndValuesOfAProComboBox) {
  const Variant r = RunValue(
      "C := TQVProComboBox(F.AddNewProComboBox(F, 'C1'));\nC.AddItem('A', '1');\nC.AddItem('B', '2');\n"
      "Result := C.Items[1] + '|' + C.GetItemIndex(1) + '|' + C.GetValueIndex(1) + '|' + C.GetValueIndex(0) + '|' + "
      "C.GetItemIndex(5) + '|' + C.GetItemIndex(-1);",
      "var C: TQVProComboBox;\n");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  EXPECT_EQ(VarToStr(r), "B|B|2|1||");
}

TEST_F(ComboMembers, OnAnotherClassTheyDoNothing) {
  // The brackets make an empty result visible: "[]" shows that the getter returned an empty text
  // and that the script ran to its end.
  const Variant r = RunValue("F.TestAddItem('A', '1');\nF.TestGridSize(True, 3);\nResult := '[' + F.TestGetItem(0) + ']';");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  EXPECT_EQ(VarToStr(r), "[]");
}

TEST_F(MemberProcs, GridMembersSayTheGridIsNotAvailableUntilItHasThem) {
  // The class is looked up by name, so this test needs no grid header.
  TwsClass* g = S.DefineClass(wsHostClassOf(GetClass(QStringLiteral("TQVProGrid"))));
  g->DefineMethod(QStringLiteral("AutoSizeColumns"), 2, tkNone, nullptr, QvProc<&TQvProFactory::ProGridAutoSizeColumnsProc>(),
                  false, 2);
  RunValue("G := F.AddNewProGrid(F, 'G1');\nG.AutoSizeColumns;", "var G: TQVProGrid;\n");
  // The expected outcome depends on whether the grid class itself has a two-parameter
  // AutoSizeColumns. The script registration above does not count here, so the test holds both
  // before and after the class gains that member.
  if (GetClass(QStringLiteral("TQVProGrid"))->FindOverload(QStringLiteral("AutoSizeColumns"), 2))
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
  else
    EXPECT_THAT(Error.toStdString(), HasSubstr("AutoSizeColumns: TQVProGrid is not available yet"));
}

class ProMembers : public TFactoryFixture {
protected:
  void SetUp() override {
    TFactoryFixture::SetUp();
    TwsClass* list = S.DefineClass(wsHostClassOf(TQvProListView::StaticClass()));
    // The script below calls this with four arguments and also with one, so trailing arguments can
    // be left out.
    list->DefineMethod(QStringLiteral("AddItem"), 4, tkNone, nullptr, QvProc<&TQvProFactory::ProListViewAddItemProc>(), false, 4);
    list->DefineMethod(QStringLiteral("ClearList"), 0, tkNone, nullptr, QvProc<&TQvProFactory::ProListViewClearProc>());
    TwsClass* group = S.DefineClass(wsHostClassOf(TQvProRadioGroup::StaticClass()));
    group->DefineMethod(QStringLiteral("AddItem"), 1, tkNone, nullptr, QvProc<&TQvProFactory::ProRadioGroupAddItemProc>(), false, 1);
    TwsClass* edit = S.DefineClass(wsHostClassOf(TQvProEdit::StaticClass()));
    edit->DefineMethod(QStringLiteral("SetNextFocus"), 1, tkNone, nullptr, QvProc<&TQvProFactory::ProEditSetNextFocusProc>(),
                       false, 1);
  }
};

TEST_F(ProMembers, ListViewCardsRadioItemsAndTheNextFocus) {
  RunValue("L := TQvProListView(F.AddNewProListView(F, 'L1'));\nL.AddItem('a', 'b', 'c', $FF00FF00);\n"
           "L.AddItem('d');\nG := TQvProRadioGroup(F.AddNewProRadioGroup(F, 'G1'));\nG.AddItem('one');\n"
           "E := TQvProEdit(F.AddNewProEdit(F, 'E1', ''));\nE.SetNextFocus(L);\n",
           "var L: TQvProListView; G: TQvProRadioGroup; E: TQvProEdit;\n");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  auto* list = dynamic_cast<TQvProListView*>(Form->FindComponent(QStringLiteral("L1")));
  auto* group = dynamic_cast<TQvProRadioGroup*>(Form->FindComponent(QStringLiteral("G1")));
  auto* edit = dynamic_cast<TQvProEdit*>(Form->FindComponent(QStringLiteral("E1")));
  ASSERT_TRUE(list && group && edit);
  EXPECT_EQ(group->Items().Count(), 1);
  EXPECT_EQ(edit->NextFocus(), list);
  // This count serves only as the failure message for the check after ClearList.
  const int cards = list->Cards().size();
  // The second script has its own variables, so it finds the controls again by the names given in
  // the first one.
  RunValue("TQvProListView(F.qvFindComponent('L1')).ClearList;\n"
           "S := F.CreateProSettings;\nTQvProEdit(F.qvFindComponent('E1')).SetNextFocus(S);",
           "var S: TObject;\n");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  EXPECT_TRUE(list->Cards().isEmpty()) << cards;
  EXPECT_EQ(edit->NextFocus(), list);  // a non-control is ignored
  // The settings object has no owner, so the test deletes it. Components are skipped because the
  // form owns them and frees them in TearDown.
  for (TObject* o : Created)
    if (!dynamic_cast<TComponent*>(o)) delete o;
}

// The integer 7 is stored as the text "7", and the text "0" is accepted as index 0. The second
// argument names the member in error messages, while the fourth is the method looked up on the
// object, as with GetValueIndex and ValueByIndex.
TEST(MemberCalls, ReflectedCallsConvertTheirArgumentsToTheParameterTypes) {
  TQVProComboBox combo(nullptr);
  qvfactory::CallByName(&combo, "AddItem", "TQVProComboBox", "AddItem", {Variant("A"), Variant(qint32(7))});
  EXPECT_EQ(VarToStr(qvfactory::CallByName(&combo, "GetValueIndex", "TQVProComboBox", "ValueByIndex", {Variant("0")})), "7");
  EXPECT_EQ(combo.ItemByIndex(0), "A");
  try {
    // The object is a combo box, yet the message names TQvChart: the class name comes from the
    // argument and not from the object.
    qvfactory::CallByName(&combo, "InitSample", "TQvChart", "InitSample");
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "InitSample: TQvChart is not available yet");
  }
}

} // namespace
