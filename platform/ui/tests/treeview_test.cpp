// Tree views: the item tree, rows shown, selection and its event, expanders, check boxes,
// keys, the wheel, painting at known points, items going away, and form text.
#include "platform/objtext/objreader.h"
#include "platform/ui/treeview.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Counter {
  int n = 0;
  TObject* LastSender = nullptr;
  static void Hit(void* d, TObject* sender) {
    auto* c = static_cast<Counter*>(d);
    ++c->n;
    c->LastSender = sender;
  }
  TNotifyEvent Event() { return TNotifyEvent::Make(this, &Counter::Hit); }
};

// Fruits (Apple, Pear) and Vegetables (Leek); 200 x 100 with rows of 24.
struct Tree {
  TComponent Root;
  TTreeView* View = new TTreeView(&Root);
  TTreeViewItem *Fruits, *Apple, *Pear, *Veg, *Leek;
  Tree() {
    View->SetBounds(0, 0, 200, 100);
    Fruits = View->AddItem(QStringLiteral("Fruits"));
    Apple = Fruits->AddItem(QStringLiteral("Apple"));
    Pear = Fruits->AddItem(QStringLiteral("Pear"));
    Veg = View->AddItem(QStringLiteral("Vegetables"));
    Leek = Veg->AddItem(QStringLiteral("Leek"));
  }
  void Key(quint16 k) {
    QChar c;
    View->KeyDown(k, c, TShiftState());
  }
  void Press(float x, float y) { View->MouseDown(TMouseButton::mbLeft, TShiftState(), x, y); }
};

QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  c.Paint(p);
  p.end();
  return img;
}

}  // namespace

TEST(TreeView, ItemsLevelsAndLookups) {
  Tree t;
  EXPECT_EQ(t.View->Count(), 2);
  EXPECT_EQ(t.View->GlobalCount(), 5);
  EXPECT_EQ(t.View->Items(1), t.Veg);
  EXPECT_THROW(t.View->Items(2), EListError);
  EXPECT_EQ(t.Fruits->Count(), 2);
  EXPECT_EQ(t.Fruits->Items(1), t.Pear);
  EXPECT_EQ(t.Pear->Level(), 1);
  EXPECT_EQ(t.Pear->ParentItem(), t.Fruits);
  EXPECT_EQ(t.Pear->TreeView(), t.View);
  EXPECT_EQ(t.View->ItemByGlobalIndex(3), t.Veg);  // depth first
  EXPECT_EQ(t.View->ItemByGlobalIndex(5), nullptr);
  EXPECT_EQ(t.View->ItemByText(QStringLiteral("Leek")), t.Leek);
  EXPECT_EQ(t.View->ItemByText(QStringLiteral("leek")), nullptr);
  EXPECT_EQ(t.Apple->Owner(), &t.Root);  // owned like the tree, so form text keeps them
}

TEST(TreeView, RowsFollowExpansion) {
  Tree t;
  EXPECT_EQ(t.View->VisibleItems(), (QList<TTreeViewItem*>{t.Fruits, t.Veg}));
  t.Fruits->SetIsExpanded(true);
  EXPECT_EQ(t.View->VisibleItems(), (QList<TTreeViewItem*>{t.Fruits, t.Apple, t.Pear, t.Veg}));
  EXPECT_EQ(t.View->ItemAt(QPointF(100, 24 * 2 + 5)), t.Pear);
  EXPECT_EQ(t.View->ItemAt(QPointF(100, 80)), t.Veg);
  EXPECT_EQ(t.View->ItemAt(QPointF(100, 99)), nullptr);  // below the last row
  t.View->CollapseAll();
  EXPECT_EQ(t.View->ItemAt(QPointF(100, 24 * 2 + 5)), nullptr);
  t.View->ExpandAll();
  EXPECT_EQ(t.View->VisibleItems().size(), 5);
  // A click on an expander toggles it; elsewhere it selects.
  Counter changes;
  t.View->OnChange = changes.Event();
  t.View->CollapseAll();
  t.Press(8, 12);  // Fruits' expander
  EXPECT_TRUE(t.Fruits->IsExpanded());
  EXPECT_EQ(t.View->Selected(), nullptr);
  EXPECT_EQ(changes.n, 0);
  t.Press(60, 24 + 12);  // Apple's row
  EXPECT_EQ(t.View->Selected(), t.Apple);
  EXPECT_TRUE(t.Apple->IsSelected());
  EXPECT_EQ(changes.n, 1);
  t.Press(60, 24 + 12);  // the same again: no change
  EXPECT_EQ(changes.n, 1);
  t.Press(8, 24 + 12);  // Apple has no children: the expander area selects too
  EXPECT_EQ(changes.n, 1);
}

TEST(TreeView, SelectionIgnoresStrangersAndDropsItemsThatLeave) {
  Tree t;
  Counter changes;
  t.View->OnChange = changes.Event();
  TTreeViewItem stranger;
  t.View->SetSelected(&stranger);
  EXPECT_EQ(t.View->Selected(), nullptr);
  t.Leek->SetIsSelected(true);
  EXPECT_EQ(t.View->Selected(), t.Leek);
  EXPECT_EQ(changes.n, 1);
  // The selected item's parent moves out of the tree: the selection goes.
  t.Veg->SetParent(nullptr);
  EXPECT_EQ(t.View->Selected(), nullptr);
  EXPECT_EQ(changes.n, 2);
  t.Veg->SetParent(t.View);
  // The selected item is freed.
  t.Pear->SetIsSelected(true);
  TObject::Free(t.Pear);
  EXPECT_EQ(t.View->Selected(), nullptr);
  EXPECT_EQ(t.Fruits->Count(), 1);
  EXPECT_EQ(changes.n, 4);
  t.View->Clear();
  EXPECT_EQ(t.View->GlobalCount(), 0);
  EXPECT_EQ(t.Root.ComponentCount(), 1);  // only the tree is left
}

TEST(TreeView, KeysWalkTheRows) {
  Tree t;
  t.Key(VirtualKeys::vkDown);
  EXPECT_EQ(t.View->Selected(), t.Fruits);
  t.Key(VirtualKeys::vkRight);  // opens
  EXPECT_TRUE(t.Fruits->IsExpanded());
  EXPECT_EQ(t.View->Selected(), t.Fruits);
  t.Key(VirtualKeys::vkRight);  // to the first child
  EXPECT_EQ(t.View->Selected(), t.Apple);
  t.Key(VirtualKeys::vkDown);
  t.Key(VirtualKeys::vkDown);
  EXPECT_EQ(t.View->Selected(), t.Veg);
  t.Key(VirtualKeys::vkUp);
  EXPECT_EQ(t.View->Selected(), t.Pear);
  t.Key(VirtualKeys::vkLeft);  // to the parent
  EXPECT_EQ(t.View->Selected(), t.Fruits);
  t.Key(VirtualKeys::vkLeft);  // closes
  EXPECT_FALSE(t.Fruits->IsExpanded());
  t.Key(VirtualKeys::vkEnd);
  EXPECT_EQ(t.View->Selected(), t.Veg);
  quint16 other = 'A';
  QChar c;
  t.View->KeyDown(other, c, TShiftState());
  EXPECT_EQ(other, 'A');
}

TEST(TreeView, CheckBoxesReportTheItem) {
  Tree t;
  Counter checks;
  t.View->OnChangeCheck = checks.Event();
  t.View->SetShowCheckboxes(true);
  t.Press(16 + 7, 12);  // Fruits' box
  EXPECT_TRUE(t.Fruits->IsChecked());
  EXPECT_EQ(checks.n, 1);
  EXPECT_EQ(checks.LastSender, t.Fruits);
  EXPECT_EQ(t.View->Selected(), nullptr);
  t.Fruits->SetIsSelected(true);
  t.Key(VirtualKeys::vkSpace);
  EXPECT_FALSE(t.Fruits->IsChecked());
  EXPECT_EQ(checks.n, 2);
}

TEST(TreeView, WheelScrollsWithinTheRows) {
  TTreeView view;
  view.SetBounds(0, 0, 100, 100);
  for (int i = 0; i < 50; ++i) view.AddItem(QString::number(i));
  EXPECT_TRUE(view.MouseWheel(TShiftState(), -120));
  EXPECT_FLOAT_EQ(view.ViewportY(), 72);
  EXPECT_EQ(view.ItemAt(QPointF(10, 1))->Text(), QStringLiteral("3"));
  view.MouseWheel(TShiftState(), -120 * 100);
  EXPECT_FLOAT_EQ(view.ViewportY(), 50 * 24 - 100);
  EXPECT_FALSE(view.MouseWheel(TShiftState(), -120));
  // Selecting a row out of view scrolls to it.
  view.SetSelected(view.Items(0));
  EXPECT_FLOAT_EQ(view.ViewportY(), 0);
}

TEST(TreeView, PaintsSelectionExpanderAndText) {
  Tree t;
  t.Fruits->SetIsExpanded(true);
  t.Apple->SetIsSelected(true);
  const QImage img = Painted(*t.View);
  EXPECT_EQ(TAlphaColor(img.pixel(190, 24 + 12)), 0xFFDCE6FFu);  // Apple's row, selected
  EXPECT_EQ(TAlphaColor(img.pixel(190, 12)), 0xFFFFFFFFu);
  // The open expander of Fruits: a dark triangle around (8, 12).
  int expander = 0;
  for (int x = 2; x < 14; ++x)
    for (int y = 6; y < 18; ++y)
      if (qRed(img.pixel(x, y)) < 200) ++expander;
  EXPECT_GT(expander, 5);
  // Apple's text starts one level in: nothing dark left of it on its row.
  int textLeft = 0, textRight = 0;
  for (int y = 24; y < 48; ++y) {
    for (int x = 2; x < 30; ++x) textLeft += qRed(img.pixel(x, y)) < 100;
    for (int x = 34; x < 90; ++x) textRight += qRed(img.pixel(x, y)) < 100;
  }
  EXPECT_EQ(textLeft, 0);
  EXPECT_GT(textRight, 10);
}

TEST(TreeView, FormTextNestsItems) {
  const QString text = QStringLiteral(
      "object Tree1: TTreeView\n"
      "  ShowCheckboxes = True\n"
      "  object Item1: TTreeViewItem\n"
      "    Text = 'Fruits'\n"
      "    IsExpanded = True\n"
      "    object Item2: TTreeViewItem\n"
      "      Text = 'Apple'\n"
      "      IsChecked = True\n"
      "    end\n"
      "  end\n"
      "end\n");
  TComponent root;
  TObjTextReader reader;
  reader.OnSetParent = [](TComponent* child, TComponent* parent) {
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
  };
  auto* tree = dynamic_cast<TTreeView*>(reader.ReadComponent(text, &root));
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->ShowCheckboxes());
  ASSERT_EQ(tree->GlobalCount(), 2);
  EXPECT_EQ(tree->Items(0)->Text(), QStringLiteral("Fruits"));
  EXPECT_TRUE(tree->Items(0)->IsExpanded());
  EXPECT_EQ(tree->Items(0)->Items(0)->Text(), QStringLiteral("Apple"));
  EXPECT_TRUE(tree->Items(0)->Items(0)->IsChecked());
  EXPECT_EQ(tree->VisibleItems().size(), 2);
  TObject::Free(tree);
}
