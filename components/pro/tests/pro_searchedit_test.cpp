// The Pro search edit filtering a bound Pro list view as the user types.
#include "components/pro/pro_searchedit.h"

#include "components/pro/pro_choice.h"
#include "components/pro/pro_listview.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(ProSearchEdit, FiltersTheBoundListOnEveryKeystroke) {
  TForm form;
  form.SetBounds(0, 0, 700, 600);
  auto* list = new TQvProListView(&form);
  list->SetName("List1");
  list->SetParent(&form);
  list->SetBounds(0, 50, 624, 500);
  list->AddItem("Ada Lovelace", "Analyst", "", 0xFF4C6FFF);
  list->AddItem("Alan Turing", "Logician", "", 0xFF4C6FFF);
  auto* search = new TQvProSearchEdit(&form);
  search->SetName("Search1");
  search->SetAnimationsEnabled(false);
  search->SetParent(&form);
  search->SetBounds(0, 0, 300, 36);
  EXPECT_EQ(search->TextPrompt(), QStringLiteral("Ara..."));
  form.Show();
  // The list already holds both cards when it is bound, so the filter has to work on existing
  // cards.
  search->SetTargetListView(list);
  QLineEdit* le = search->Edit()->LineEdit();
  auto type = [le](QChar c) {
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(le, &e);
  };
  // Both names contain an "a". "ad" is found only in "Ada", and only when case is ignored, so the
  // second card goes; "adz" matches neither card and brings up the empty state.
  type(u'a');
  EXPECT_TRUE(list->Cards()[0]->Visible());
  EXPECT_TRUE(list->Cards()[1]->Visible());
  type(u'd');
  EXPECT_TRUE(list->Cards()[0]->Visible());
  EXPECT_FALSE(list->Cards()[1]->Visible());
  type(u'z');
  EXPECT_EQ(list->EmptyState()->Text(), QString::fromUtf8("Eşleşen kayıt bulunamadı"));
  EXPECT_TRUE(list->EmptyState()->Visible());
  // Setting the text from code filters as typing does: an empty text shows every card again.
  search->SetText("");
  EXPECT_TRUE(list->Cards()[1]->Visible());
  // Error and idle looks of the icon and border.
  search->SetHasError(true);
  // The icon and the border take the same error colour, and clearing the error must give the icon
  // its idle colour back.
  EXPECT_EQ(search->SearchIcon()->Fill()->Color(), kQvProErrorColor);
  EXPECT_EQ(search->Stroke()->Color(), kQvProErrorColor);
  search->SetHasError(false);
  EXPECT_EQ(search->SearchIcon()->Fill()->Color(), kQvProSearchIdleIcon);
  // The list reference is weak.
  delete list;
  // Changing the text after the list is deleted runs the filter path with no target; the reference
  // must read as null instead of pointing at the freed list.
  search->SetText("x");
  EXPECT_EQ(search->TargetListView(), nullptr);
}
