/*
 * Copies a table row into the controls of a form and back, pairing fields and controls by name.
 * The fixture makes an in-memory table and one control per field, covering text, numbers, switches
 * over boolean and string fields, and dates that may or must not be empty. The main test takes one
 * row through post, show, edit and write back, so each block starts from the state the one before
 * it left.
 */
#include "services/legacy/field_panel.h"

#include "components/pro/pro_edit.h"
#include "platform/data/memtable.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {

// A control owned and parented by `parent`.
template <class T>
T* Add(TFmxObject* parent, const char* name) {
  // The parent is also the owner, so the control is freed with it and the fixture keeps plain
  // pointers.
  auto* c = new T(parent);
  c->SetName(QLatin1String(name));
  c->SetParent(parent);
  return c;
}

class FieldPanel : public ::testing::Test {
protected:
  void SetUp() override {
    // Some field names differ from their control's name in letter case ("NAME" and "name", "qty"
    // and "Qty"), so the pairing must ignore case.
    FTable.FieldDefs()->Add("NAME", ftWideString, 20);
    FTable.FieldDefs()->Add("qty", ftInteger);
    FTable.FieldDefs()->Add("active", ftBoolean);
    FTable.FieldDefs()->Add("flag", ftWideString, 5);
    FTable.FieldDefs()->Add("due", ftDateTime);
    // The last argument marks the field as required, unlike "due", which may be null.
    FTable.FieldDefs()->Add("need", ftDateTime, 0, true);
    FTable.FieldDefs()->Add("price", ftFloat);
    FTable.CreateDataSet();
    FForm = std::make_unique<TForm>(nullptr);
    FLabel = Add<TLabel>(FForm.get(), "NAME");     // not an editor: never written, searched through
    FName = Add<TEdit>(FLabel, "name");
    FQty = Add<TEdit>(FForm.get(), "Qty");
    FActive = Add<TSwitch>(FForm.get(), "active");
    FFlag = Add<TSwitch>(FForm.get(), "flag");
    FDue = Add<TDateEdit>(FForm.get(), "due");
    FNeed = Add<TDateEdit>(FForm.get(), "need");
    FPrice = Add<TNumberBox>(FForm.get(), "price");
    // Without the float type the box would hold whole numbers and 2.5 could not make the round
    // trip.
    FPrice->SetValueType(TNumValueType::Float);
  }
  // The format settings are global; this runs even after a failed check, so the decimal comma does
  // not reach other tests.
  void TearDown() override { ResetFormatSettings(); }

  TFDMemTable FTable;
  std::unique_ptr<TForm> FForm;
  TLabel* FLabel = nullptr;
  TEdit* FName = nullptr;
  TEdit* FQty = nullptr;
  TSwitch* FActive = nullptr;
  TSwitch* FFlag = nullptr;
  TDateEdit* FDue = nullptr;
  TDateEdit* FNeed = nullptr;
  TNumberBox* FPrice = nullptr;
};

// Gives the text of the exception f throws, or a null string when it throws nothing. Other
// exception types pass through and fail the test.
QString Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

TEST_F(FieldPanel, RowToEditorsAndBack) {
  // The table is open here but has no row yet, and being open is not enough.
  EXPECT_EQ(Message([&] { QvFieldsToPanel(&FTable, FForm.get()); }), "FieldsToPanel needs an open query on a row.");
  FTable.Append();
  FTable.FieldByName("NAME")->SetAsString("Ada");
  FTable.FieldByName("qty")->SetAsInteger(4);
  FTable.FieldByName("active")->SetAsBoolean(true);
  FTable.FieldByName("flag")->SetAsString("0");
  FTable.FieldByName("due")->SetAsDateTime(EncodeDateTime(2026, 12, 27, 10, 0, 0, 0));
  FTable.FieldByName("price")->SetAsFloat(2.5);
  FTable.FieldByName("need")->SetAsDateTime(EncodeDateTime(2026, 12, 28, 0, 0, 0, 0));
  FTable.Post();
  QvFieldsToPanel(&FTable, FForm.get());
  EXPECT_EQ(FName->Text(), "Ada");
  EXPECT_EQ(FLabel->Text(), "");
  EXPECT_EQ(FQty->Text(), "4");
  EXPECT_TRUE(FActive->IsChecked());
  // A switch over a string field reads "0" as off and, further down, writes "1" for on.
  EXPECT_FALSE(FFlag->IsChecked());
  EXPECT_FALSE(FDue->IsEmpty());
  EXPECT_FALSE(FNeed->IsEmpty());
  EXPECT_DOUBLE_EQ(FNeed->Date(), EncodeDateTime(2026, 12, 28, 0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(FPrice->Value(), 2.5);

  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = u',';
  // From here the editors' text is read with a decimal comma: "12,7" is 12.7, which the integer
  // field rounds to 13.
  SetFormatSettings(fs);
  FName->SetText("Bob");
  FQty->SetText("12,7");
  FFlag->SetIsChecked(true);
  FActive->SetIsChecked(false);
  FDue->SetIsEmpty(true);
  QvPanelToFields(&FTable, FForm.get());
  // Writing back puts the row into edit mode but does not post it; that is left to the caller.
  EXPECT_EQ(FTable.State(), dsEdit);
  EXPECT_EQ(FTable.FieldByName("NAME")->AsString(), "Bob");
  EXPECT_EQ(FTable.FieldByName("qty")->AsInteger(), 13);
  EXPECT_FALSE(FTable.FieldByName("active")->AsBoolean());
  EXPECT_EQ(FTable.FieldByName("flag")->AsString(), "1");
  // An empty date editor writes null, not a zero date.
  EXPECT_TRUE(FTable.FieldByName("due")->IsNull());
  EXPECT_DOUBLE_EQ(FTable.FieldByName("price")->AsFloat(), 2.5);
  FTable.Post();
  FQty->SetText("abc");
  QvPanelToFields(&FTable, FForm.get());
  // Text that is no number clears the field instead of throwing or keeping the 13.
  EXPECT_TRUE(FTable.FieldByName("qty")->IsNull());
  FTable.Cancel();
  FTable.Close();
  EXPECT_EQ(Message([&] { QvPanelToFields(&FTable, FForm.get()); }), "PanelToFields needs an open query.");
  QvPanelToFields(nullptr, FForm.get());
  // The table is closed by now, yet nothing is thrown: a missing panel is noticed before the state
  // of the table.
  QvFieldsToPanel(&FTable, nullptr);
}

TEST_F(FieldPanel, FindsEditorsDepthFirstIgnoringCase) {
  // The label has this name as well but is no editor, so the search goes on into its child.
  EXPECT_EQ(QvFindFieldEditor(FForm.get(), "NAME"), FName);
  EXPECT_EQ(QvFindFieldEditor(FForm.get(), "QTY"), FQty);
  EXPECT_EQ(QvFindFieldEditor(FForm.get(), "missing"), nullptr);
}

} // namespace
