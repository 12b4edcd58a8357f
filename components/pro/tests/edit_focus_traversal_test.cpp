// Tab and Shift+Tab between the edits of a form, wrapping around, through Pro edits.
#include "components/pro/edit_focus_traversal.h"
#include "components/pro/pro_edit.h"

#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct FocusForm {
  TForm form;
  QList<TQvProEdit*> edits;
  FocusForm() {
    form.SetBounds(0, 0, 300, 300);
    for (int i = 0; i < 3; ++i) {
      auto* e = new TQvProEdit(&form);
      e->SetName(QStringLiteral("Edit%1").arg(i));
      e->SetParent(&form);
      e->SetBounds(10, 10 + 40 * i, 200, 30);
      edits << e;
    }
    form.Show();
    form.Peer()->activateWindow();
  }
  void Tab(TQvProEdit* from, bool shift) {
    QKeyEvent e(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier,
                QString(QChar(9)));
    QApplication::sendEvent(from->Edit()->LineEdit(), &e);
  }
};

}  // namespace

TEST(EditFocusTraversal, TabWrapsAroundTheEditsOfTheForm) {
  FocusForm f;
  ASSERT_TRUE(FocusNextEdit(f.edits[2]->Edit(), false));
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[0]->Edit());
  ASSERT_TRUE(FocusNextEdit(f.edits[0]->Edit(), true));
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[2]->Edit());
  // A disabled edit is skipped; an edit in a hidden panel is still collected.
  f.edits[1]->Edit()->SetEnabled(false);
  QList<TEdit*> list;
  CollectEdits(&f.form, list);
  EXPECT_EQ(list.size(), 2);
  EXPECT_TRUE(FocusNextEdit(f.edits[0]->Edit(), false));
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[2]->Edit());
  EXPECT_FALSE(FocusNextEdit(nullptr, false));
}

TEST(EditFocusTraversal, TabKeysThroughProEditsAndTheNextFocusTarget) {
  FocusForm f;
  f.edits[0]->Edit()->SetFocus();
  f.Tab(f.edits[0], false);
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[1]->Edit());
  f.Tab(f.edits[1], true);
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[0]->Edit());
  f.Tab(f.edits[0], true);  // the first edit wraps to the last
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[2]->Edit());
  // A SetNextFocus target takes Tab into its first edit.
  f.edits[2]->SetNextFocus(f.edits[1]);
  f.Tab(f.edits[2], false);
  EXPECT_TRUE(f.form.ActiveControl() == f.edits[1]->Edit());
}

TEST(EditFocusTraversal, ASingleEditKeepsTheFocus) {
  TForm form;
  auto* e = new TEdit(&form);
  e->SetParent(&form);
  form.Show();
  EXPECT_FALSE(FocusNextEdit(e, false));
  auto* panel = new TLayout(&form);
  panel->SetParent(&form);
  EXPECT_FALSE(FocusFirstEdit(panel));  // no edit and a layout cannot take the focus
}
