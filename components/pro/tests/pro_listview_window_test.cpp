// The Pro list view gives a card its controls only near the viewport: what shows, what a click
// answers and where cards sit must not depend on when a card got its controls.
#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_listview.h"
#include "platform/data/field.h"
#include "platform/data/memtable.h"
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kRows = 300;

// Rows "Name i" / "Job i" / "B i" with RECORD_GUID "g-i".
struct People {
  TFDMemTable table;
  explicit People(int rows) {
    for (const char* f : {"NAME", "JOB", "BADGE", "RECORD_GUID"}) table.FieldDefs()->Add(f, ftString, 20);
    table.CreateDataSet();
    for (int i = 0; i < rows; ++i) {
      table.Append();
      table.Fields(0)->SetAsString(QStringLiteral("Name %1").arg(i));
      table.Fields(1)->SetAsString(QStringLiteral("Job %1").arg(i));
      table.Fields(2)->SetAsString(QStringLiteral("B %1").arg(i));
      table.Fields(3)->SetAsString(QStringLiteral("g-%1").arg(i));
      table.Post();
    }
  }
};

// A 624 x 500 list view (600 x 476 to lay out inside its 12 px padding).
struct ListForm {
  TForm form;
  TQvProListView* list = nullptr;
  ListForm() {
    form.SetBounds(0, 0, 700, 600);
    list = new TQvProListView(&form);
    list->SetName("List1");
    list->SetAnimationsEnabled(false);
    list->SetParent(&form);
    list->SetBounds(0, 0, 624, 500);
  }
  QImage Grab() { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  // A wheel turn of `notches` on the scroll box, as the pointer over a card sends it on.
  void Wheel(int notches) {
    QWidget* w = list->ScrollBox()->Peer();
    const QPointF local(100, 60);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }
  void ClickAt(QPoint pt) {
    QWidget* w = form.Peer()->childAt(pt);
    ASSERT_NE(w, nullptr);
    const QPointF local = w->mapFrom(form.Peer(), QPointF(pt));
    const QPointF global = form.Peer()->mapToGlobal(QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
};

}  // namespace

// A loaded list makes the controls of the cards around the viewport only; scrolled to its end it
// shows and answers the last card.
TEST(ProListViewWindow, OnlyCardsNearTheViewportHaveControls) {
  ListForm f;
  People people(kRows);
  f.list->qvLoadProListViewDataFromDataset(&people.table);
  f.form.Show();
  QApplication::processEvents();
  EXPECT_EQ(f.list->CardCount(), kRows);
  // 476 px of view and one view on each side: rows of 84 px.
  EXPECT_GT(f.list->MaterialisedCount(), 476 / 84);
  EXPECT_LT(f.list->MaterialisedCount(), 2 * 476 / 84 + 4);
  // Loaded cards take the list's border colour as their accent.
  const QRgb accent = f.list->ListSettings()->BorderColor();
  QImage img = f.Grab();
  EXPECT_EQ(img.pixel(12 + 13, 12 + 36), accent);  // card 0's accent bar
  const QRgb gap = img.pixel(12 + 300, 12 + 72 + 6);  // between cards 0 and 1
  EXPECT_NE(gap, img.pixel(12 + 300, 12 + 36));
  EXPECT_FLOAT_EQ(f.list->ItemsHost()->Height(), kRows * 84 - 12 + 12);
  for (int i = 0; i < 20; ++i) f.Wheel(50);
  const float v = f.list->ScrollBox()->ViewportPosition().Y;
  EXPECT_FLOAT_EQ(v, f.list->ScrollBox()->ContentSize().Height - f.list->ScrollBox()->Height());
  EXPECT_LT(f.list->MaterialisedCount(), 2 * 476 / 84 + 4);
  QApplication::processEvents();
  img = f.Grab();
  const int lastTop = int(12 + (kRows - 1) * 84 - v);
  EXPECT_EQ(img.pixel(12 + 13, lastTop + 36), accent);
  EXPECT_EQ(img.pixel(12 + 300, lastTop - 6), gap);  // the gap above it
  f.ClickAt(QPoint(300, lastTop + 36));
  EXPECT_EQ(f.list->SelectedItemIndex(), kRows - 1);
  EXPECT_EQ(f.list->qvSelectedItemData(0), QStringLiteral("Name %1").arg(kRows - 1));
  EXPECT_EQ(f.list->qvSelectedItemData(10), QStringLiteral("g-%1").arg(kRows - 1));
  // Filtering to one far card brings it to the top with its controls.
  f.list->Filter("name 150");
  QApplication::processEvents();
  EXPECT_EQ(f.list->MaterialisedCount(), 1);
  img = f.Grab();
  EXPECT_EQ(img.pixel(12 + 13, 12 + 36), accent);
  EXPECT_EQ(img.pixel(12 + 300, 12 + 72 + 6), gap);
  EXPECT_EQ(img.pixel(12 + 13, 12 + 84 + 36), gap);  // nothing below it
}

namespace {

// Where each card sits and what it shows, read from its controls.
QList<QString> Describe(TQvProListView* list) {
  QList<QString> out;
  for (TQvProListCard* c : list->Cards()) {
    const QRectF b = c->BoundsRect(), badge = c->Badge->BoundsRect(), title = c->TitleText->BoundsRect();
    out << QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 | %8 %9 | %10 %11 %12")
               .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
               .arg(badge.x()).arg(badge.y()).arg(badge.width())
               .arg(title.x()).arg(title.width())
               .arg(c->Visible()).arg(c->Accent->Visible()).arg(c->TitleText->Text());
  }
  for (TRectangle* c : list->TemplateCards()) {
    const QRectF b = c->BoundsRect();
    out << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height()).arg(c->Visible())
               .arg(c->TagString());
  }
  return out;
}

struct ModeCase {
  const char* name;
  std::function<void(TQvProListView*)> setup;
};

}  // namespace

// The same steps on two lists, one holding every card's controls from the start and one making
// them only when asked at the end, give the same cards in every mode.
class ProListViewWindowModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ProListViewWindowModes, LateControlsMatchEarlyOnes) {
  ListForm early, late;
  (void)early.list->Cards();  // from now on every card has its controls at once
  for (ListForm* f : {&early, &late}) {
    GetParam().setup(f->list);
    for (int i = 0; i < 40; ++i)
      f->list->AddLightItem(QStringLiteral("Card %1").arg(i), QStringLiteral("d %1").arg(i), i % 3 ? "b" : "", 0xFF4C6FFF);
    f->list->Filter("1");
    f->list->Filter("");
    f->Wheel(5);
  }
  EXPECT_EQ(early.list->MaterialisedCount(), 40);
  EXPECT_LT(late.list->MaterialisedCount(), 40);
  EXPECT_EQ(Describe(early.list), Describe(late.list));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ProListViewWindowModes,
    ::testing::Values(ModeCase{"List", [](TQvProListView*) {}},
                      ModeCase{"Icon", [](TQvProListView* l) {
                                 l->ListSettings()->SetViewType(lvIcon);
                                 l->ListSettings()->SetColCount(3);
                               }},
                      ModeCase{"Horizontal", [](TQvProListView* l) { l->SetListType("horizontal"); }},
                      ModeCase{"HorizontalIcon", [](TQvProListView* l) {
                                 l->ListSettings()->SetViewType(lvIcon);
                                 l->SetListType("horizontal");
                               }}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Template cards made late are drawn from the panel as it was when their record was added, even
// after the panel changed or went.
TEST(ProListViewWindow, TemplateCardsKeepThePanelTheyWereAddedWith) {
  ListForm f;
  auto* panel = new TQvProListViewDesignerPanel(&f.form);
  panel->SetParent(&f.form);
  panel->SetBounds(0, 0, 300, 64);
  panel->Fill()->SetColor(0xFFFFF7ED);
  auto* caption = new TQvProLabel(&f.form);
  caption->SetBounds(10, 4, 200, 24);
  panel->AddPanelObject(caption, 0);
  f.list->SetDesignerPanel(panel);
  People people(kRows);
  f.list->qvLoadProListViewDataFromDataset(&people.table);
  const int made = f.list->MaterialisedCount();
  EXPECT_LT(made, kRows);
  panel->Fill()->SetColor(0xFF000000);
  delete caption;
  delete panel;
  const QList<TRectangle*>& cards = f.list->TemplateCards();
  ASSERT_EQ(cards.size(), kRows);
  TRectangle* last = cards[kRows - 1];
  EXPECT_EQ(last->Fill()->Color(), 0xFFFFF7EDu);
  ASSERT_EQ(last->ChildrenCount(), 1);
  auto* label = dynamic_cast<TQvProLabel*>(last->Children(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), QStringLiteral("Name %1").arg(kRows - 1));
  EXPECT_FLOAT_EQ(label->Position()->X(), 10);
  EXPECT_EQ(last->TagString(), QStringLiteral(" name %1").arg(kRows - 1));
  EXPECT_EQ(last->BoundsRect(), QRectF(0, (kRows - 1) * 76, 600, 64));
}

// A template card showing a picture keeps its controls once made (its picture is not loaded
// again each time it comes back into view); one without a picture lets them go.
TEST(ProListViewWindow, TemplateCardsWithAPictureKeepTheirControls) {
  QTemporaryDir dir;
  const QString png = dir.filePath("p.png");
  QImage pic(8, 8, QImage::Format_ARGB32);
  pic.fill(0xFF10B981);
  ASSERT_TRUE(pic.save(png));
  for (bool withPicture : {true, false}) {
    ListForm f;
    auto* panel = new TQvProListViewDesignerPanel(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(0, 0, 300, 64);
    auto* caption = new TQvProLabel(&f.form);
    panel->AddPanelObject(caption, 0);
    auto* image = new TQvProImage(&f.form);
    image->SetBounds(250, 0, 40, 40);
    panel->AddPanelObject(image, 8);
    f.list->SetDesignerPanel(panel);
    for (int i = 0; i < 100; ++i) {
      TQvProItems item;
      item.QvCaption = QStringLiteral("Name %1").arg(i);
      if (withPicture) item.QvImageSource1 = png;
      f.list->qvAddItem(&item);
    }
    const int first = f.list->MaterialisedCount();
    for (int i = 0; i < 20; ++i) f.Wheel(50);
    const int after = f.list->MaterialisedCount();
    if (withPicture) EXPECT_GT(after, first);
    else EXPECT_LE(after, first);
    if (withPicture) {
      auto* shown = dynamic_cast<TQvProImage*>(f.list->TemplateCards()[99]->Children(1));
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->MakeScreenshot().convertToFormat(QImage::Format_ARGB32).pixel(20, 20), 0xFF10B981u);
    }
  }
}

// A handler that filters or clears the list inside the click of a card frees that card while
// its own event runs; the click still ends cleanly.
TEST(ProListViewWindow, AClickHandlerMayDropTheClickedCard) {
  for (bool clear : {false, true}) {
    ListForm f;
    People people(30);
    f.list->qvLoadProListViewDataFromDataset(&people.table);
    f.form.Show();
    QApplication::processEvents();
    struct Ctx {
      TQvProListView* list;
      bool clear;
      QString picked;
    } ctx{f.list, clear, {}};
    f.list->OnItemClick = TNotifyEvent::Make(&ctx, [](void* d, TObject*) {
      auto* c = static_cast<Ctx*>(d);
      c->picked = c->list->qvSelectedItemData(0);
      if (c->clear) c->list->ClearList();
      else c->list->Filter("nothing like it");
    });
    f.ClickAt(QPoint(300, 12 + 84 + 36));  // card 1
    EXPECT_EQ(ctx.picked, QStringLiteral("Name 1")) << clear;
    QApplication::processEvents();
    EXPECT_EQ(f.list->MaterialisedCount(), 0) << clear;
    EXPECT_TRUE(f.list->EmptyState()->Visible()) << clear;
    EXPECT_EQ(f.list->ItemsHost()->ChildrenCount(), 0) << clear;
  }
}

// The list Cards() returns stays current, across a clear as before.
TEST(ProListViewWindow, TheCardListStaysCurrent) {
  ListForm f;
  const QList<TQvProListCard*>& cards = f.list->Cards();
  f.list->AddLightItem("Ada", "", "", 0xFF4C6FFF);
  f.list->ClearList();
  EXPECT_TRUE(cards.isEmpty());
  f.list->AddLightItem("Alan", "", "", 0xFF4C6FFF);
  f.list->AddItem("Grace", "", "", 0xFF4C6FFF);
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0]->TitleText->Text(), QStringLiteral("Alan"));
  EXPECT_FLOAT_EQ(cards[1]->Position()->Y(), 84);
}
