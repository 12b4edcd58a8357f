// The wrapped standard controls as a project's script meets them: one WyxPascal unit makes
// every wrapper through its creation method on a form and reads back class, owner, parent,
// name and the defaults the method set; then the members scripts use, with input as Qt
// events where a user would give it.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/native/native_edits.h"
#include "components/native/native_listview.h"
#include "components/native/tests/native_test_support.h"
#include "engine/values/reflected_objects.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memtable.h"
#include "platform/ui/form.h"

#include <QLineEdit>
#include <gmock/gmock.h>
#include <vector>

namespace {

// One creation call, the class it makes, the parent it gets ("-" for none) and what the
// script reads back of the defaults the method set.
struct TWrapperRow {
  // Written without the "F." prefix, which the test adds. The quoted 'W' is a placeholder for the
  // component name; 'T' is the caption or prompt and is passed as it stands.
  const char* Call;
  // Compared with case, both with what the script reads from ClassName and with what the creation
  // hook reports, so the spelling has to be that of the registered class.
  const char* ClassName;
  const char* Parent;
  // A Pascal expression of type String over the variable C. It is pasted into the script as the
  // second argument of Report, so '' stands for a row with no default to check.
  const char* ReadBack;
  const char* Expected;
};

// These two hold calls to functions declared in kHelpers, so a rename there has to be made here as
// well.
const char* const kSize = "Size(C)";           // align, width x height
const char* const kAlignHeight = "AlignHeight(C)";

// Built on the first call and shared afterwards. The position of a row matters: it gives the
// component its number and sets the order in which the creation hook is expected to fire. A new
// row may go anywhere, since both sides of the comparison are derived from this list.
const std::vector<TWrapperRow>& WrapperRows() {
  static const std::vector<TWrapperRow> rows{
      {"AddNewLayout(F, 'W')", "TQvLayout", "F1", kAlignHeight, "Top 30"},
      {"AddNewMediaPlayer(F, 'W')", "TQvMediaPlayer", "-", "''", ""},
      {"AddNewMenuFrame(F, 'W')", "TQvMenuFrame", "F1", kSize, "Center 400x400"},
      {"AddNewRadioGroup(F, 'W', 'T')", "TQvRadioGroup", "F1", "''", ""},
      {"AddNewHTMLText(F, 'W', 'T')", "TQvHTMLText", "F1", "TQvHTMLText(C).Text + ' ' + AlignName(TControl(C).Align)", "T Center"},
      {"AddNewSyntaxMemo(F, 'W')", "TQvSyntaxMemo", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewQRCodeGenerator(F, 'W', 'T')", "TQvQRCodeGenerator", "F1", "TQvQRCodeGenerator(C).Text + ' ' + FloatToStr(TControl(C).Height)", "T 30"},
      {"AddNewChart(F, 'W', 'T')", "TQvChart", "F1", kSize, "Center 300x300"},
      {"AddNewGIFImage(F, 'W')", "TqvGIFImage", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewAnimatedImage(F, 'W')", "TQvAnimatedImage", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewVertScrollBox(F, 'W')", "TQvVertScrollBox", "F1", "''", ""},
      {"AddNewComboBox(F, 'W')", "TqvComboBox", "F1", "FloatToStr(TControl(C).Height)", "30"},
      {"AddNewSwitch(F, 'W')", "TqvSwitch", "F1", kSize, "Center 50x30"},
      {"AddNewCheckBox(F, 'W', 'T')", "TQvCheckBox", "F1", "TQvCheckBox(C).Text + ' ' + FloatToStr(TControl(C).Height)", "T 30"},
      {"AddNewRadioButton(F, 'W', 'T')", "TQvRadioButton", "F1", "TQvRadioButton(C).Text + ' ' + AlignHeight(C)", "T Center 30"},
      {"AddNewExpander(F, 'W', 'T')", "TQvExpander", "F1", "TQvExpander(C).Text", "T"},
      {"AddNewNumberBox(F, 'W')", "TQvNumberBox", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewSearchBox(F, 'W', 'T')", "TSearchBox", "F1", "TSearchBox(C).TextPrompt + ' ' + AlignHeight(C)", "T Center 40"},
      {"AddNewRectangle(F, 'W')", "TqvRectangle", "F1", kAlignHeight, "Center 30"},
      {"AddNewCircle(F, 'W')", "TQvCircle", "F1", kAlignHeight, "Center 30"},
      {"AddNewImage(F, 'W')", "TQvImage", "F1", kAlignHeight, "Center 30"},
      {"AddNewDateEdit(F, 'W')", "TQvDateEdit", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewMemo(F, 'W', 'T')", "TQvMemo", "F1", "Trim(TQvMemo(C).Text) + ' ' + FloatToStr(TControl(C).Height)", "T 30"},
      {"AddNewTimer(F, 'W', 250)", "TQvTimer", "-", "IntToStr(TQvTimer(C).Interval)", "250"},
      {"AddNewSensorsMotion(F, 'W')", "TQvMotionSensor", "-", "''", ""},
      {"AddNewScaledLayout(F, 'W')", "TQvScaledLayout", "F1", kAlignHeight, "Top 30"},
      {"AddNewFramedScrollBox(F, 'W')", "TQvFramedScrollBox", "F1", kAlignHeight, "Top 30"},
      {"AddNewLabel(F, 'W', 'T')", "TqvLabel", "F1", "TqvLabel(C).Text + ' ' + AlignName(TControl(C).Align)", "T Center"},
      {"AddNewNativeLabel(F, 'W', 'T')", "TqvLabel", "F1", "TqvLabel(C).Text", "T"},
      {"AddNewEdit(F, 'W', 'T')", "TqvEdit", "F1", "TqvEdit(C).TextPrompt + ' ' + AlignName(TControl(C).Align)", "T Center"},
      {"AddNewNativeEdit(F, 'W', 'T')", "TqvEdit", "F1", "TqvEdit(C).TextPrompt", "T"},
      {"AddNewPanel(F, 'W')", "TQvPanel", "F1", kAlignHeight, "Top 30"},
      {"AddNewNativePanel(F, 'W')", "TQvPanel", "F1", kAlignHeight, "Top 30"},
      {"AddNewButton(F, 'W', 'T')", "TqvButton", "F1", "TqvButton(C).Text + ' ' + AlignHeight(C)", "T Center 30"},
      {"AddNewNativeButton(F, 'W', 'T')", "TqvButton", "F1", "TqvButton(C).Text", "T"},
      {"AddNewListView(F, 'W')", "TqvListView", "F1", "FloatToStr(TqvListView(C).ItemHeight)", "115"},
      {"AddNewNativeListView(F, 'W')", "TqvListView", "F1", "FloatToStr(TqvListView(C).ItemHeight)", "115"},
      {"AddNewStringGrid(F, 'W')", "TqvStringGrid", "F1", kSize, "Center 200x300"},
      {"AddNewGridLayout(F, 'W')", "TQVGridLayout", "F1", kAlignHeight, "Top 30"},
      // The flow layout fits its height to its content on every resize: empty, it is 0 high.
      {"AddNewFlowLayout(F, 'W')", "TQvFlowLayout", "F1", kAlignHeight, "Top 0"},
      {"AddNewHorzScrollBox(F, 'W')", "TQvHorzScrollBox", "F1", "AlignName(TControl(C).Align)", "Center"},
      {"AddNewPageControl(F, 'W')", "TQvPageControl", "F1", "AlignName(TControl(C).Align)", "Top"},
      {"AddNewBitmapListAnimation(F, 'W')", "TQvBitMapListAnimation", "F1", "''", ""},
      {"NewControl('W')", "TqvControl", "-", "''", ""},
  };
  return rows;
}

// Placed before the main block of the table test. AlignName spells out the three alignments the
// rows expect and falls back to the plain number, so an unexpected alignment shows up readably in
// a failure: Size gives "Center 400x400" for alignment 23 and, say, "9 400x400" for alignment 9.
// Report prints "-" both for a component that cannot have a parent and for one whose parent is
// nil.
const char* const kHelpers =
    "var C: TComponent;\n"
    "function AlignName(A: Integer): String;\n"
    "begin\n"
    "  case A of\n"
    "    0: Result := 'None';\n"
    "    1: Result := 'Top';\n"
    "    23: Result := 'Center';\n"
    "  else Result := IntToStr(A);\n"
    "  end;\n"
    "end;\n"
    "function AlignHeight(C: TComponent): String;\n"
    "begin\n"
    "  Result := AlignName(TControl(C).Align) + ' ' + FloatToStr(TControl(C).Height);\n"
    "end;\n"
    "function Size(C: TComponent): String;\n"
    "begin\n"
    "  Result := AlignName(TControl(C).Align) + ' ' + FloatToStr(TControl(C).Width) + 'x' + FloatToStr(TControl(C).Height);\n"
    "end;\n"
    "procedure Report(C: TComponent; Extra: String);\n"
    "var P: String;\n"
    "begin\n"
    "  P := '-';\n"
    "  if (C is TFmxObject) and (TFmxObject(C).Parent <> nil) then P := TFmxObject(C).Parent.Name;\n"
    "  QuorvelLog(C.ClassName + '|' + C.Owner.Name + '|' + P + '|' + C.Name + '|' + Extra);\n"
    "end;\n";

// Turns a Boolean into text so that scripts can join it to other strings in one log line. Run puts
// it into every script, so no declarations passed to Run may define another Yes.
const char* const kYes = "function Yes(B: Boolean): String;\nbegin\n  if B then Result := 'True' else Result := 'False';\nend;\n";

// The form lives for a whole test while each Run gets a new scripter. What one script creates is
// therefore still on the form for the next, but script variables are gone, and later scripts find
// their controls again by name.
class WrappedScripts : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetName(QStringLiteral("F1"));
    Form->SetBounds(0, 0, 400, 600);
    // Records the class name of each component the hook reports, in order of creation. The lambda
    // captures the fixture, so TearDown has to clear the hook before the fixture goes away; `this`
    // is the key that ties the two calls together.
    GComponentCreatedHook.Install(this, [this](TObject* o) { Reported << o->ClassName(); });
  }
  void TearDown() override {
    GComponentCreatedHook.Clear(this);
    Form.reset();
  }

  // Runs `body` in a scripter of its own that reaches the form as "F".
  TScriptRun Run(const QString& body, const QString& decls = QString()) {
    // Local to the call, so nothing a script declares can leak into the next one. The form has to
    // be registered again each time because of this.
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("F"), Form.get(), wsHostClassOf(TForm::StaticClass()));
    // The caller's declarations come first, then Yes, then the main block, so a `var` section
    // passed in stands ahead of the function. The string must end in a line break or a semicolon,
    // as the next text follows directly.
    return s.Run(decls + QLatin1String(kYes) + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
  }

  std::unique_ptr<TForm> Form;
  QStringList Reported;
};

// Builds one script from all rows, runs it once and compares one log line per row. Row 0 becomes
// "C := F.AddNewLayout(F, 'W0');" followed by "Report(C, AlignHeight(C));", and is expected to log
// "TQvLayout|F1|F1|W0|Top 30": class, owner, parent, name and defaults.
TEST_F(WrappedScripts, EveryWrapperComesFromItsCreationMethodOwnedParentedNamedAndReported) {
  const auto& rows = WrapperRows();
  QString body;
  for (size_t i = 0; i < rows.size(); ++i) {
    QString call = QLatin1String(rows[i].Call);
    // The quotes are part of the search text, so a W inside a method name such as AddNewSwitch is
    // left alone. Numbered names keep the components apart; with one shared name the later calls
    // would meet a component of another class.
    call.replace(QStringLiteral("'W'"), QStringLiteral("'W%1'").arg(i));
    body += QStringLiteral("C := F.%1;\nReport(C, %2);\n").arg(call, QLatin1String(rows[i].ReadBack));
  }
  const TScriptRun run = Run(body, QLatin1String(kHelpers));
  // A script error ends the run at the failing row, so the error text is shown here instead of a
  // long list of mismatches.
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  // The loop below indexes the log by row, so the sizes have to agree before it starts.
  ASSERT_EQ(run.Log.size(), qsizetype(rows.size()));
  QStringList classes;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first arg call fills %1 and %2 together, and the following ones each take the lowest
    // marker left, %3 and then %4. No row text may contain a percent sign followed by a digit, as
    // a later call would replace it.
    const QString expected = QStringLiteral("%1|F1|%2|W%3|%4")
                                 .arg(QLatin1String(rows[i].ClassName), QLatin1String(rows[i].Parent))
                                 .arg(i)
                                 .arg(QLatin1String(rows[i].Expected));
    EXPECT_EQ(run.Log[qsizetype(i)], expected) << rows[i].Call;
    classes << QLatin1String(rows[i].ClassName);
  }
  // Comparing the whole list shows that each creation was reported once and in order, and that no
  // inner part of a wrapper was reported beside it.
  EXPECT_EQ(Reported, classes);
}

// The members scripts call on the wrappers, in one unit.
TEST_F(WrappedScripts, ScriptVisibleMembersOfTheWrappers) {
  // With QvTypeOfField 4 the text '12a' counts as null while '12' does not. The combo box has one
  // item, so reading value index 5 gives an empty string and not an error. The chart gets two bad
  // inputs, text that does not parse and an object without a data array, and each has its own
  // message. Both exceptions are caught inside the script, so the run itself still ends without an
  // error.
  const TScriptRun run = Run(
      "E := F.AddNewEdit(F, 'E1', 'p');\n"
      "E.QvTypeOfField := 4;\n"
      "E.Text := '12a';\n"
      "QuorvelLog('null ' + Yes(E.IsNull) + ' ' + Yes(E.IsInteger));\n"
      "E.Text := '12';\n"
      "QuorvelLog('null ' + Yes(E.IsNull));\n"
      "Cb := F.AddNewComboBox(F, 'C1');\n"
      "Cb.AddItem('Ankara', '06');\n"
      "QuorvelLog(Cb.GetItemIndex(0) + ' ' + Cb.GetValueIndex(0) + ' [' + Cb.GetValueIndex(5) + ']');\n"
      "Ch := F.AddNewChart(F, 'Ch1', 'T');\n"
      "try Ch.qvLoadDataFromJSONStr('{'); except QuorvelLog(LastExceptionMessage); end;\n"
      "try Ch.qvLoadDataFromJSONStr('{\"x\":1}'); except QuorvelLog(LastExceptionMessage); end;\n"
      // Scripts reach the page control's "AddContainer" in both forms: its own without arguments
      // and the inherited one with a tab text.
      "P := F.AddNewPageControl(F, 'P1');\n"
      "Pc := F.AddNewPageControlContainer(P, 'Pg2', 'Second');\n"
      "QuorvelLog(Pc.ClassName + ' ' + Pc.Text + ' ' + TComponent(P.AddContainer('Third')).ClassName + ' ' + "
      "TComponent(P.AddContainer).ClassName);\n"
      "QuorvelLog(F.NewControl('N1').GetClassName);\n"
      "B := F.AddNewButton(F, 'B1', 'First');\n"
      "B2 := F.AddNewButton(F, 'B1', 'Second');\n"
      "QuorvelLog(Yes(B = B2) + ' ' + B.Text);\n"
      "Nb := F.AddNewNumberBox(F, 'Num1');\n"
      "Nb.Max := 10; Nb.Value := 9; Nb.HorzIncrement := 5;",
      "var E: TqvEdit; Cb: TqvComboBox; Ch: TQvChart; P: TQvPageControl; Pc: TQvPageControlContainer;\n"
      "    B, B2: TqvButton; Nb: TQvNumberBox;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  // One entry for each QuorvelLog call that runs, in script order. The fourth and fifth come from
  // the except branches, so a chart that accepted its input would shorten the list and shift the
  // rest.
  EXPECT_EQ(run.Log, QStringList({"null True True", "null False", "Ankara 06 []",
                                  "qvLoadDataFromJSONStr: geçersiz JSON verisi.",
                                  "qvLoadDataFromJSONStr: kök değer bir dizi veya data dizisi olmalıdır.",
                                  "TQvPageControlContainer Second TQvPageControlContainer TQvPageControlContainer", "TqvControl",
                                  "True Second"}));
  // The reused button was reported once.
  EXPECT_EQ(Reported.count(QStringLiteral("TqvButton")), 1);

  // A click on "+" steps the box the script set up, clamped to its maximum.
  Form->Show();
  // The script's own variable ended with its run, so the box is fetched from the form by the name
  // the script gave it.
  auto* box = dynamic_cast<TQvNumberBox*>(Form->FindComponent(QStringLiteral("Num1")));
  ASSERT_NE(box, nullptr);
  // The script left the value at 9 with a step of 5 and a maximum of 10. The step would give 14,
  // and the clamp brings it to 10.
  native_test::Click(box->PlusButton());
  // A second script reads the value, which shows that the click changed the same object scripts
  // see.
  EXPECT_EQ(Run("QuorvelLog(FloatToStr(TQvNumberBox(F.qvFindComponent('Num1')).Value));").Log, QStringList({"10"}));
}

// Typed keys reach a script's integer edit through its filter.
TEST_F(WrappedScripts, IntegerEditTakesOnlyDigitsFromTheKeyboard) {
  // The control made here stays on the form after the script ends, ready for the keys sent below.
  ASSERT_TRUE(Run("TqvEdit(F.AddNewEdit(F, 'E1', 'p')).QvTypeOfField := 4;").Error.isEmpty());
  Form->Show();
  auto* edit = dynamic_cast<TqvEdit*>(Form->FindComponent(QStringLiteral("E1")));
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  // The keys go to the inner Qt line edit, the way a user's typing arrives, and not through the
  // Text property. Setting Text is no substitute: the previous test stores '12a' that way, whereas
  // here the letter is dropped and "12" remains.
  native_test::Key(edit->LineEdit(), Qt::Key_1, QStringLiteral("1"));
  native_test::Key(edit->LineEdit(), Qt::Key_2, QStringLiteral("2"));
  native_test::Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  // Reads the result through a script, so the test covers both the filter and the value as scripts
  // get it: "12", which is not null.
  EXPECT_EQ(Run("E := TqvEdit(F.qvFindComponent('E1'));\nQuorvelLog(E.Text + ' ' + Yes(E.IsNull));", "var E: TqvEdit;\n").Log,
            QStringList({"12 False"}));
}

// A list view the script made, loaded from a table and clicked by the user: the script reads
// the selected item's data by field name.
TEST_F(WrappedScripts, ListViewSelectedItemDataAfterAClick) {
  ASSERT_TRUE(Run("TqvListView(F.AddNewListView(F, 'L1')).Align := 21;").Error.isEmpty());
  Form->Show();
  auto* list = dynamic_cast<TqvListView*>(Form->FindComponent(QStringLiteral("L1")));
  ASSERT_NE(list, nullptr);
  TFDMemTable table;
  // The columns have to be defined before CreateDataSet, which builds the table from them. Their
  // order is also the order of the strings in each row below.
  for (const char* f : {"MAIN_TEXT", "SUB_TEXT", "RECORD_GUID"}) table.FieldDefs()->Add(QLatin1String(f), ftString, 40);
  table.CreateDataSet();
  // Two rows with different values in every column, so that reading the wrong row or column cannot
  // give the expected text.
  for (const QStringList& r : QList<QStringList>{{"One", "s1", "{G1}"}, {"Two", "s2", "{G2}"}}) {
    table.Append();
    // Fields are filled by position: for the second row, field 0 gets "Two", field 1 "s2" and
    // field 2 "{G2}". Post then stores the row before the next Append.
    for (int i = 0; i < r.size(); ++i) table.Fields(i)->SetAsString(r[i]);
    table.Post();
  }
  list->qvLoadListViewDataFromDataset(&table);
  // A search box takes up space above the items, so its height shifts the click down. Without one
  // the items start at 0.
  const float top = list->SearchBox() ? list->SearchBox()->Height() : 0;
  // One and a half item heights below the top is the middle of the second item. With an item
  // height of 115 and no search box that is 172.5, between 115 and 230.
  native_test::Click(list, QPointF(list->Width() / 2, top + list->ItemHeight() * 1.5));
  // The selection lives in the list, so a new scripter can read it. The values come from the
  // second row, and a field name the table does not have gives an empty string.
  EXPECT_EQ(Run("L := TqvListView(F.qvFindComponent('L1'));\n"
                "QuorvelLog(L.qvSelectedItemData('RECORD_GUID') + ' ' + L.qvSelectedItemData('MAIN_TEXT') + ' [' + L.qvSelectedItemData('NONE') + ']');",
                "var L: TqvListView;\n")
                .Log,
            QStringList({"{G2} Two []"}));
}

} // namespace
