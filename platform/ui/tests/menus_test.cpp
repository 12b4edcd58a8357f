// Pop-up menus build a QMenu from their items; a popup closes on a press outside it.
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

// Exercises pop-up menus and popups through the Qt objects behind them. The menu test nests items
// by parent, calls Popup, then triggers the resulting QActions and looks for the effect on the
// items. The popup test sends presses straight to the widgets and reads IsOpen and Visible after
// them.
TEST(Menus, PopupMenuBuildsItsItemsAndClicksReachThem) {
  TPopupMenu menu;
  auto* copy = new TMenuItem(&menu);
  copy->SetText(QStringLiteral("Copy"));
  copy->SetParent(&menu);
  auto* sep = new TMenuItem(&menu);
  sep->SetText(QStringLiteral("-"));
  sep->SetParent(&menu);
  auto* more = new TMenuItem(&menu);
  more->SetText(QStringLiteral("More"));
  more->SetParent(&menu);
  auto* inner = new TMenuItem(&menu);
  inner->SetText(QStringLiteral("Inner"));
  inner->SetAutoCheck(true);
  inner->SetParent(more);
  int clicks = 0;
  copy->OnClick = TNotifyEvent::Make(&clicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  menu.Popup(10, 10);
  const QList<QAction*> actions = menu.Menu()->actions();
  // Inner hangs under More, so the top level holds three actions: Copy, the separator made from
  // "-", and More. The indices below rely on that order.
  ASSERT_EQ(actions.size(), 3);
  EXPECT_TRUE(actions[1]->isSeparator());
  ASSERT_NE(actions[2]->menu(), nullptr);
  actions[0]->trigger();
  EXPECT_EQ(clicks, 1);
  actions[2]->menu()->actions()[0]->trigger();
  EXPECT_TRUE(inner->IsChecked());
  menu.CloseMenu();
}

TEST(Menus, APopupOpensUnderItsTargetAndAPressOutsideClosesIt) {
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  auto* target = new TControl(&form);
  target->SetParent(&form);
  target->SetBounds(20, 30, 50, 20);
  auto* popup = new TPopup(&form);
  popup->SetParent(&form);
  popup->SetPlacementTarget(target);
  popup->SetIsOpen(true);
  EXPECT_TRUE(popup->Visible());
  // The target's left edge is 20 and its bottom is 30 + 20 = 50, which gives the popup's corner.
  EXPECT_EQ(popup->BoundsRect().topLeft(), QPointF(20, 50));
  QMouseEvent inside(QEvent::MouseButtonPress, QPointF(5, 5), popup->Peer()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(popup->Peer(), &inside);
  // Checked before the outside press, so the later close cannot be credited to this one.
  EXPECT_TRUE(popup->IsOpen());
  QMouseEvent outside(QEvent::MouseButtonPress, QPointF(250, 250), form.Peer()->mapToGlobal(QPointF(250, 250)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Peer(), &outside);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(popup->Visible());
}
