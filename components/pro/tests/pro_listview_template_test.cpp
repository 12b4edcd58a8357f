// The Pro list view's template panel and template cards, the dataset load, and the layout an
// add does on its own (compared with a full layout).
#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_listview.h"
#include "platform/data/field.h"
#include "platform/data/memtable.h"
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using uitest::ClickAt;

// A form with a list view (the scroll box inside it 624 × 224: 600 × 200 to lay out) and a
// template panel 300 × 64 holding a caption label (binding 0), a detail label (binding 2),
// a plain text (not a Pro label: draws nothing) and an image (binding 8).
struct TemplateForm {
  TForm form;
  TQvProListView* list = nullptr;
  TQvProListViewDesignerPanel* panel = nullptr;
  TQvProLabel* caption = nullptr;
  TQvProLabel* detail = nullptr;
  TQvProImage* image = nullptr;
  TemplateForm() {
    form.SetBounds(0, 0, 700, 600);
    list = new TQvProListView(&form);
    list->SetName("List1");
    list->SetAnimationsEnabled(false);
    list->SetParent(&form);
    list->SetBounds(0, 0, 624, 224);
    panel = new TQvProListViewDesignerPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    panel->SetBounds(0, 300, 300, 64);
    panel->Fill()->SetColor(0xFFFFF7ED);
    panel->SetXRadius(9);
    caption = new TQvProLabel(&form);
    caption->SetName("NAME");
    caption->SetBounds(10, 4, 200, 24);
    caption->ProSettings()->SetFontColor(0xFF123456);
    panel->AddPanelObject(caption, 0);
    detail = new TQvProLabel(&form);
    detail->SetName("CITY");
    detail->SetBounds(10, 30, 200, 24);
    panel->AddPanelObject(detail, 2);
    auto* plain = new TText(&form);
    plain->SetName("Plain");
    panel->AddPanelObject(plain, 1);
    image = new TQvProImage(&form);
    image->SetName("Photo");
    image->SetBounds(250, 0, 40, 40);
    image->SetAlign(TAlignLayout::Right);
    panel->AddPanelObject(image, 8);
  }
  void Add(const QString& name, const QString& city, const QString& guid = QString()) {
    TQvProItems item;
    item.QvCaption = name;
    item.QvText1 = city;
    item.RecordGUID = guid;
    list->qvAddItem(&item);
  }
};

}  // namespace

TEST(ProListViewDesignerPanel, AddPanelObjectParentsAndBindsControls) {
  TemplateForm f;
  f.panel->AddPanelObject(nullptr, 3);
  const auto& b = f.panel->Bindings();
  ASSERT_EQ(b.size(), 4);
  EXPECT_EQ(b[0].Control.Get(), f.caption);
  EXPECT_EQ(b[1].ItemBindParam, 2);
  EXPECT_EQ(b[3].Control.Get(), f.image);
  EXPECT_EQ(f.caption->Parent(), f.panel);
  EXPECT_FALSE(f.caption->HitTest());
  // A freed template control leaves its binding empty; cards are still drawn without it.
  delete f.detail;
  EXPECT_EQ(b[1].Control.Get(), nullptr);
  f.list->SetDesignerPanel(f.panel);
  EXPECT_FALSE(f.panel->Visible());
  f.Add("Ada", "London");
  ASSERT_EQ(f.list->TemplateCards().size(), 1);
  EXPECT_EQ(f.list->TemplateCards()[0]->ChildrenCount(), 2);  // the caption and the image
}

TEST(ProListViewDesignerPanel, TemplateCardsCopyThePanelAndShowTheRecord) {
  TemplateForm f;
  f.list->SetDesignerPanel(f.panel);
  f.Add("Ada Lovelace", "London", "g-1");
  f.Add("Alan Turing", "Manchester", "g-2");
  EXPECT_TRUE(f.list->Cards().isEmpty());
  ASSERT_EQ(f.list->TemplateCards().size(), 2);
  TRectangle* card = f.list->TemplateCards()[1];
  EXPECT_EQ(card->Fill()->Color(), 0xFFFFF7EDu);
  EXPECT_FLOAT_EQ(card->XRadius(), 9);
  EXPECT_EQ(card->TagString(), QStringLiteral(" alan turing manchester"));
  ASSERT_EQ(card->ChildrenCount(), 3);
  auto* title = dynamic_cast<TQvProLabel*>(card->Children(0));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Text(), QStringLiteral("Alan Turing"));
  EXPECT_EQ(title->ProSettings()->FontColor(), 0xFF123456u);
  EXPECT_FALSE(title->HitTest());
  EXPECT_EQ(title->BoundsRect(), QRectF(10, 4, 200, 24));
  auto* photo = dynamic_cast<TQvProImage*>(card->Children(2));
  ASSERT_TRUE(photo);
  EXPECT_FLOAT_EQ(photo->Width(), 64);  // a narrow side image takes the panel's height
  // Vertical list mode: one column across the available width, ItemHeight high.
  EXPECT_EQ(card->BoundsRect(), QRectF(0, 64 + 12, 600, 64));
  // Filtering searches the card texts.
  f.list->Filter(" MANCH ");
  EXPECT_FALSE(f.list->TemplateCards()[0]->Visible());
  EXPECT_TRUE(card->Visible());
  EXPECT_FLOAT_EQ(card->Position()->Y(), 0);
  f.list->Filter("nobody");
  EXPECT_TRUE(f.list->EmptyState()->Visible());
  EXPECT_EQ(f.list->EmptyState()->Text(), QString::fromUtf8(kQvProNoMatchText));
  f.list->Filter("");
  // A click on a card (a real mouse event) selects that card's own record.
  int clicks = 0;
  f.list->OnItemClick = TNotifyEvent::Make(&clicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  f.form.Show();
  QApplication::processEvents();
  EXPECT_EQ(f.list->qvSelectedItemData(10), QStringLiteral("g-1"));  // no click: the first record
  ClickAt(f.form, QPoint(12 + 400, 12 + 76 + 50));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(f.list->SelectedItemIndex(), 1);
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("Alan Turing"));
  EXPECT_EQ(f.list->qvSelectedItemData(10), QStringLiteral("g-2"));
  f.list->ClearList();
  EXPECT_TRUE(f.list->TemplateCards().isEmpty());
  EXPECT_EQ(f.list->qvSelectedItem(), nullptr);
  EXPECT_TRUE(f.list->EmptyState()->Text().isEmpty());
}

TEST(ProListViewDesignerPanel, HorizontalTemplateLayoutFillsColumnsFirst) {
  TemplateForm f;
  f.list->SetDesignerPanel(f.panel);
  f.list->SetListType("horizontal");
  for (int i = 0; i < 5; ++i) f.Add(QStringLiteral("N%1").arg(i), "c");
  // Available height 200, ItemHeight 64, ItemSpace 12: two cards per column, 300 wide.
  const auto& cards = f.list->TemplateCards();
  EXPECT_EQ(cards[0]->BoundsRect(), QRectF(0, 0, 300, 64));
  EXPECT_EQ(cards[1]->BoundsRect(), QRectF(0, 76, 300, 64));
  EXPECT_EQ(cards[2]->BoundsRect(), QRectF(312, 0, 300, 64));
  EXPECT_EQ(cards[4]->BoundsRect(), QRectF(624, 0, 300, 64));
  EXPECT_FLOAT_EQ(f.list->ItemsHost()->Width(), 3 * 300 + 2 * 12 + 12);
  EXPECT_FLOAT_EQ(f.list->ItemsHost()->Height(), 2 * 64 + 12 + 12);
}

TEST(ProListViewDesignerPanel, RecordsWithoutBindingsGiveReadyMadeCards) {
  TemplateForm f;
  auto* empty = new TQvProListViewDesignerPanel(&f.form);
  f.list->SetDesignerPanel(empty);
  f.Add("Ada", "London");
  ASSERT_EQ(f.list->Cards().size(), 1);
  EXPECT_EQ(f.list->Cards()[0]->AccentColor, f.list->ListSettings()->BorderColor());
  // A freed template panel is forgotten.
  f.list->SetDesignerPanel(f.panel);
  delete f.panel;
  EXPECT_EQ(f.list->DesignerPanel(), nullptr);
  f.Add("Alan", "Manchester");
  EXPECT_EQ(f.list->Cards().size(), 2);
}

namespace {

struct People {
  TFDMemTable table;
  explicit People(bool withGuid, int rows = 3) {
    table.FieldDefs()->Add(QStringLiteral("CITY"), ftString, 20);
    table.FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
    if (withGuid) table.FieldDefs()->Add(QStringLiteral("RECORD_GUID"), ftString, 40);
    table.Open();
    for (int i = 0; i < rows; ++i) {
      table.Append();
      table.FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("City %1").arg(i));
      table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Name %1").arg(i));
      if (withGuid) table.FieldByName(QStringLiteral("RECORD_GUID"))->SetAsString(QStringLiteral("g-%1").arg(i));
      table.Post();
    }
  }
};

}  // namespace

TEST(ProListViewDataset, LoadsOneRecordPerRowByPosition) {
  TemplateForm f;
  f.Add("old", "old");
  People people(true);
  f.list->qvLoadProListViewDataFromDataset(&people.table);
  ASSERT_EQ(f.list->Cards().size(), 3);  // no template: ready-made cards
  EXPECT_EQ(f.list->Cards()[0]->TitleText->Text(), QStringLiteral("City 0"));
  EXPECT_EQ(f.list->Cards()[2]->DetailText->Text(), QStringLiteral("Name 2"));
  EXPECT_EQ(f.list->Cards()[1]->BadgeText->Text(), QStringLiteral("g-1"));  // the third field
  EXPECT_EQ(f.list->qvSelectedItemData(10), QStringLiteral("g-0"));
  EXPECT_FLOAT_EQ(f.list->Cards()[2]->Position()->Y(), 2 * (72 + 12));
  EXPECT_TRUE(people.table.Eof());
  // Without a RECORD_GUID field the records have none; an inactive dataset only clears.
  People plain(false);
  f.list->qvLoadProListViewDataFromDataset(&plain.table);
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("City 0"));
  EXPECT_TRUE(f.list->qvSelectedItemData(10).isEmpty());
  plain.table.Close();
  f.list->qvLoadProListViewDataFromDataset(&plain.table);
  EXPECT_TRUE(f.list->Cards().isEmpty());
  EXPECT_EQ(f.list->qvSelectedItem(), nullptr);
  f.list->qvLoadProListViewDataFromDataset(nullptr);
  EXPECT_TRUE(f.list->Cards().isEmpty());
}

TEST(ProListViewDataset, BoundControlsNamedLikeAFieldTakeThatField) {
  TemplateForm f;
  f.list->SetDesignerPanel(f.panel);
  People people(true);
  f.list->qvLoadProListViewDataFromDataset(&people.table);
  ASSERT_EQ(f.list->TemplateCards().size(), 3);
  // The label "NAME" is bound to 0 and the label "CITY" to 2: by name, not by position.
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("Name 0"));
  EXPECT_EQ(f.list->qvSelectedItemData(1), QStringLiteral("Name 0"));  // positional, untouched
  EXPECT_EQ(f.list->qvSelectedItemData(2), QStringLiteral("City 0"));
  EXPECT_EQ(f.list->TemplateCards()[2]->TagString(), QStringLiteral(" name 2 city 2"));
  EXPECT_EQ(f.list->TemplateCards()[2]->BoundsRect(), QRectF(0, 2 * 76, 600, 64));
}

namespace {

struct Snapshot {
  QList<QRectF> cards;
  QList<bool> shown;
  QRectF host;
  bool empty = false;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(TQvProListView* list) {
  Snapshot s;
  for (TQvProListCard* c : list->Cards()) {
    s.cards << c->BoundsRect() << c->Badge->BoundsRect() << c->TitleText->BoundsRect();
    s.shown << c->Visible() << c->Accent->Visible();
  }
  for (TRectangle* c : list->TemplateCards()) {
    s.cards << c->BoundsRect();
    s.shown << c->Visible();
  }
  s.host = list->ItemsHost()->BoundsRect();
  s.empty = list->EmptyState()->Visible();
  return s;
}

}  // namespace

// Each add places only its own card; after every step the result equals a full layout.
TEST(ProListViewLayout, AddsGiveWhatAFullLayoutGives) {
  TemplateForm f;
  TQvProListViewSettings* s = f.list->ListSettings();
  auto check = [&](const char* step) {
    const Snapshot incremental = Take(f.list);
    f.list->LayoutCards();
    EXPECT_TRUE(incremental == Take(f.list)) << step;
  };
  for (int i = 0; i < 5; ++i) f.list->AddItem(QStringLiteral("Card %1").arg(i), "d", i % 2 ? "b" : "", 0xFF4C6FFF);
  check("list");
  // An add leaves the cards before it alone.
  f.list->Cards()[0]->SetBounds(1, 1, 10, 10);
  f.list->AddItem("Next", "", "", 0xFF4C6FFF);
  EXPECT_EQ(f.list->Cards()[0]->BoundsRect(), QRectF(1, 1, 10, 10));
  f.list->LayoutCards();
  f.list->Filter("card 1");
  f.list->AddItem("After filter", "", "", 0xFF10B981);
  check("filtered");
  f.list->Filter("");
  s->SetViewType(lvIcon);
  s->SetColCount(3);
  for (int i = 0; i < 4; ++i) f.list->AddItem(QStringLiteral("Icon %1").arg(i), "", "", 0xFF4C6FFF);
  check("icon");
  f.list->SetListType("horizontal");
  for (int i = 0; i < 3; ++i) f.list->AddItem(QStringLiteral("Strip %1").arg(i), "", "x", 0xFF4C6FFF);
  check("horizontal");
  f.list->SetBounds(0, 0, 500, 300);
  f.list->AddItem("Resized", "", "", 0xFF4C6FFF);
  check("resized");
  f.list->ClearList();
  f.list->SetDesignerPanel(f.panel);
  for (int i = 0; i < 5; ++i) f.Add(QStringLiteral("T%1").arg(i), "c");
  check("template horizontal");
  f.list->SetListType("vertical");
  f.Add("T5", "c");
  check("template icon");
  f.list->AddItem("Ready-made among templates", "", "", 0xFF4C6FFF);
  check("mixed");
}

namespace {

// To the scroll box's own peer: Qt hands a synthesized wheel event to its receiver only, where a
// real one climbs from the card under the pointer to the scroll box.
void WheelAt(TScrollBox* box, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = box->Peer();
  const QPointF local(100, 60);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// Any wheel moves the list along its own axis only.
TEST(ProListViewLayout, TheWheelScrollsAlongTheListsAxis) {
  TemplateForm f;
  for (int i = 0; i < 12; ++i) f.list->AddItem(QStringLiteral("Card %1").arg(i), "d", "", 0xFF4C6FFF);
  f.form.Show();
  QApplication::processEvents();
  TScrollBox* box = f.list->ScrollBox();
  WheelAt(box, QPoint(0, -120));
  EXPECT_EQ(box->ViewportPosition(), TPointF(0, 40));
  WheelAt(box, QPoint(0, -120), Qt::ShiftModifier);  // a sideways wheel too moves along the list
  EXPECT_EQ(box->ViewportPosition(), TPointF(0, 80));
  f.list->SetListType("horizontal");
  QApplication::processEvents();
  EXPECT_EQ(box->ViewportPosition(), TPointF(0, 0));
  WheelAt(box, QPoint(0, -120));  // a plain wheel moves the strip sideways
  EXPECT_EQ(box->ViewportPosition(), TPointF(40, 0));
  WheelAt(box, QPoint(0, 240));
  EXPECT_EQ(box->ViewportPosition(), TPointF(0, 0));
}
