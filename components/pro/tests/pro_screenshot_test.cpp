// One offscreen form holding every Pro control, grabbed and checked at known points inside
// fills and thick strokes (never at antialiased edges, never whole images): the selected
// button, the switch tracks and thumbs, the radio ring and dot, the error border, a card's
// accent and badge, a template card, the combo and calendar popups, the grid and the
// empty-state text. The stored font "Segoe UI" is drawn with DejaVu Sans.
#include "components/pro/pro_basic.h"
#include "components/pro/pro_choice.h"
#include "components/pro/pro_combo.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_dateedit.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_grid.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_searchedit.h"
#include "components/pro/pro_webbrowser.h"
#include "components/pro/tests/pro_engine_child.h"

#include "platform/kit/web/webbrowser.h"

#include "platform/rtl/datetime.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

template <class T>
T* Put(TForm& form, TFmxObject* parent, const QString& name, float x, float y, float w, float h) {
  auto* c = new T(&form);
  c->SetName(name);
  c->SetAnimationsEnabled(false);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// Colours equal within a small tolerance per channel (text and popups are drawn smoothly).
bool Near(QRgb a, QRgb b, int tol = 3) {
  return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
         std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// Whether some pixel of `r` (form coordinates) lies within `tol` of `c`.
bool AnyNear(const QImage& img, const QRect& r, QRgb c, int tol) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Near(img.pixel(x, y), c, tol)) return true;
  return false;
}

QPoint At(TControl* c, float x, float y) {
  const QPointF p = c->LocalToAbsolute(QPointF(x, y));
  return QPoint(int(p.x()), int(p.y()));
}

struct EveryProControl {
  QTemporaryDir dir;
  TForm form;
  TQvProPanel* panel;
  TQvProLabel* label;
  TQvProButton* selected;
  TQvProButton* plain;
  TQvProEdit* edit;
  TQvProSearchEdit* search;
  TQvProSwitch* on;
  TQvProSwitch* off;
  TQvProRadioGroup* radio;
  TQVProComboBox* combo;
  TQvProDateEdit* date;
  TQvProImage* image;
  TQVProMemo* memo;
  TQVProWebBrowser* browser;
  TQVProGrid* grid;
  TQvProListView* cards;
  TQvProListView* filtered;
  TQvProListView* templated;
  TQvProListViewDesignerPanel* designer;

  explicit EveryProControl(bool showBrowser = false) {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
    form.SetName("Form1");
    form.SetBounds(0, 0, 1000, 780);
    panel = Put<TQvProPanel>(form, &form, "Panel1", 20, 20, 200, 60);
    panel->ProSettings()->SetBackgroundColor(0xFFDBEAFE);
    label = Put<TQvProLabel>(form, panel, "Label1", 10, 30, 180, 25);
    label->SetText("Pro");
    selected = Put<TQvProButton>(form, &form, "Button1", 240, 20, 100, 30);
    selected->ProSettings()->SetIsFill(true);  // a button is transparent until told otherwise
    selected->ProSettings()->SetIsTransparent(false);
    selected->SetText("OK");
    selected->SetSelected(true);
    plain = Put<TQvProButton>(form, &form, "Button2", 360, 20, 100, 30);
    plain->ProSettings()->SetBackgroundColor(0xFFF1F5F9);
    plain->SetText("Cancel");
    edit = Put<TQvProEdit>(form, &form, "Edit1", 480, 20, 200, 36);
    edit->ProSettings()->SetBorderColor(0xFF94A3B8);
    edit->ProSettings()->SetBorderWidth(4);
    edit->SetErrorText("Zorunlu");
    edit->SetHasError(true);
    search = Put<TQvProSearchEdit>(form, &form, "Search1", 700, 20, 260, 36);
    on = Put<TQvProSwitch>(form, &form, "Switch1", 20, 100, 50, 28);
    on->SetIsChecked(true);
    off = Put<TQvProSwitch>(form, &form, "Switch2", 90, 100, 50, 28);
    radio = Put<TQvProRadioGroup>(form, &form, "Radio1", 160, 100, 200, 40);
    for (const char* t : {"Bir", "Iki", "Uc"}) radio->AddItem(t);
    radio->SetItemIndex(1);
    combo = Put<TQVProComboBox>(form, &form, "Combo1", 380, 100, 200, 36);
    for (int i = 0; i < 10; ++i) combo->AddItem(QStringLiteral("Item %1").arg(i), QString::number(i));
    combo->SetItemIndex(2);
    date = Put<TQvProDateEdit>(form, &form, "Date1", 700, 100, 200, 36);
    date->SetDate(EncodeDate(2024, 2, 10));
    QImage red(40, 30, QImage::Format_ARGB32);
    red.fill(QColor(0xFF, 0, 0));
    red.save(dir.filePath("red.png"));
    image = Put<TQvProImage>(form, &form, "Image1", 20, 230, 120, 90);
    image->SetPictureSourcePath(dir.path());
    image->ProSettings()->SetPictureSource("red.png");
    memo = Put<TQVProMemo>(form, &form, "Memo1", 160, 230, 200, 90);
    memo->ProSettings()->SetBackgroundColor(0xFFFEF3C7);
    // Showing a browser starts the web engine, which runs in a program of its own in these
    // tests: it is on the form, shown only in that program.
    browser = Put<TQVProWebBrowser>(form, &form, "Browser1", 380, 460, 100, 60);
    browser->SetVisible(showBrowser);
    grid = Put<TQVProGrid>(form, &form, "Grid1", 20, 340, 340, 200);
    grid->SetCell(0, 0, "A");
    grid->SetCellColor(1, 2, 0xFF22AA44);
    cards = Put<TQvProListView>(form, &form, "List1", 20, 560, 460, 200);
    cards->AddItem("Ada Lovelace", "Analyst", "VIP", 0xFF4C6FFF);
    filtered = Put<TQvProListView>(form, &form, "List2", 500, 470, 480, 130);
    filtered->AddItem("Ada Lovelace", "Analyst", "", 0xFF10B981);
    filtered->AddItem("Alan Turing", "Logician", "", 0xFF10B981);
    search->SetTargetListView(filtered);
    templated = Put<TQvProListView>(form, &form, "List3", 500, 620, 480, 140);
    designer = Put<TQvProListViewDesignerPanel>(form, &form, "Designer1", 0, 0, 300, 60);
    designer->ProSettings()->SetBackgroundColor(0xFFFFEDD5);
    designer->ProSettings()->SetBorderColor(0xFFEA580C);
    designer->ProSettings()->SetBorderWidth(4);
    auto* name = Put<TQvProLabel>(form, designer, "NAME", 150, 8, 140, 24);
    name->ProSettings()->SetBackgroundColor(0xFF7C3AED);
    designer->AddPanelObject(name, 0);
    templated->SetDesignerPanel(designer);
    TQvProItems item;
    item.QvCaption = "Grace Hopper";
    templated->qvAddItem(&item);
    form.Show();
    // The looks set while the controls were built, with their animations still on, settle.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QImage Grab() { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  void Type(QChar c) {
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(search->Edit()->LineEdit(), &e);
  }
  void Click(QPoint pt) {
    QWidget* w = form.Peer()->childAt(pt);
    if (!w) w = form.Peer();
    const QPointF local = w->mapFrom(form.Peer(), QPointF(pt));
    const QPointF global = form.Peer()->mapToGlobal(QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
};

}  // namespace

TEST(ProScreenshot, FillsAndStrokesOfEveryProControl) {
  EveryProControl f;
  const QImage img = f.Grab();
  ASSERT_EQ(img.width(), 1000);
  // Panel fill, the selected button and a plain one.
  EXPECT_EQ(img.pixel(30, 24), 0xFFDBEAFEu);
  EXPECT_EQ(img.pixel(246, 26), 0xFF2563EBu);  // SelectedColor
  EXPECT_EQ(img.pixel(364, 24), 0xFFF1F5F9u);
  // The error colour on a 4 px border (the band's middle row of pixels).
  EXPECT_EQ(img.pixel(482, 38), 0xFFEF4444u);
  EXPECT_EQ(img.pixel(580, 22), 0xFFEF4444u);
  // Switches: checked track 0xFF4C6FFF with the thumb at x 25, unchecked 0xFFCBD5E1 with it at 3.
  EXPECT_FLOAT_EQ(f.on->Thumb()->Position()->X(), 25);
  EXPECT_FLOAT_EQ(f.off->Thumb()->Position()->X(), 3);
  EXPECT_EQ(img.pixel(20 + 10, 114), 0xFF4C6FFFu);
  EXPECT_EQ(img.pixel(20 + 36, 114), 0xFFFFFFFFu);  // the thumb's middle
  EXPECT_EQ(img.pixel(90 + 40, 114), 0xFFCBD5E1u);
  EXPECT_EQ(img.pixel(90 + 14, 114), 0xFFFFFFFFu);
  // Radio rows of 32 (group 3 × 32 + 8 high); the chosen ring and dot in 0xFF4C6FFF, another
  // ring in 0xFFCBD5E1 with no dot.
  EXPECT_FLOAT_EQ(f.radio->Height(), 104);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.radio->Row(i)->Position()->Y(), 32 * i);
  const QPoint dot = At(f.radio->InnerDot(1), 4, 4);
  EXPECT_EQ(img.pixel(dot), 0xFF4C6FFFu);
  const QRect ring1 = f.radio->OuterRing(1)->AbsoluteRect().toAlignedRect();
  const QRect ring0 = f.radio->OuterRing(0)->AbsoluteRect().toAlignedRect();
  const QRect leftEdge1(ring1.left(), ring1.center().y() - 1, 3, 3), leftEdge0(ring0.left(), ring0.center().y() - 1, 3, 3);
  EXPECT_TRUE(AnyNear(img, leftEdge1, 0xFF4C6FFF, 40));
  EXPECT_TRUE(AnyNear(img, leftEdge0, 0xFFCBD5E1, 24));
  EXPECT_FALSE(AnyNear(img, leftEdge0, 0xFF4C6FFF, 60));
  EXPECT_FALSE(Near(img.pixel(ring0.center()), 0xFF4C6FFF, 60));  // no dot in an unchosen ring
  // The picture in the middle of the image.
  EXPECT_EQ(img.pixel(80, 275), 0xFFFF0000u);
  // The memo's fill in its margin.
  EXPECT_EQ(img.pixel(164, 234), 0xFFFEF3C7u);
  // The grid: the header in the Pro blue-grey and a coloured cell.
  const QRectF header = f.grid->Grid()->CellRect(1, 0).translated(20, 340);
  EXPECT_EQ(img.pixel(int(header.left()) + 4, int(header.center().y())), 0xFFEEF2F9u);
  const QRectF cell = f.grid->Grid()->CellRect(1, 2).translated(20, 340);
  EXPECT_EQ(img.pixel(cell.center().toPoint()), 0xFF22AA44u);
  // A ready-made card in list mode: white, 72 high, inside the list's 12 px padding; its
  // accent bar and its badge in LightenColor(accent, 232).
  TQvProListCard* card = f.cards->Cards()[0];
  const QRect c = card->AbsoluteRect().toAlignedRect();
  EXPECT_EQ(c, QRect(20 + 12, 560 + 12, 460 - 24, 72));
  EXPECT_EQ(img.pixel(c.left() + 60, c.top() + 6), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(c.left() + 60, c.bottom() + 6), 0xFFF8FAFCu);  // the list's fill below it
  EXPECT_EQ(img.pixel(c.left() + 13, c.top() + 36), 0xFF4C6FFFu);
  const QPoint badge = At(card->Badge, 6, 12);
  EXPECT_EQ(img.pixel(badge), LightenColor(0xFF4C6FFF, 232));
  EXPECT_EQ(img.pixel(badge), 0xFFEEF2FFu);
  // The template card: the designer panel's fill and border, and the bound label's own fill.
  ASSERT_EQ(f.templated->TemplateCards().size(), 1);
  const QRect t = f.templated->TemplateCards()[0]->AbsoluteRect().toAlignedRect();
  EXPECT_EQ(t.size(), QSize(456, 64));  // the panel's width across, ItemHeight high
  EXPECT_EQ(img.pixel(t.left() + 40, t.top() + 30), 0xFFFFEDD5u);
  EXPECT_EQ(img.pixel(t.left() + 40, t.top() + 2), 0xFFEA580Cu);
  EXPECT_EQ(img.pixel(t.left() + 153, t.top() + 10), 0xFF7C3AEDu);
  EXPECT_FALSE(f.designer->Visible());
}

TEST(ProScreenshot, PopupsRowsAndTheEmptyState) {
  EveryProControl f;
  // Typed into the bound search edit: nothing matches, and the message is drawn in the middle.
  const QRect list2 = f.filtered->AbsoluteRect().toAlignedRect();
  const QRect middle(list2.center().x() - 130, list2.center().y() - 14, 260, 28);
  for (QChar ch : QStringLiteral("zzz")) f.Type(ch);
  QApplication::processEvents();
  EXPECT_EQ(f.filtered->EmptyState()->Text(), QString::fromUtf8("Eşleşen kayıt bulunamadı"));
  QImage img = f.Grab();
  EXPECT_TRUE(AnyNear(img, middle, 0xFF64748B, 60));
  EXPECT_EQ(img.pixel(list2.left() + 30, list2.top() + 30), 0xFFF8FAFCu);  // no card left there

  // The combo popup: opened by a click, 8 rows of 36 + 4 = 292 high right below the combo box,
  // the chosen row in 0xFFEFF3FF and the others white.
  f.Click({480, 118});
  ASSERT_TRUE(f.combo->Popup()->IsOpen());
  QApplication::processEvents();
  img = f.Grab();
  const QRect popup = f.combo->Popup()->AbsoluteRect().toAlignedRect();
  EXPECT_EQ(popup, QRect(380, 136, 200, 292));
  auto* row2 = dynamic_cast<TControl*>(f.combo->ListPanel()->Children(2));
  auto* row3 = dynamic_cast<TControl*>(f.combo->ListPanel()->Children(3));
  ASSERT_TRUE(row2 && row3);
  EXPECT_FLOAT_EQ(row2->Height(), 36);
  EXPECT_EQ(img.pixel(At(row2, 180, 18)), 0xFFEFF3FFu);
  EXPECT_EQ(img.pixel(At(row3, 180, 18)), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(At(row2, 180, 18) + QPoint(0, 36)), 0xFFFFFFFFu);
  f.combo->Popup()->ClosePopup();

  // The calendar popup: 262 × 322 below the date edit, the set day filled 0xFF4C6FFF.
  f.date->ToggleCalendar();
  ASSERT_TRUE(f.date->CalendarPopup()->IsOpen());
  QApplication::processEvents();
  img = f.Grab();
  const QRect calendar = f.date->CalendarPopup()->AbsoluteRect().toAlignedRect();
  EXPECT_EQ(calendar.size(), QSize(262, 322));
  EXPECT_EQ(calendar.topLeft(), QPoint(700, 136));
  TRectangle* day10 = nullptr;
  for (int i = 0; i < f.date->DaysContainer()->ChildrenCount(); ++i)
    if (auto* r = dynamic_cast<TRectangle*>(f.date->DaysContainer()->Children(i)); r && r->Tag() == 10) day10 = r;
  ASSERT_NE(day10, nullptr);
  EXPECT_EQ(img.pixel(At(day10, 2, day10->Height() / 2)), 0xFF4C6FFFu);
}

// With the browser shown (and so the web engine running) it takes its place among the others,
// inside its 1 px margins, and the other controls draw as before.
TEST(ProScreenshotEngine, TheShownBrowserSitsInsideItsMarginsAmongTheOthers) {
  if (RunInEngineChild("ProScreenshotEngine.TheShownBrowserSitsInsideItsMarginsAmongTheOthers")) return;
  EveryProControl f(true);
  EXPECT_TRUE(f.browser->Browser()->HasEngine());
  EXPECT_EQ(f.browser->Browser()->AbsoluteRect().toAlignedRect(), QRect(381, 461, 98, 58));
  const QImage img = f.Grab();
  EXPECT_EQ(img.pixel(30, 24), 0xFFDBEAFEu);
  EXPECT_EQ(img.pixel(246, 26), 0xFF2563EBu);
  EXPECT_EQ(img.pixel(20 + 10, 114), 0xFF4C6FFFu);
  EXPECT_EQ(img.pixel(482, 38), 0xFFEF4444u);
}
