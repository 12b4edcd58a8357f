// Scroll bars beside the view: with AutoHide False a shown bar takes its thickness from the
// viewport of a scroll box or the cells of a grid, so scrolling to the end shows the last
// child, row or column whole, next to the bar and not under it. AutoHide True keeps the bars
// over the view.
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollbox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Paints itself in one colour.
class TSwatch : public TControl {
public:
  TSwatch(TComponent* owner, QColor colour) : TControl(owner), Colour(colour) {}
  void Paint(QPainter& p) override { p.fillRect(LocalRect(), Colour); }
  QColor Colour;
};

TSwatch* AddSwatch(TCustomScrollBox* box, QColor colour, TAlignLayout align, QRectF r = QRectF(0, 0, 50, 50)) {
  auto* c = new TSwatch(box->Owner(), colour);
  c->SetBounds(r.x(), r.y(), r.width(), r.height());
  c->SetAlign(align);
  c->SetParent(box);
  return c;
}

// The child's place in the box's own coordinates.
QRectF InBox(TCustomScrollBox* box, TControl* child) {
  return child->BoundsRect().translated(box->Content()->Position()->X(), box->Content()->Position()->Y());
}

QRgb PixelOf(TControl* c, int x, int y) { return c->MakeScreenshot().convertToFormat(QImage::Format_RGB32).pixel(x, y); }

const QColor kGrey(0x80, 0x80, 0x80), kRed(0xFF, 0, 0);

struct TBoxCase {
  const char* Name;
  bool Vertical;  // a vertical box of top-aligned rows, else a horizontal box of left-aligned columns
};

class ScrollBarsBeside : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(ScrollBarsBeside, TheLastChildShowsWholeBesideTheBar) {
  const bool vertical = GetParam().Vertical;
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  TCustomScrollBox* box = vertical ? static_cast<TCustomScrollBox*>(new TVertScrollBox(&form)) : new THorzScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  box->SetAutoHide(false);
  for (int i = 0; i < 4; ++i) AddSwatch(box, kGrey, vertical ? TAlignLayout::Top : TAlignLayout::Left);
  TSwatch* last = AddSwatch(box, kRed, vertical ? TAlignLayout::Top : TAlignLayout::Left);
  TScrollBar* bar = vertical ? box->VScrollBar() : box->HScrollBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_FALSE((vertical ? box->HScrollBar() : box->VScrollBar())->Visible());
  // The rows (columns) fill the viewport beside the bar.
  EXPECT_EQ(box->ViewportSize(), vertical ? TSizeF(90, 100) : TSizeF(100, 90));
  EXPECT_EQ(box->ContentSize(), vertical ? TSizeF(90, 250) : TSizeF(250, 90));
  EXPECT_EQ(bar->BoundsRect(), vertical ? QRectF(90, 0, 10, 100) : QRectF(0, 90, 100, 10));

  box->SetViewportPosition(TPointF(1000, 1000));
  EXPECT_EQ(box->ViewportPosition(), vertical ? TPointF(0, 150) : TPointF(150, 0));
  EXPECT_FLOAT_EQ(bar->Max(), 150);
  EXPECT_FLOAT_EQ(bar->Value(), 150);
  const QRectF r = InBox(box, last);
  EXPECT_EQ(r, vertical ? QRectF(0, 50, 90, 50) : QRectF(50, 0, 50, 90));
  EXPECT_FALSE(r.intersects(bar->BoundsRect()));
  // Its far corner is red; the bar's strip shows the bar, not the child.
  EXPECT_EQ(PixelOf(box, int(r.right()) - 1, int(r.bottom()) - 1), kRed.rgb());
  EXPECT_NE(vertical ? PixelOf(box, 95, 75) : PixelOf(box, 75, 95), kRed.rgb());

  // AutoHide back on: the bar lies over the view again, which has the whole box.
  box->SetAutoHide(true);
  EXPECT_EQ(box->ViewportSize(), TSizeF(100, 100));
  EXPECT_EQ(box->ContentSize(), vertical ? TSizeF(100, 250) : TSizeF(250, 100));
  EXPECT_EQ(box->ViewportPosition(), vertical ? TPointF(0, 150) : TPointF(150, 0));
  EXPECT_EQ(InBox(box, last), vertical ? QRectF(0, 50, 100, 50) : QRectF(50, 0, 50, 100));
  EXPECT_TRUE(InBox(box, last).intersects(bar->BoundsRect()));
  // Without bars nothing is taken either.
  box->SetAutoHide(false);
  box->SetShowScrollBars(false);
  EXPECT_EQ(box->ViewportSize(), TSizeF(100, 100));
  EXPECT_FALSE(bar->Visible());
}

INSTANTIATE_TEST_SUITE_P(Boxes, ScrollBarsBeside,
                         ::testing::Values(TBoxCase{"Vertical", true}, TBoxCase{"Horizontal", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Both axes: the corner child is reachable whole past both bars.
TEST(ScrollBarsBesideBothAxes, TheCornerChildIsReachable) {
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  auto* box = new TScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  AddSwatch(box, kGrey, TAlignLayout::None, QRectF(0, 0, 300, 300));
  TSwatch* corner = AddSwatch(box, kRed, TAlignLayout::None, QRectF(280, 280, 20, 20));
  // AutoHide: the bars lie over the view, the end of the range puts the corner under them.
  box->SetViewportPosition(TPointF(1000, 1000));
  EXPECT_EQ(box->ViewportPosition(), TPointF(200, 200));
  EXPECT_EQ(InBox(box, corner), QRectF(80, 80, 20, 20));

  box->SetAutoHide(false);
  EXPECT_EQ(box->ViewportSize(), TSizeF(90, 90));
  box->SetViewportPosition(TPointF(1000, 1000));
  EXPECT_EQ(box->ViewportPosition(), TPointF(210, 210));
  EXPECT_FLOAT_EQ(box->VScrollBar()->Max(), 210);
  EXPECT_FLOAT_EQ(box->HScrollBar()->Max(), 210);
  EXPECT_FLOAT_EQ(box->VScrollBar()->ViewportSize(), 90);
  const QRectF r = InBox(box, corner);
  EXPECT_EQ(r, QRectF(70, 70, 20, 20));
  EXPECT_FALSE(r.intersects(box->VScrollBar()->BoundsRect()));
  EXPECT_FALSE(r.intersects(box->HScrollBar()->BoundsRect()));
  EXPECT_EQ(PixelOf(box, 89, 89), kRed.rgb());
  // The wheel stops at the same end.
  box->MouseWheel(TShiftState{}, -120 * 20);
  EXPECT_EQ(box->ViewportPosition(), TPointF(210, 210));
}

// A list box is a vertical scroll box: its items stand beside the bar too.
TEST(ScrollBarsBesideListBox, TheLastItemIsReachableWhole) {
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 100, 100);
  list->SetAutoHide(false);
  for (int i = 0; i < 10; ++i) {
    auto* item = new TListBoxItem(&form);
    item->SetText(QStringLiteral("Item %1").arg(i));
    item->SetParent(list);
  }
  ASSERT_EQ(list->Count(), 10);
  list->SetViewportPosition(TPointF(0, 1000));
  const QRectF r = InBox(list, list->ListItems(9));
  EXPECT_FLOAT_EQ(r.bottom(), 100);
  EXPECT_FLOAT_EQ(r.right(), 90);
  EXPECT_FALSE(r.intersects(list->VScrollBar()->BoundsRect()));
}

// The grid: the last row and column scroll into the cells' room beside the bars.
TEST(ScrollBarsBesideGrid, TheLastRowAndColumnAreReachable) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  form.Show();
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 200, 100);
  for (int i = 0; i < 3; ++i) grid->AddColumn(QStringLiteral("C%1").arg(i))->SetWidth(80);
  grid->SetRowCount(10);
  const float header = TGrid::kHeaderHeight, row = TGrid::kDefaultRowHeight;

  // AutoHide (the default): the bars lie over the cells.
  grid->SetViewportY(1000);
  grid->SetViewportX(1000);
  EXPECT_FLOAT_EQ(grid->ViewportY(), 10 * row - (100 - header));
  EXPECT_FLOAT_EQ(grid->ViewportX(), 40);
  EXPECT_EQ(grid->VisibleRows(), 3);

  grid->SetAutoHide(false);
  grid->SetViewportY(1000);
  grid->SetViewportX(1000);
  const float view = 100 - header - TCustomScrollBox::kScrollBarSize;
  EXPECT_FLOAT_EQ(grid->ViewportY(), 10 * row - view);
  EXPECT_FLOAT_EQ(grid->ViewportX(), 50);
  EXPECT_FLOAT_EQ(grid->VScrollBar()->Max(), 10 * row - view);
  EXPECT_FLOAT_EQ(grid->VScrollBar()->ViewportSize(), view);
  EXPECT_FLOAT_EQ(grid->HScrollBar()->Max(), 50);
  EXPECT_EQ(grid->VisibleRows(), 3);
  const QRectF cell = grid->CellRect(2, 9);
  EXPECT_FLOAT_EQ(cell.bottom(), 90);
  EXPECT_FLOAT_EQ(cell.right(), 190);
  EXPECT_FALSE(cell.intersects(grid->VScrollBar()->BoundsRect()));
  EXPECT_FALSE(cell.intersects(grid->HScrollBar()->BoundsRect()));
  // Selecting the last row keeps it whole in the room left.
  grid->SetViewportY(0);
  grid->SelectCell(0, 9);
  EXPECT_FLOAT_EQ(grid->CellRect(0, 9).bottom(), 90);
  // Back to AutoHide, the range grows over the bars' room again.
  grid->SetAutoHide(true);
  grid->SetViewportY(1000);
  EXPECT_FLOAT_EQ(grid->CellRect(0, 9).bottom(), 100);
}

}  // namespace
