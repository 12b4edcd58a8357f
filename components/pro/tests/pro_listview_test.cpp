// The Pro list view: card layout in every mode, filtering, the empty state and the clicked
// record.
#include "components/pro/pro_listview.h"

#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Puts a 624 x 500 list view on a form and checks it from outside: where cards sit, which ones
// show, what colours are painted and which record a click picks. The tests add items, change
// settings or filter, then read the cards back through Cards() in the order they were added. Card
// positions start inside the 12 px padding, so the test that reads pixels adds 12 to them.
struct ListForm {
  TForm form;
  TQvProListView* list = nullptr;
  ListForm() {
    form.SetBounds(0, 0, 700, 600);
    list = new TQvProListView(&form);
    list->SetName("List1");
    // With animations off, the tests can read positions right after a change.
    list->SetAnimationsEnabled(false);
    list->SetParent(&form);
    // Less 12 px of padding on each side, 624 leaves the 600 px that the layout numbers below rest
    // on.
    list->SetBounds(0, 0, 624, 500);
  }
  QImage Grab() { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

}  // namespace

TEST(ProListColours, LightenColorAndInitials) {
  EXPECT_EQ(LightenColor(0xFF000000, 255), 0xFFFFFFFFu);
  // An amount of 0 keeps red, green and blue but makes the colour opaque: alpha 0x80 becomes 0xFF.
  EXPECT_EQ(LightenColor(0x804C6FFF, 0), 0xFF4C6FFFu);
  EXPECT_EQ(LightenColor(0xFF4C6FFF, 232), 0xFFEEF2FFu);  // 76 + 179 * 232 div 255 = 238
  EXPECT_EQ(QvInitials("  ada lovelace "), QStringLiteral("AL"));
  EXPECT_EQ(QvInitials("Ada"), QStringLiteral("A"));
  EXPECT_EQ(QvInitials("x "), QStringLiteral("X"));
  EXPECT_EQ(QvInitials(""), QString());
}

TEST(ProListView, IconModeCentresThreeColumns) {
  ListForm f;
  TQvProListViewSettings* s = f.list->ListSettings();
  s->BeginUpdate();
  s->SetViewType(lvIcon);
  s->SetColCount(3);
  s->SetItemWidth(180);
  s->SetItemSpace(12);
  s->EndUpdate();
  for (int i = 0; i < 4; ++i) f.list->AddItem(QStringLiteral("Card %1").arg(i), "detail", "", 0xFF4C6FFF);
  const auto& cards = f.list->Cards();
  // Three cards and two gaps take 3 * 180 + 2 * 12 = 564 of 600 px; half of the 36 left over is
  // the margin of 18, and columns step by 192.
  EXPECT_FLOAT_EQ(cards[0]->Position()->X(), 18);
  EXPECT_FLOAT_EQ(cards[1]->Position()->X(), 210);
  EXPECT_FLOAT_EQ(cards[2]->Position()->X(), 402);
  EXPECT_FLOAT_EQ(cards[3]->Position()->X(), 18);
  EXPECT_FLOAT_EQ(cards[3]->Position()->Y(), 132 + 12);
  EXPECT_FLOAT_EQ(cards[0]->Width(), 180);
  EXPECT_FALSE(cards[0]->Badge->Visible());  // an empty badge text hides the badge
  // Four cards make two rows of 132 + 12 px; the gap after the last row is dropped and 12 px are
  // added.
  EXPECT_FLOAT_EQ(f.list->ItemsHost()->Height(), 2 * 144 - 12 + 12);
  s->SetColCount(0);  // one column
  EXPECT_FLOAT_EQ(cards[1]->Position()->Y(), 144);
}

TEST(ProListView, ListAndHorizontalModes) {
  ListForm f;
  f.list->AddItem("Ada Lovelace", "Analyst", "VIP", 0xFF4C6FFF);
  f.list->AddItem("Alan Turing", "Logician", "", 0xFF10B981);
  const auto& cards = f.list->Cards();
  EXPECT_FLOAT_EQ(cards[0]->Width(), 600);
  EXPECT_FLOAT_EQ(cards[0]->Height(), 72);
  EXPECT_FLOAT_EQ(cards[1]->Position()->Y(), 84);
  EXPECT_TRUE(cards[0]->Accent->Visible());
  EXPECT_EQ(cards[0]->AvatarText->Text(), QStringLiteral("AL"));
  // The badge ends 16 px before the card's right edge (510 + 74 = 584) and is centred in the
  // height of 72.
  EXPECT_EQ(cards[0]->Badge->BoundsRect(), QRectF(600 - 90, 24, 74, 24));
  f.list->ListSettings()->SetItemWidth(100);
  f.list->SetListType("HORIZONTAL");
  EXPECT_EQ(f.list->ListType(), QStringLiteral("horizontal"));
  // The item width of 100 is raised to 140, so the next card starts at 140 + 12 = 152.
  EXPECT_FLOAT_EQ(cards[0]->Width(), 140);
  EXPECT_FLOAT_EQ(cards[1]->Position()->X(), 152);
  EXPECT_FLOAT_EQ(cards[1]->Position()->Y(), 0);
}

TEST(ProListView, FilterAndEmptyState) {
  ListForm f;
  EXPECT_TRUE(f.list->EmptyState()->Visible());
  EXPECT_TRUE(f.list->EmptyState()->Text().isEmpty());  // a new list shows no message
  f.list->AddItem("Ada Lovelace", "Analyst", "VIP", 0xFF4C6FFF);
  f.list->AddItem("Alan Turing", "Logician", "", 0xFF10B981);
  EXPECT_FALSE(f.list->EmptyState()->Visible());
  // Blanks around the filter text and its case make no difference to the match.
  f.list->Filter("  ADA ");
  EXPECT_TRUE(f.list->Cards()[0]->Visible());
  EXPECT_FALSE(f.list->Cards()[1]->Visible());
  EXPECT_FLOAT_EQ(f.list->Cards()[0]->Position()->Y(), 0);
  f.list->Filter("nobody");
  EXPECT_TRUE(f.list->EmptyState()->Visible());
  EXPECT_EQ(f.list->EmptyState()->Text(), QString::fromUtf8("Eşleşen kayıt bulunamadı"));
  f.list->Filter("");
  EXPECT_TRUE(f.list->Cards()[1]->Visible());
  EXPECT_FALSE(f.list->EmptyState()->Visible());
}

TEST(ProListView, CardsAreDrawnWithAccentAndBadgeColours) {
  ListForm f;
  f.form.Show();
  f.list->AddItem("Ada Lovelace", "Analyst", "VIP", 0xFF4C6FFF);
  QApplication::processEvents();
  const QImage img = f.Grab();
  // Card 0 sits at the scroll box padding (12, 12): accent bar at x 12..15 from y 12.
  EXPECT_EQ(img.pixel(12 + 13, 12 + 36), 0xFF4C6FFFu);
  const QRectF badge = f.list->Cards()[0]->Badge->BoundsRect();
  // With the badge at (510, 24) the pixel read is (528, 39); its fill is the accent lightened by
  // 232.
  EXPECT_EQ(img.pixel(int(12 + badge.x() + 6), int(12 + badge.y() + 3)), LightenColor(0xFF4C6FFF, 232));
}

TEST(ProListView, SelectedItemIsTheClickedCardsOwnRecord) {
  ListForm f;
  EXPECT_EQ(f.list->qvSelectedItem(), nullptr);
  TQvProItems a, b;
  a.QvCaption = "Ada";
  a.RecordGUID = "g-1";
  b.QvCaption = "Alan";
  f.list->AddItem("Plain", "", "", 0xFF000000);  // no record
  f.list->qvAddItem(&a);
  f.list->qvAddItem(&b);
  // A null record adds no card, so four calls leave three cards.
  f.list->qvAddItem(nullptr);
  ASSERT_EQ(f.list->Cards().size(), 3);
  EXPECT_EQ(f.list->Cards()[1]->AccentColor, f.list->ListSettings()->BorderColor());
  // No click yet: the first record is the default choice.
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("Ada"));
  EXPECT_EQ(f.list->qvSelectedItemData(10), QStringLiteral("g-1"));
  EXPECT_TRUE(f.list->qvSelectedItemData(8).isEmpty());
  int clicks = 0;
  f.list->OnItemClick = TNotifyEvent::Make(&clicks, [](void* d, TObject* s) {
    // Counts only when the sender is the list itself, not the card that was clicked.
    if (dynamic_cast<TQvProListView*>(s)) ++*static_cast<int*>(d);
  });
  f.list->Cards()[2]->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(f.list->SelectedItemIndex(), 2);
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("Alan"));
  f.list->Cards()[0]->Click();
  // The fallback to the first record holds only until a click.
  EXPECT_EQ(f.list->qvSelectedItem(), nullptr);  // an AddItem card has no record
  f.list->ClearList();
  EXPECT_TRUE(f.list->Cards().isEmpty());
  EXPECT_EQ(f.list->qvSelectedItem(), nullptr);
}
