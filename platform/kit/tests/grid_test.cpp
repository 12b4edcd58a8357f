// The grid: sparse cells and bounds, geometry and scrolling, selection and its events, the
// property-grid preset's colours, only visible cells painting; the dataset adapter.
#include "kit_test_support.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memtable.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridadapter.h"
#include "platform/os/shellopen.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/menus.h"
#include "platform/kit/kitclasses.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
// Receives the grid's cell events through the data pointer. Hit only records the cell; Ask also
// answers through its last argument with the value of allow, so a test can refuse a selection.
struct CellLog {
  QList<QPair<qint32, qint32>> cells;
  bool allow = true;
  static void Hit(void* d, TObject*, qint32 c, qint32 r) { static_cast<CellLog*>(d)->cells << qMakePair(c, r); }
  static void Ask(void* d, TObject*, qint32 c, qint32 r, bool& can) {
    auto* l = static_cast<CellLog*>(d);
    l->cells << qMakePair(c, r);
    can = l->allow;
  }
};

// The form owns the grid. The fixed size of 300 x 200 and the default cells of 64 x 24 are what
// the pixel numbers in the tests below are worked out from.
TKitGrid* MakeGrid(TForm& form, qint32 cols = 4, qint32 rows = 10) {
  form.SetBounds(0, 0, 400, 300);
  auto* g = new TKitGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 300, 200);
  g->SetColumnCount(cols);
  g->SetRowCount(rows);
  return g;
}

// The property-grid preset: no fixed cells, two columns (120 and 140, the second stretched),
// row height 22, fixed light colours.
void StyleAsPropertyGrid(TKitGrid* g) {
  g->BeginUpdate();
  g->SetFixedRows(0);
  g->SetFixedColumns(0);
  g->SetColumnCount(2);
  // Starts without rows; a test that needs cells sets the row count afterwards.
  g->SetRowCount(0);
  g->Options()->Editing()->SetEnabled(false);
  g->Options()->Mouse()->SetSizingMargin(8);
  g->Options()->Mouse()->SetAutoSizeOnDblClick(false);
  g->Options()->ScrollBars()->SetShowHorizontal(false);
  g->Options()->Columns()->SetStretch(true);
  g->Options()->Columns()->SetStretchColumn(1);
  g->SetDefaultRowHeight(22);
  g->SetColumnWidths(0, 120);
  // Stretching replaces this width: in a grid 300 wide, column 1 gets 300 - 120 = 180.
  g->SetColumnWidths(1, 140);
  TKitGridAppearance* a = g->Appearance();
  a->Fill()->SetColor(0xFFFFFFFF);
  a->Stroke()->SetColor(0xFFD4DBE4);
  a->NormalLayout()->Fill()->SetColor(0xFFFFFFFF);
  a->NormalLayout()->Font()->SetColor(0xFF141A24);
  // Selected and focused cells get the same look, so the focused cell does not stand out within
  // the selection.
  for (TKitGridLayout* l : {a->SelectedLayout(), a->FocusedLayout()}) {
    l->Fill()->SetColor(0xFF1F61B0);
    l->Font()->SetColor(0xFFFFFFFF);
  }
  g->EndUpdate();
}
}  // namespace

TEST(KitGrid, CellsAreSparseAndBoundsGiveDefaults) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 4, 1000000);
  g->SetCells(2, 999999, QStringLiteral("far"));
  EXPECT_EQ(g->StoredCellCount(), 1);
  EXPECT_EQ(g->Cells(2, 999999), QStringLiteral("far"));
  // -1 and 4 are the first indexes outside four columns on either side; writes there must store
  // nothing.
  g->SetCells(-1, 0, QStringLiteral("x"));
  g->SetCells(4, 0, QStringLiteral("x"));
  EXPECT_EQ(g->StoredCellCount(), 1);
  EXPECT_EQ(g->Cells(7, 3), QString());
  EXPECT_EQ(g->HorzAlignments(9, 9), gtaLeading);
  // Reads outside the grid give defaults: no text, leading alignment, colour 0 and width 0.
  EXPECT_EQ(g->Colors(-1, 0), 0u);
  EXPECT_EQ(g->ColumnWidths(4), 0.0f);
  g->SetColors(1, 1, 0xFF00FF00);
  g->SetColors(1, 1, 0);  // back to nothing: no cell kept
  EXPECT_EQ(g->StoredCellCount(), 1);
  // A negative count is refused and the old one stays, rather than being cut to zero.
  g->SetRowCount(-5);
  EXPECT_EQ(g->RowCount(), 1000000);
  // Writing an empty text removes the stored cell, so cleared cells cost no memory.
  g->SetCells(2, 999999, QString());
  EXPECT_EQ(g->StoredCellCount(), 0);
}

// Shrinking drops what lies beyond the new edge: growing again shows empty, default cells.
TEST(KitGrid, ShrinkingDropsCellsLooksAndSizesBeyondTheEdge) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 6, 10);
  g->SetCells(1, 1, QStringLiteral("kept"));
  g->SetCells(5, 1, QStringLiteral("col 5"));
  g->SetColors(4, 2, 0xFF00FF00);
  g->SetCells(1, 8, QStringLiteral("row 8"));
  g->SetColumnWidths(5, 200);
  g->SetRowHeights(8, 50);
  // The selected cell lies beyond both new edges, so shrinking must clear the selection and the
  // focus as well.
  ASSERT_TRUE(g->SelectCell(5, 8));
  g->SetColumnCount(4);
  g->SetRowCount(5);
  // Of the three texts and one colour only the cell at (1, 1) is inside 4 x 5.
  EXPECT_EQ(g->StoredCellCount(), 1);
  // A default-built range is how the grid reports that nothing is selected.
  EXPECT_EQ(g->Selection(), TKitGridCellRecRange{});
  EXPECT_EQ(g->FocusedCol(), -1);
  g->SetColumnCount(6);
  g->SetRowCount(10);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("kept"));
  EXPECT_EQ(g->Cells(5, 1), QString());
  EXPECT_EQ(g->Colors(4, 2), 0u);
  EXPECT_EQ(g->Cells(1, 8), QString());
  EXPECT_EQ(g->ColumnWidths(5), g->DefaultColumnWidth());
  EXPECT_EQ(g->RowHeights(8), g->DefaultRowHeight());
  // The column limit: counts beyond it are cut to it, writes beyond it store nothing.
  g->SetColumnCount(TKitGrid::kMaxColumns + 5);
  EXPECT_EQ(g->ColumnCount(), TKitGrid::kMaxColumns);
  g->SetCells(TKitGrid::kMaxColumns, 1, QStringLiteral("x"));
  EXPECT_EQ(g->StoredCellCount(), 1);
}

// A drag on a column edge of the fixed row sizes the column; with RowSizing a drag on a row
// edge of the fixed column sizes the row, also for a scrolled row. Neither selects a cell.
TEST(KitGrid, DragsOnHeaderEdgesSizeColumnsAndRows) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 5, 100);  // 64 x 24 cells, one fixed row and column
  // Plays one whole drag. The move carries ssLeft, as a real move with the button held does.
  auto drag = [g](QPointF from, QPointF to) {
    g->MouseDown(mbLeft, {}, float(from.x()), float(from.y()));
    g->MouseMove(TShiftState{ssLeft}, float(to.x()), float(to.y()));
    g->MouseUp(mbLeft, {}, float(to.x()), float(to.y()));
  };
  // Columns 0 and 1 end at 64 + 64 = 128; moving the edge by 40 makes column 1 64 + 40 = 104 wide
  // and leaves column 2 alone.
  drag(QPointF(128, 10), QPointF(168, 10));  // the right edge of column 1
  EXPECT_FLOAT_EQ(g->ColumnWidths(1), 104);
  EXPECT_FLOAT_EQ(g->ColumnWidths(2), 64);
  drag(QPointF(20, 48), QPointF(20, 68));  // row 1's bottom edge: rows do not size by default
  EXPECT_FLOAT_EQ(g->RowHeights(1), 24);
  g->Options()->Mouse()->SetRowSizing(true);
  // Rows 0 and 1 end at 24 + 24 = 48; 20 pixels down make row 1 44 high.
  drag(QPointF(20, 48), QPointF(20, 68));
  EXPECT_FLOAT_EQ(g->RowHeights(1), 44);
  EXPECT_FLOAT_EQ(g->RowHeights(2), 24);
  g->SetTopRow(10);
  // The edge is asked from the grid, since after scrolling it no longer follows from the row's
  // index.
  const float edge = float(g->CellRect(0, 10).bottom());
  // 10 pixels up turn 24 into 14, and the change must land on row 10 and not on the first row
  // shown.
  drag(QPointF(20, edge), QPointF(20, edge - 10));
  EXPECT_FLOAT_EQ(g->RowHeights(10), 14);
  EXPECT_EQ(g->Selection(), TKitGridCellRecRange{});
}

// Sorting by a header click: numbers by value, texts ignoring case, blanks after the others
// in both directions; the rows' other cells, looks and heights move with them and a far
// empty row stays empty. A second click sorts the other way.
TEST(KitGrid, HeaderClickSortsRowsAndTheirCellsMoveAlong) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 1000000);
  g->SetCells(1, 0, QStringLiteral("Name"));
  const char* names[] = {"pear", "", "Apple", "10", "9", "banana"};
  for (int i = 0; i < 6; ++i) {
    // The blank name is never stored, so its row has only the number in column 2.
    if (*names[i]) g->SetCells(1, i + 1, QString::fromLatin1(names[i]));
    // Column 2 holds each row's starting place from 0 to 5, so after sorting it shows exactly
    // which row went where.
    g->SetCells(2, i + 1, QString::number(i));
  }
  g->SetColors(2, 3, 0xFF00FF00);  // "Apple"'s row
  g->SetRowHeights(5, 40);         // "9"'s row
  ASSERT_TRUE(g->SelectCell(2, 6));  // "banana"'s row
  auto column = [g](qint32 col, int rows) {
    QStringList out;
    for (int r = 1; r <= rows; ++r) out << g->Cells(col, r);
    return out;
  };
  int sorted = 0;
  // The receiver is a plain int; the lambda captures nothing, so it can serve as the event's
  // function.
  g->OnSorted = TNotifyEvent::Make(&sorted, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  g->Options()->Sorting()->SetMode(gsmSingleColumn);
  // The header row is fixed, so this point stays valid for the clicks that follow.
  const QPointF head = g->CellRect(1, 0).center();
  g->MouseDown(mbLeft, {}, float(head.x()), float(head.y()));
  g->MouseUp(mbLeft, {}, float(head.x()), float(head.y()));
  EXPECT_EQ(column(1, 6), (QStringList{"9", "10", "Apple", "banana", "pear", ""}));
  // "9" started at place 4 and comes first, ahead of "10" from place 3: the numbers are compared
  // by value, not as text.
  EXPECT_EQ(column(2, 6), (QStringList{"4", "3", "2", "5", "0", "1"}));
  EXPECT_EQ(g->Colors(2, 3), 0xFF00FF00u);
  // The height of 40 was set on row 5, which held "9", and has moved with it to row 1.
  EXPECT_FLOAT_EQ(g->RowHeights(1), 40);
  // The selection follows its row too: "banana" went from row 6 to row 4.
  EXPECT_EQ(g->Selection().StartRow, 4);
  EXPECT_EQ(g->SortColumn(), 1);
  EXPECT_TRUE(g->SortAscending());
  // One header, five names and six numbers make 12; the colour shares a cell with a number.
  // Sorting must not create cells for blanks.
  EXPECT_EQ(g->StoredCellCount(), 12);
  EXPECT_EQ(g->Cells(1, 999999), QString());
  g->MouseDown(mbLeft, {}, float(head.x()), float(head.y()));
  g->MouseUp(mbLeft, {}, float(head.x()), float(head.y()));
  // The others turn round, but the blank stays last, so descending order is not simply the
  // ascending list reversed.
  EXPECT_EQ(column(1, 6), (QStringList{"pear", "banana", "Apple", "10", "9", ""}));
  EXPECT_FALSE(g->SortAscending());
  EXPECT_EQ(sorted, 2);
  // Without the sorting mode a header click sorts nothing.
  g->Options()->Sorting()->SetMode(gsmNone);
  g->MouseDown(mbLeft, {}, float(head.x()), float(head.y()));
  g->MouseUp(mbLeft, {}, float(head.x()), float(head.y()));
  EXPECT_EQ(sorted, 2);
}

// URL cells: only whole http(s) addresses count; with Display they paint in the link colour,
// with Open a click hands the address to the desktop's opener (a stand-in here).
TEST(KitGrid, UrlCellsShowAsLinksAndOpenOnClick) {
  for (auto [text, isUrl] : {std::pair{"https://example.com/a?b=1", true}, std::pair{" HTTP://x.org ", true},
                             std::pair{"ftp://x.org", false}, std::pair{"https://a b", false}, std::pair{"https://", false},
                             std::pair{"see https://x.org", false}})
    EXPECT_EQ(TKitGrid::IsUrlText(QString::fromLatin1(text)), isUrl) << text;
  QList<QUrl> opened;
  // The opener is shared by the whole process. Returning true reports the address as opened, and
  // no browser is started.
  ShellOpen::SetOpener([&opened](const QUrl& u) {
    opened << u;
    return true;
  });
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 4);
  // Wide enough to leave room for the address, whose pixels are counted further down.
  g->SetColumnWidths(1, 200);
  g->SetCells(1, 1, QStringLiteral("https://example.com/"));
  g->SetCells(1, 2, QStringLiteral("plain"));
  auto click = [g](qint32 col, qint32 row) {
    const QPointF p = g->CellRect(col, row).center();
    g->MouseDown(mbLeft, {}, float(p.x()), float(p.y()));
    g->MouseUp(mbLeft, {}, float(p.x()), float(p.y()));
  };
  click(1, 1);
  EXPECT_TRUE(opened.isEmpty());  // Open is off by default
  g->Options()->URL()->SetDisplay(true);
  g->Options()->URL()->SetOpen(true);
  click(1, 1);
  // A click on plain text must add nothing, so the list below still has a single entry.
  click(1, 2);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
  // The lambda refers to a local list, so it must be taken out before the test ends.
  ShellOpen::SetOpener({});
  // The link paints in the link colour: some pixels of its text are that blue.
  g->ClearSelection();
  form.Show();
  const QImage shot = form.MakeScreenshot();
  const QRect r = g->CellRect(1, 1).toRect();
  // The wide tolerance also counts the softened edges of the letters.
  int blue = 0;
  for (int y = r.top(); y < r.bottom(); ++y)
    for (int x = r.left(); x < r.right(); ++x)
      if (NearColor(shot.pixel(x, y), TKitGrid::kUrlColor, 40)) ++blue;
  EXPECT_GT(blue, 10);
}

// The filter drop-down: the header button lists the column's values; choosing one shows only
// its rows (others keep their cells and indexes), clicks, keys and painting skip the hidden
// rows, a cell change refilters and "(All)" shows everything again. A million rows cost
// only their stored cells.
TEST(KitGrid, FilterDropDownShowsOnlyTheChosenValuesRows) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 1000000);
  const char* values[] = {"a", "b", "a", "", "c", "a"};
  for (int i = 0; i < 6; ++i) {
    if (*values[i]) g->SetCells(1, i + 1, QString::fromLatin1(values[i]));
    g->SetCells(2, i + 1, QString::number(i + 1));
  }
  EXPECT_TRUE(g->FilterButtonRect(1).isEmpty());  // off by default
  g->Options()->Filtering()->SetDropDown(true);
  const QRectF button = g->FilterButtonRect(1);
  ASSERT_FALSE(button.isEmpty());
  EXPECT_TRUE(g->CellRect(1, 0).contains(button));
  int changed = 0;
  g->OnFilterChanged = TNotifyEvent::Make(&changed, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  g->MouseDown(mbLeft, {}, float(button.center().x()), float(button.center().y()));
  g->MouseUp(mbLeft, {}, float(button.center().x()), float(button.center().y()));
  TPopupMenu* menu = g->FilterMenu();
  // "(All)" plus the three different values a, b and c; the blank cell in row 4 gets no entry.
  ASSERT_EQ(menu->ItemsCount(), 4);
  EXPECT_EQ(menu->Items(0)->Text(), QStringLiteral("(All)"));
  EXPECT_EQ(menu->Items(1)->Text(), QStringLiteral("a"));
  menu->CloseMenu();
  // The entry is clicked through the menu item, so the test needs no pointer position inside the
  // popup.
  menu->Items(1)->Click();
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(g->FilterActive());
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("2"));  // hidden rows keep their cells
  // Turns a position among the shown rows into the grid's own row index: 24 for the header, 24 for
  // each row above, and 12 to reach the middle. Returns -1 where there is no row.
  auto rowAt = [g](int shownIndex) {
    qint32 col, row;
    const float y = 24 + 24 * shownIndex + 12;
    return g->CellAtPoint(100, y, col, row) ? row : -1;
  };
  // Rows 1, 3 and 6 hold "a". They close up on the screen but keep their indexes, and below them
  // there is nothing to hit.
  EXPECT_EQ(rowAt(0), 1);
  EXPECT_EQ(rowAt(1), 3);
  EXPECT_EQ(rowAt(2), 6);
  EXPECT_EQ(rowAt(3), -1);
  // The scrollable height counts shown rows only: 24 + 72 = 96 and not a million rows.
  EXPECT_FLOAT_EQ(g->ContentHeight(), 24 + 3 * 24);
  EXPECT_FALSE(g->RowShown(2));
  EXPECT_FALSE(g->SelectCell(1, 2));
  ASSERT_TRUE(g->SelectCell(1, 1));
  quint16 key = VirtualKeys::vkDown;
  QChar ch;
  // Down from row 1 must jump over the hidden row 2.
  g->KeyDown(key, ch, {});
  EXPECT_EQ(g->FocusedRow(), 3);
  form.Show();
  g->MakeScreenshot();
  // Three columns by four rows, the header included, are the most that may be painted.
  EXPECT_LE(g->LastPaintedCellCount(), 3 * 4);
  g->SetCells(1, 2, QStringLiteral("a"));  // now it matches
  EXPECT_EQ(rowAt(1), 2);
  g->SetSelection({1, 6, 1, 6});
  menu->Items(0)->Click();  // "(All)"
  EXPECT_FALSE(g->FilterActive());
  // With all rows back, the fourth one shown is row 4 again.
  EXPECT_EQ(rowAt(3), 4);
  // Choosing a value and choosing "(All)" count; the refilter caused by the cell change did not
  // fire the event.
  EXPECT_EQ(changed, 2);
}

TEST(KitGrid, GeometryWithExceptionsAndScrolling) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 10, 100);
  g->Options()->Scrolling()->SetPixelScrolling(true);
  g->SetRowHeights(3, 50);
  g->SetColumnWidths(1, 100);
  // Left is 64 + 100 for columns 0 and 1; top is 72 for rows 0 to 2 plus the 50 of row 3, so 122.
  EXPECT_EQ(g->CellRect(2, 4), QRectF(64 + 100, 3 * 24 + 50, 64, 24));
  qint32 c, r;
  ASSERT_TRUE(g->CellAtPoint(64 + 100 + 1, 3 * 24 + 50 + 1, c, r));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 4);
  // y = 121 is the last whole pixel of row 3, which reaches from 72 to 122.
  ASSERT_TRUE(g->CellAtPoint(10, 3 * 24 + 49, c, r));
  EXPECT_EQ(r, 3);
  g->SetTopRow(20);
  EXPECT_EQ(g->TopRow(), 20);
  // Fixed rows and columns stay put; the others move up.
  EXPECT_EQ(g->CellRect(0, 0).top(), 0);
  // The top row begins right under the fixed row, which takes 24 pixels.
  EXPECT_EQ(g->CellRect(1, 20).top(), 24);
  g->ScrollToCell(1, 99);
  // Scrolling down to a cell goes only as far as needed: its lower edge meets the grid's. The
  // small tolerance absorbs float rounding.
  EXPECT_NEAR(g->CellRect(1, 99).bottom(), g->Height(), 0.01);
  g->ScrollToCell(1, 1);
  EXPECT_EQ(g->TopRow(), 1);
  EXPECT_EQ(g->CellRect(1, 1).top(), 24);
}

TEST(KitGrid, WholeRowScrollingKeepsRowsAligned) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 100);
  g->ScrollTo(0, 37);  // between rows
  // Without pixel scrolling the offset must rest on a multiple of the row height: 37 becomes 24.
  EXPECT_EQ(std::fmod(g->ScrollY(), 24.0f), 0.0f);
  g->MouseWheel({}, -120);
  // Row 1 is the first below the fixed row, the offset of 24 adds one, and a wheel notch of -120
  // adds three rows: 5.
  EXPECT_EQ(g->TopRow(), 1 + 1 + 3);
}

TEST(KitGrid, OnlyVisibleCellsPaint) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 100, 1000000);
  g->SetTopRow(500000);
  (void)g->MakeScreenshot();
  // 200 / 24 + 2 = 10 rows and 300 / 64 + 2 = 6 columns, so at most 60 cells. The 2 allows for
  // cells cut off at either edge.
  const qint32 visibleRows = 200 / 24 + 2, visibleCols = 300 / 64 + 2;
  EXPECT_LE(g->LastPaintedCellCount(), visibleRows * visibleCols);
  // The upper limit alone would also pass if nothing had been painted.
  EXPECT_GT(g->LastPaintedCellCount(), 0);
}

TEST(KitGrid, StretchColumnFollowsTheWidth) {
  TForm form;
  TKitGrid* g = MakeGrid(form);
  StyleAsPropertyGrid(g);
  EXPECT_FLOAT_EQ(g->ColumnWidths(1), 300 - 120);
  // The other column keeps its 120, so the whole gain of 200 goes to the stretched one: 380.
  g->SetWidth(500);
  EXPECT_FLOAT_EQ(g->ColumnWidths(1), 500 - 120);
  EXPECT_FLOAT_EQ(g->ColumnWidths(0), 120);
}

TEST(KitGrid, ClickSelectsAskingOnSelectCellThenReports) {
  TForm form;
  TKitGrid* g = MakeGrid(form);
  CellLog clicks, asks;
  g->OnCellClick = MakeEvent<TKitGridCellEvent>(&clicks, &CellLog::Hit);
  g->OnSelectCell = MakeEvent<TKitGridSelectCellEvent>(&asks, &CellLog::Ask);
  const QPointF p = g->CellRect(2, 3).center();
  g->MouseDown(mbLeft, {}, float(p.x()), float(p.y()));
  g->MouseUp(mbLeft, {}, float(p.x()), float(p.y()));
  EXPECT_EQ(clicks.cells, (QList<QPair<qint32, qint32>>{{2, 3}}));
  EXPECT_EQ(g->Selection(), (TKitGridCellRecRange{2, 3, 2, 3}));
  asks.allow = false;
  // A refusal by OnSelectCell makes SelectCell return false and leaves the earlier selection in
  // place.
  EXPECT_FALSE(g->SelectCell(1, 1));
  EXPECT_EQ(g->Selection(), (TKitGridCellRecRange{2, 3, 2, 3}));
  g->Options()->Selection()->SetMode(smSingleRow);
  asks.allow = true;
  EXPECT_TRUE(g->SelectCell(1, 5));
  // In row mode the range runs from the first scrolling column, 1, to the last, 3; the fixed
  // column 0 is not part of it.
  EXPECT_EQ(g->Selection(), (TKitGridCellRecRange{1, 5, 3, 5}));
  EXPECT_FALSE(g->SelectCell(0, 5));  // fixed column
}

TEST(KitGrid, PropertyGridPresetPaintsSelectedCellsAccentWithWhiteText) {
  TForm form;
  TKitGrid* g = MakeGrid(form);
  StyleAsPropertyGrid(g);
  g->SetRowCount(3);
  for (qint32 r = 0; r < 3; ++r) {
    // Wide letters give plenty of text pixels for the colour counts below.
    g->SetCells(0, r, QStringLiteral("WWWWWW"));
    g->SetCells(1, r, QStringLiteral("Value"));
  }
  ASSERT_TRUE(g->SelectCell(0, 1));
  const QImage img = g->MakeScreenshot();
  // Rows 1 and 2 hold the same text, so the selection is the only difference between the two
  // rectangles.
  const QRectF sel = g->CellRect(0, 1), other = g->CellRect(0, 2);
  // Three pixels in from the right edge the cell shows its fill, past the end of the text.
  EXPECT_TRUE(NearColor(PixelAt(img, int(sel.right()) - 3, int(sel.center().y())), 0xFF1F61B0));
  EXPECT_TRUE(NearColor(PixelAt(img, int(other.right()) - 3, int(other.center().y())), 0xFFFFFFFF));
  // Text is looked for in the left part of each cell, inset from the edges so that grid lines do
  // not count. The tolerances admit softened letter edges.
  int white = 0, dark = 0;
  for (int x = int(sel.left()) + 4; x < int(sel.left()) + 60; ++x)
    for (int y = int(sel.top()) + 2; y < int(sel.bottom()) - 2; ++y) white += NearColor(PixelAt(img, x, y), 0xFFFFFFFF, 40);
  for (int x = int(other.left()) + 4; x < int(other.left()) + 60; ++x)
    for (int y = int(other.top()) + 2; y < int(other.bottom()) - 2; ++y) dark += NearColor(PixelAt(img, x, y), 0xFF141A24, 60);
  EXPECT_GT(white, 10);  // the text of the selected cell is white
  EXPECT_GT(dark, 10);
}

TEST(KitGrid, CellLayoutCallbackRecolours) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 3);
  // Without fixed cells row 1 is an ordinary row from y = 24 to 48.
  g->SetFixedRows(0);
  g->SetFixedColumns(0);
  struct Paint {
    static void Hit(void*, TObject*, qint32, qint32 row, TAlphaColor& fill, TAlphaColor&) {
      if (row == 1) fill = 0xFFC74D4D;
    }
  };
  // Only provides an address for the event's data pointer; the handler does not use it.
  int tag = 0;
  g->OnGetCellLayout = MakeEvent<TKitGridCellLayoutEvent>(&tag, &Paint::Hit);
  const QImage img = g->MakeScreenshot();
  EXPECT_TRUE(NearColor(PixelAt(img, 10, 24 + 10), 0xFFC74D4D));
  // Row 0 is painted through the same callback and must keep its own fill.
  EXPECT_FALSE(NearColor(PixelAt(img, 10, 10), 0xFFC74D4D));
}

TEST(KitGridDatabaseAdapter, SnapshotShowsHeaderAndRecordsAndIgnoresLaterEdits) {
  TForm form;
  TKitGrid* g = MakeGrid(form);
  TFDMemTable table;
  table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
  table.FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
  table.CreateDataSet();
  for (auto [id, name] : {std::pair{1, "a"}, std::pair{2, "b"}}) {
    table.Append();
    table.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
    table.Post();
  }
  TDataSource source;
  source.SetDataSet(&table);
  TKitGridDatabaseAdapter adapter;
  // Keeps the four columns of the grid although the table has two fields; the stretched widths
  // must then cover the empty ones as well.
  adapter.SetAutoRemoveColumns(false);
  adapter.SetGrid(g);
  adapter.SetDataSource(&source);
  adapter.SetActive(true);
  adapter.StretchColumnsToWidth();
  // Copies the records into the grid and lets go of the source, so the changes made below must not
  // reach the cells.
  adapter.LoadAllDataAndDisconnect();
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("ID"));
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("NAME"));
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("1"));
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("b"));
  // The header and two records replace the ten rows the grid began with.
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->ColumnCount(), 4);  // column removal off: the grid keeps its columns
  float total = 0;
  for (qint32 c = 0; c < g->ColumnCount(); ++c) total += g->ColumnWidths(c);
  EXPECT_NEAR(total, g->Width(), 0.5);
  // One existing record is changed and one is added, to test both kinds of update against the
  // snapshot.
  table.Last();
  table.Edit();
  table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("changed"));
  table.Post();
  table.Append();
  table.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
  table.Post();
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("b"));
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_FALSE(adapter.Active());
  EXPECT_EQ(adapter.DataSource(), nullptr);
}

TEST(KitGridDatabaseAdapter, ActiveAdapterFollowsTheDatasetAndSurvivesItsSourceGoing) {
  TForm form;
  TKitGrid* g = MakeGrid(form);
  TFDMemTable table;
  table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
  table.CreateDataSet();
  // Held by pointer so that the source can be destroyed while the adapter is still alive.
  auto source = std::make_unique<TDataSource>();
  source->SetDataSet(&table);
  TKitGridDatabaseAdapter adapter;
  adapter.SetGrid(g);
  adapter.SetDataSource(source.get());
  adapter.SetActive(true);
  EXPECT_EQ(g->ColumnCount(), 1);  // columns follow the fields
  table.Append();
  table.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
  table.Post();
  // The posted record appears without a call to LoadData, because the adapter is active.
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("7"));
  source.reset();
  // The adapter must notice the destruction; keeping the old pointer would make the LoadData call
  // below read freed memory.
  EXPECT_EQ(adapter.DataSource(), nullptr);
  adapter.LoadData();  // no source: an empty grid with its header row
  EXPECT_EQ(g->RowCount(), 1);
}

TEST(KitGrid, OptionsAndLooksStreamThroughFormText) {
  QvRegisterKitClasses();
  TForm form;
  form.SetName(QStringLiteral("F"));
  // No rows at all, so the count of 0 must itself survive the round trip.
  TKitGrid* g = MakeGrid(form, 2, 0);
  g->SetName(QStringLiteral("G"));
  g->Options()->Editing()->SetEnabled(false);
  g->Options()->Columns()->SetStretch(true);
  g->Options()->Columns()->SetStretchColumn(1);
  g->Options()->Selection()->SetMode(smSingleRow);
  g->Appearance()->SelectedLayout()->Fill()->SetColor(0xFF9ACD32);
  g->SetDefaultRowHeight(22);
  TFormText writer;
  const QString text = writer.Write(&form);
  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* g2 = dynamic_cast<TKitGrid*>(back.FindComponent(QStringLiteral("G")));
  ASSERT_NE(g2, nullptr);
  // Options sit in nested objects, so these checks show that values are written and read back at
  // that depth.
  EXPECT_FALSE(g2->Options()->Editing()->Enabled()) << text.toStdString();
  EXPECT_TRUE(g2->Options()->Columns()->Stretch());
  EXPECT_EQ(g2->Options()->Columns()->StretchColumn(), 1);
  EXPECT_EQ(g2->Options()->Selection()->Mode(), smSingleRow);
  EXPECT_EQ(g2->Appearance()->SelectedLayout()->Fill()->Color(), 0xFF9ACD32u);
  EXPECT_EQ(g2->ColumnCount(), 2);
  EXPECT_EQ(g2->RowCount(), 0);
  EXPECT_FLOAT_EQ(g2->DefaultRowHeight(), 22);
}

TEST(KitGrid, ScrollBarsShowForLargeContentAndScrollByDragAndTrack) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 1000);
  g->Options()->Scrolling()->SetPixelScrolling(true);
  const TKitScrollBar& v = g->VertScrollBar();
  ASSERT_TRUE(v.Shown());
  // Three columns take 192 of the 300 pixels.
  EXPECT_FALSE(g->HorzScrollBar().Shown());  // three columns fit
  const QRectF thumb = v.Thumb();
  // In proportion to 1000 rows of 24 the thumb would be under two pixels high, so the minimum has
  // to apply.
  EXPECT_GE(thumb.height(), TKitScrollBar::kMinThumb);
  // A press on the track below the thumb pages down.
  g->MouseDown(mbLeft, {}, float(thumb.center().x()), float(v.Track.bottom()) - 2);
  g->MouseUp(mbLeft, {}, float(thumb.center().x()), float(v.Track.bottom()) - 2);
  // A page is the height below the fixed row, 200 - 24 = 176.
  EXPECT_FLOAT_EQ(g->ScrollY(), g->Height() - 24);
  // Dragging the thumb to the end shows the last row.
  const QRectF t2 = g->VertScrollBar().Thumb();
  g->MouseDown(mbLeft, {}, float(t2.center().x()), float(t2.center().y()));
  // A position far past the track must be held at the end of the scroll range.
  g->MouseMove(TShiftState{ssLeft}, float(t2.center().x()), 10000);
  g->MouseUp(mbLeft, {}, float(t2.center().x()), 10000);
  EXPECT_NEAR(g->CellRect(1, 999).bottom(), g->Height(), 0.01);
  g->Options()->ScrollBars()->SetShowVertical(false);
  EXPECT_FALSE(g->VertScrollBar().Shown());
}

namespace {
// Records the text offered by OnCellEdit and answers with accept, which decides whether the grid
// stores it.
struct EditLog {
  QStringList values;
  bool accept = true;
  static void Hit(void* d, TObject*, qint32, qint32, QString& value, bool& ok) {
    auto* l = static_cast<EditLog*>(d);
    l->values << value;
    ok = l->accept;
  }
};
// Sends a key without a character straight to the control, so the result does not depend on which
// window has the focus.
void PressKey(TEdit* e, quint16 k) {
  QChar ch;
  static_cast<TControl*>(e)->KeyDown(k, ch, {});
}
}  // namespace

TEST(KitGrid, DoubleClickEditsACellReturnStoresEscapeCancels) {
  TForm form;
  form.Show();
  TKitGrid* g = MakeGrid(form);
  g->SetCells(2, 3, QStringLiteral("old"));
  EditLog log;
  g->OnCellEdit = MakeEvent<TKitGridCellEditEvent>(&log, &EditLog::Hit);
  const QPointF p = g->CellRect(2, 3).center();
  // DblClick takes no position, so the press before it must tell the grid which cell is meant.
  g->MouseDown(mbLeft, {}, float(p.x()), float(p.y()));
  g->MouseUp(mbLeft, {}, float(p.x()), float(p.y()));
  g->DblClick();
  ASSERT_TRUE(g->IsEditing());
  TEdit* e = g->Editor();
  EXPECT_EQ(e->Text(), QStringLiteral("old"));
  // The editor must cover the cell exactly, so the form's and the grid's coordinates have to
  // agree; the grid sits at the form's origin.
  EXPECT_EQ(e->BoundsRect(), g->CellRect(2, 3));
  e->LineEdit()->setText(QStringLiteral("new"));
  PressKey(e, VirtualKeys::vkReturn);
  EXPECT_FALSE(g->IsEditing());
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("new"));
  EXPECT_EQ(log.values, QStringList{"new"});
  ASSERT_TRUE(g->BeginEdit(2, 3));
  g->Editor()->LineEdit()->setText(QStringLiteral("dropped"));
  // Escape closes the editor without storing, so the text from the first edit stays.
  PressKey(g->Editor(), VirtualKeys::vkEscape);
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("new"));
  log.accept = false;
  ASSERT_TRUE(g->BeginEdit(2, 3));
  g->Editor()->LineEdit()->setText(QStringLiteral("refused"));
  // The argument asks for the text to be stored, but the handler's refusal has the last word.
  g->EndEdit(true);
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("new"));
  EXPECT_FALSE(g->BeginEdit(0, 3));  // a fixed cell
  g->Options()->Editing()->SetEnabled(false);
  EXPECT_FALSE(g->BeginEdit(2, 3));
}

TEST(KitGrid, TouchScrollingDragsTheViewAndTapsSelect) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 100);
  g->Options()->Mouse()->SetTouchScrolling(true);
  g->Options()->Scrolling()->SetPixelScrolling(true);
  CellLog clicks;
  g->OnCellClick = MakeEvent<TKitGridCellEvent>(&clicks, &CellLog::Hit);
  g->MouseDown(mbLeft, {}, 100, 150);
  // The pointer goes up by 60 pixels, and the content follows it one to one.
  g->MouseMove(TShiftState{ssLeft}, 100, 90);
  g->MouseUp(mbLeft, {}, 100, 90);
  EXPECT_FLOAT_EQ(g->ScrollY(), 60);
  EXPECT_TRUE(clicks.cells.isEmpty());
  EXPECT_EQ(g->FocusedRow(), -1);  // a drag selects nothing
  // At an offset of 60, row 10 lies from y = 180 to 204; its middle at 192 is still inside the
  // grid's 200. Pressing and releasing at one point makes it a tap.
  const QPointF p = g->CellRect(1, 10).center();
  g->MouseDown(mbLeft, {}, float(p.x()), float(p.y()));
  g->MouseUp(mbLeft, {}, float(p.x()), float(p.y()));
  EXPECT_EQ(g->FocusedRow(), 10);
  EXPECT_EQ(clicks.cells.size(), 1);
}

TEST(KitGrid, AutoSizeColumnsFitsTheLongestText) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 3, 5);
  g->SetCells(1, 2, QStringLiteral("a much longer text than the rest"));
  g->SetCells(2, 2, QStringLiteral("x"));
  g->AutoSizeColumns(true, 0);
  // The margin of 50 makes sure that the long text decided the width and not the padding, which
  // each column gets.
  EXPECT_GT(g->ColumnWidths(1), g->ColumnWidths(2) + 50);
  EXPECT_FLOAT_EQ(g->ColumnWidths(0), 8);  // empty: the padding of the cell only
}

// Bands (one of the Pro grid's looks): every second scrolling row takes the band layout's fill,
// counted from the first scrolling row; the selection's looks still win; off, all rows are normal.
TEST(KitGrid, BandsFillEverySecondScrollingRow) {
  TForm form;
  TKitGrid* g = MakeGrid(form, 4, 8);
  g->SetFixedRows(1);
  g->SetFixedColumns(0);
  // With a height of 30 rows 1 to 4 end at y = 150, so they can be sampled without scrolling.
  g->SetDefaultRowHeight(30);
  g->Options()->Bands()->SetEnabled(true);
  g->Options()->Selection()->SetMode(smSingleRow);
  TKitGridAppearance* a = g->Appearance();
  a->NormalLayout()->Fill()->SetColor(0xFFFFFFFF);
  a->BandLayout()->Fill()->SetColor(0xFFF5F5F5);
  a->SelectedLayout()->Fill()->SetColor(0xFF9ACD32);
  a->FocusedLayout()->Fill()->SetColor(0xFF008000);
  // Takes a new screenshot at each call, so it sees the current options. Four pixels above the
  // lower edge it meets the fill, clear of the grid line.
  auto fillAt = [g](qint32 col, qint32 row) {
    const QRectF r = g->CellRect(col, row);
    return PixelAt(g->MakeScreenshot(), int(r.center().x()), int(r.bottom()) - 4);
  };
  EXPECT_TRUE(NearColor(fillAt(1, 1), 0xFFFFFFFF));
  // The band's grey is only 10 steps per channel from white, so a tolerance of 2 is needed to tell
  // them apart. Row 1 is the first scrolling row and stays normal, which makes 2 and 4 the bands.
  EXPECT_TRUE(NearColor(fillAt(1, 2), 0xFFF5F5F5, 2));
  EXPECT_TRUE(NearColor(fillAt(1, 3), 0xFFFFFFFF));
  EXPECT_TRUE(NearColor(fillAt(1, 4), 0xFFF5F5F5, 2));
  // Row 4 is a band, so the selection has to win over it: the focused cell takes its own fill and
  // the rest of the row the selected one.
  ASSERT_TRUE(g->SelectCell(0, 4));
  EXPECT_TRUE(NearColor(fillAt(2, 4), 0xFF9ACD32));
  EXPECT_TRUE(NearColor(fillAt(0, 4), 0xFF008000));
  g->Options()->Bands()->SetEnabled(false);
  // Row 2 was a band before; with bands off it goes back to the normal fill.
  EXPECT_TRUE(NearColor(fillAt(1, 2), 0xFFFFFFFF));
}
