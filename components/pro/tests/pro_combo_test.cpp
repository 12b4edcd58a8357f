// The Pro combo box: popup geometry, rows rebuilt at each opening, and the queued row click.
#include "components/pro/pro_combo.h"

#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using uitest::ClickAt;

struct ComboForm {
  TForm form;
  TQVProComboBox* combo = nullptr;
  int changes = 0;
  explicit ComboForm(int items) {
    form.SetBounds(0, 0, 400, 500);
    combo = new TQVProComboBox(&form);
    combo->SetName("Combo1");
    combo->SetAnimationsEnabled(false);
    combo->SetParent(&form);
    combo->SetBounds(20, 20, 200, 36);
    for (int i = 0; i < items; ++i) combo->AddItem(QStringLiteral("Item %1").arg(i), QStringLiteral("v%1").arg(i));
    combo->OnChange = TNotifyEvent::Make(this, [](void* d, TObject* s) {
      if (dynamic_cast<TQVProComboBox*>(s)) ++static_cast<ComboForm*>(d)->changes;
    });
    form.Show();
  }
};

}  // namespace

TEST(ProComboBox, TenItemsGiveAnEightRowPopupAndARowClickIsAppliedAfterwards) {
  ComboForm f(10);
  ClickAt(f.form, {100, 38});
  ASSERT_TRUE(f.combo->Popup()->IsOpen());
  EXPECT_FLOAT_EQ(f.combo->Popup()->Height(), 292);
  EXPECT_FLOAT_EQ(f.combo->Popup()->Width(), 200);
  EXPECT_FLOAT_EQ(f.combo->Popup()->Position()->Y(), 36);  // just below the combo box
  EXPECT_EQ(f.combo->ListPanel()->ChildrenCount(), 10);
  // The third row, in form coordinates: below the combo box, 36 px a row.
  ClickAt(f.form, {100, 20 + 36 + 2 * 36 + 18});
  EXPECT_EQ(f.combo->ItemIndex(), -1);  // not yet: the click is still returning
  QApplication::processEvents();
  EXPECT_EQ(f.combo->ItemIndex(), 2);
  EXPECT_EQ(f.changes, 1);
  EXPECT_FALSE(f.combo->Popup()->IsOpen());
  EXPECT_EQ(f.combo->Text(), QStringLiteral("Item 2"));
  EXPECT_EQ(f.combo->ValueText()->Text(), QStringLiteral("Item 2"));
  // Opening again rebuilds the rows and marks the chosen one.
  ClickAt(f.form, {100, 38});
  ASSERT_TRUE(f.combo->Popup()->IsOpen());
  auto* chosen = dynamic_cast<TRectangle*>(f.combo->ListPanel()->Children(2));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->Fill()->Color(), 0xFFEFF3FFu);
}

TEST(ProComboBox, FewItemsAndLookups) {
  ComboForm f(3);
  f.combo->Click();
  EXPECT_FLOAT_EQ(f.combo->Popup()->Height(), 3 * 36 + 4);
  f.combo->Click();  // an open popup closes
  EXPECT_FALSE(f.combo->Popup()->IsOpen());
  EXPECT_EQ(f.combo->ValueByIndex(1), QStringLiteral("v1"));
  EXPECT_EQ(f.combo->ItemByIndex(3), QString());
  EXPECT_EQ(f.combo->ValueByIndex(-1), QString());
  f.combo->SetItemIndex(7);  // no range check
  EXPECT_EQ(f.combo->ItemIndex(), 7);
  EXPECT_TRUE(f.combo->Text().isEmpty());
  ComboForm empty(0);
  empty.combo->Click();
  EXPECT_FALSE(empty.combo->Popup()->IsOpen());
}

TEST(ProComboBox, AQueuedRowClickDoesNothingOnceTheComboIsGone) {
  auto* f = new ComboForm(4);
  f->combo->Click();
  ClickAt(f->form, {100, 20 + 36 + 18});
  delete f;
  QApplication::processEvents();  // the queued work finds no combo box
  SUCCEED();
}
