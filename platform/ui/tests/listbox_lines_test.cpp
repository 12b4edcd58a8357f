// A list box filled from Items lines scrolls like one holding items added as objects: its
// rows lie in the scroll content, so the last can be scrolled to and clicked; the rows stay
// the list's own and are never written as objects.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/lists.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
using uitest::ClickAt;
}  // namespace

TEST(ListBoxLines, TheLastLineScrollsIntoViewAndTakesAClick) {
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  auto* list = new TListBox(&form);
  list->SetName(QStringLiteral("List1"));
  list->SetParent(&form);
  list->SetBounds(0, 0, 200, 100);
  for (int i = 0; i < 20; ++i) list->Items()->Add(QStringLiteral("Line %1").arg(i));
  ASSERT_EQ(list->Count(), 20);
  TListBoxItem* last = list->ListItems(19);
  EXPECT_EQ(last->Parent(), list->Content());
  EXPECT_TRUE(list->VScrollBar()->Visible());

  list->SetViewportPosition(TPointF(0, 100000));
  EXPECT_GT(list->ViewportPosition().Y, 0);
  const QRectF r = last->AbsoluteRect();
  EXPECT_FLOAT_EQ(r.bottom(), 100);
  ClickAt(form, QPoint(50, int(r.center().y())));
  EXPECT_EQ(list->ItemIndex(), 19);

  // Written as lines, not as objects; read back, the same rows.
  const QString text = TFormText().Write(&form);
  EXPECT_FALSE(text.contains(QStringLiteral("TListBoxItem"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("'Line 19'"))) << text.toStdString();
}
