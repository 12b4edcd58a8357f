// Grids: columns and cells, selection and its events, clicks, keys, wheel scrolling,
// painting at known points, and form text.
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"
#include "platform/ui/form.h"
#include "platform/ui/edits.h"
#include "platform/ui/grid.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives string grids directly through their mouse, key, wheel and paint methods and checks
// selection, viewport, texts and pixels. Most tests start from MakeGrid, whose sizes explain the
// numbers: a 24 pixel header, rows of 21, columns of 60 and 76 pixels of height left for rows.
// Where events matter, a GridEvents is bound first; the handlers reach it by its address, so it
// must stay in place while the grid raises events. The form text and cell editor tests build their
// own grids, one from text and one inside a shown form.
struct GridEvents {
  QList<QPair<TObject*, int>> Clicks;
  QList<QPair<int, int>> Asked;
  bool Allow = true;
  int SelChanges = 0;
  static void Click(void* d, TObject*, TObject* column, qint32 row) { static_cast<GridEvents*>(d)->Clicks.append({column, row}); }
  static void Select(void* d, TObject*, qint32 col, qint32 row, bool& can) {
    auto* self = static_cast<GridEvents*>(d);
    self->Asked.append({col, row});
    // The answer travels back through the reference; with false, SelectCell fails and the
    // selection stays where it was.
    can = self->Allow;
  }
  static void Changed(void* d, TObject*) { ++static_cast<GridEvents*>(d)->SelChanges; }
  void Bind(TGrid& g) {
    // The type arguments repeat the handler's parameters after the leading data pointer, which
    // carries this.
    static_cast<TMethod&>(g.OnCellClick) = TEventOf<TObject*, TObject*, qint32>::Make(this, &Click);
    static_cast<TMethod&>(g.OnSelectCell) = TEventOf<TObject*, qint32, qint32, bool&>::Make(this, &Select);
    g.OnSelChanged = TNotifyEvent::Make(this, &Changed);
  }
};

// A string grid of three 60-wide columns and `rows` rows, 200 x 100.
std::unique_ptr<TStringGrid> MakeGrid(int rows) {
  auto g = std::make_unique<TStringGrid>();
  // The three columns take 180 of the 200 pixels, leaving a strip of 20 that belongs to no cell.
  g->SetBounds(0, 0, 200, 100);
  for (const char* h : {"Name", "City", "Age"}) g->AddColumn(QString::fromLatin1(h))->SetWidth(60);
  g->SetRowCount(rows);
  return g;
}

// The image has the control's own size and origin, so a pixel position equals a control position.
// Whatever the control does not paint stays transparent.
QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  c.Paint(p);
  // Painting has to end while the image is still in place, before it is returned.
  p.end();
  return img;
}

}  // namespace

TEST(Grid, ColumnsAndCells) {
  auto g = MakeGrid(5);
  EXPECT_EQ(g->ColumnCount(), 3);
  EXPECT_EQ(g->Columns(1)->Header(), QStringLiteral("City"));
  EXPECT_EQ(g->Columns(2)->ColumnIndex(), 2);
  EXPECT_TRUE(g->Columns(0)->InheritsFrom(TStringColumn::StaticClass()));
  // Index 3 is one past the last column: ColumnByIndex answers null, where Columns throws.
  EXPECT_EQ(g->ColumnByIndex(3), nullptr);
  EXPECT_THROW(g->Columns(3), EListError);

  g->SetCells(0, 0, QStringLiteral("Ada"));
  g->SetCells(1, 4, QStringLiteral("Paris"));
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("Ada"));
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("Paris"));
  EXPECT_EQ(g->Cells(2, 2), QString());
  // One step outside on each of the four sides reads as an empty text, without an exception.
  for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 5}}) EXPECT_EQ(g->Cells(c, r), QString()) << c << "," << r;
  // Writes at a negative position or past the last column must not throw either.
  g->SetCells(-1, 0, QStringLiteral("x"));
  g->SetCells(7, 0, QStringLiteral("x"));
  g->SetCells(0, -2, QStringLiteral("x"));
  // A row beyond the rows is kept and shows once the rows reach it.
  g->SetCells(2, 9, QStringLiteral("late"));
  EXPECT_EQ(g->Cells(2, 9), QString());
  g->SetRowCount(10);
  EXPECT_EQ(g->Cells(2, 9), QStringLiteral("late"));
  g->SetRowCount(-3);  // ignored
  EXPECT_EQ(g->RowCount(), 10);

  // Removing a column shifts the others; its texts go with it.
  TColumn* first = g->Columns(0);
  first->SetParent(nullptr);
  TObject::Free(first);
  EXPECT_EQ(g->ColumnCount(), 2);
  // Paris was stored in column 1; with column 0 gone it is found at index 0, still in row 4.
  EXPECT_EQ(g->Cells(0, 4), QStringLiteral("Paris"));
}

TEST(Grid, SelectionAsksAndReports) {
  auto g = MakeGrid(4);
  GridEvents ev;
  ev.Bind(*g);
  EXPECT_EQ(g->Selected(), -1);
  EXPECT_TRUE(g->SelectCell(1, 2));
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), 1);
  // Row and column changed together, yet the change is reported once.
  EXPECT_EQ(ev.SelChanges, 1);
  ev.Allow = false;
  EXPECT_FALSE(g->SelectCell(0, 0));
  EXPECT_EQ(g->Row(), 2);
  // The handler was asked for (1, 2) and for the refused (0, 0).
  EXPECT_EQ(ev.Asked.size(), 2);
  EXPECT_FALSE(g->SelectCell(5, 0));  // out of range: not even asked
  EXPECT_FALSE(g->SelectCell(0, 4));
  EXPECT_EQ(ev.Asked.size(), 2);
  // Allowed again, so the checks below do not depend on whether shrinking the grid asks the
  // handler.
  ev.Allow = true;
  // Fewer rows drop the selection to the last row.
  g->SetRowCount(2);
  // Row 2 was selected; with rows 0 and 1 left it becomes 1, and with none left -1.
  EXPECT_EQ(g->Selected(), 1);
  g->SetRowCount(0);
  EXPECT_EQ(g->Selected(), -1);
}

TEST(Grid, ClicksSelectAndReportTheCell) {
  auto g = MakeGrid(4);
  GridEvents ev;
  ev.Bind(*g);
  // Row 1 of column 1: x 60..120, y 24 + 21 .. 24 + 42.
  g->MouseDown(TMouseButton::mbLeft, TShiftState(), 90, 24 + 21 + 10);
  // The release is a pixel off in both directions but in the same cell, which is enough for a
  // click.
  g->MouseUp(TMouseButton::mbLeft, TShiftState(), 91, 24 + 21 + 11);
  ASSERT_EQ(ev.Clicks.size(), 1);
  EXPECT_EQ(ev.Clicks[0].first, g->Columns(1));
  EXPECT_EQ(ev.Clicks[0].second, 1);
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Col(), 1);
  // The header, the empty area right of the columns and below the rows take no cell.
  g->SetRowCount(2);  // rows end at y = 66
  // In turn: y 10 is inside the header, x 190 is past the columns' end at 180, and y 80 is below
  // 66.
  for (auto [x, y] : {std::pair{90.f, 10.f}, {190.f, 50.f}, {30.f, 80.f}}) {
    g->MouseDown(TMouseButton::mbLeft, TShiftState(), x, y);
    g->MouseUp(TMouseButton::mbLeft, TShiftState(), x, y);
  }
  EXPECT_EQ(ev.Clicks.size(), 1);
  // Released over another cell: no click.
  g->MouseDown(TMouseButton::mbLeft, TShiftState(), 10, 30);
  // Press in column 0, release in column 2 of the same row: another column alone cancels the
  // click.
  g->MouseUp(TMouseButton::mbLeft, TShiftState(), 130, 30);
  EXPECT_EQ(ev.Clicks.size(), 1);
  g->SetRowCount(4);
  int col = 0, row = 0;
  // Column 2 spans x 120 to 180 and row 3 starts at y 87, so (179, 88) lies just inside both.
  EXPECT_TRUE(g->CellAt(QPointF(179, 24 + 3 * 21 + 1), col, row));
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 3);
}

TEST(Grid, KeysMoveTheSelectionAndScrollIt) {
  auto g = MakeGrid(20);
  g->SelectCell(0, 0);
  quint16 key = VirtualKeys::vkDown;
  QChar ch;
  g->KeyDown(key, ch, TShiftState());
  // The key is passed by reference, and a zero afterwards means the grid has used it.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(g->Row(), 1);
  key = VirtualKeys::vkEnd;
  g->KeyDown(key, ch, TShiftState());
  EXPECT_EQ(g->Row(), 19);
  // The last row is in view: 100 - 24 = 76 pixels show 3 whole rows.
  EXPECT_EQ(g->VisibleRows(), 3);
  // All rows take 420 pixels; less the 76 visible, the offset is 344. The last row sits flush with
  // the bottom, and the top one is cut.
  EXPECT_FLOAT_EQ(g->ViewportY(), 20 * 21 - 76);
  key = VirtualKeys::vkRight;
  g->KeyDown(key, ch, TShiftState());
  // The key must be set again before each call, because the grid clears it. Three steps from
  // column 0 stop at column 2 without wrapping.
  key = VirtualKeys::vkRight;
  g->KeyDown(key, ch, TShiftState());
  key = VirtualKeys::vkRight;
  g->KeyDown(key, ch, TShiftState());
  EXPECT_EQ(g->Col(), 2);
  key = VirtualKeys::vkHome;
  g->KeyDown(key, ch, TShiftState());
  EXPECT_EQ(g->Row(), 0);
  EXPECT_FLOAT_EQ(g->ViewportY(), 0);
  key = 'A';
  g->KeyDown(key, ch, TShiftState());
  EXPECT_EQ(key, 'A');  // other keys go on
}

TEST(Grid, WheelScrollsThreeRowsANotchWithinTheRows) {
  auto g = MakeGrid(100);
  // One notch is 120, and a negative delta scrolls down: 3 rows of 21 give 63, which makes row 3
  // the top row.
  EXPECT_TRUE(g->MouseWheel(TShiftState(), -120));
  EXPECT_FLOAT_EQ(g->ViewportY(), 63);
  EXPECT_EQ(g->TopRow(), 3);
  g->MouseWheel(TShiftState(), -120 * 1000);
  // A thousand notches would reach 63000; the offset stops at 2100 - 76 = 2024.
  EXPECT_FLOAT_EQ(g->ViewportY(), 100 * 21 - 76);
  EXPECT_FALSE(g->MouseWheel(TShiftState(), -120));  // at the end: not handled
  g->MouseWheel(TShiftState(), 120 * 1000);
  EXPECT_FLOAT_EQ(g->ViewportY(), 0);
  // Shift scrolls sideways, within the columns' width (180 of 200: nothing to scroll).
  EXPECT_FALSE(g->MouseWheel(TShiftState{ssShift}, -120));
  // The columns now take 420 pixels against 200 visible, so a sideways step of 63 fits in the
  // range of 220.
  g->Columns(0)->SetWidth(300);
  EXPECT_TRUE(g->MouseWheel(TShiftState{ssShift}, -120));
  EXPECT_FLOAT_EQ(g->ViewportX(), 63);
  // A click lands on the scrolled cell.
  int col = -1, row = -1;
  g->SetViewportY(21 * 10);
  // The point is 2 pixels below the header; with the offset, (210 + 2) / 21 gives row 10.
  ASSERT_TRUE(g->CellAt(QPointF(5, 24 + 2), col, row));
  EXPECT_EQ(row, 10);
}

TEST(Grid, PaintsHeaderSelectionAndText) {
  auto g = MakeGrid(3);
  // The selected cell is in column 0, but the probe at x 150 lies in column 2, so it needs
  // whole-row selection.
  g->SetOptions(g->Options() + TGridOptions{TGridOption::RowSelect});
  g->SetCells(0, 0, QStringLiteral("WWWWWW"));
  g->SelectCell(0, 1);
  const QImage img = Painted(*g);
  EXPECT_EQ(TAlphaColor(img.pixel(100, 12)), 0xFFF1F5F9u);       // header fill
  EXPECT_EQ(TAlphaColor(img.pixel(150, 24 + 21 + 10)), 0xFFDCE6FFu);  // the selected row, whole width
  EXPECT_EQ(TAlphaColor(img.pixel(150, 24 + 10)), 0xFFFFFFFFu);   // an unselected row
  int dark = 0;
  // Counting dark pixels over the whole cell keeps the check independent of the font's exact glyph
  // shapes.
  for (int x = 0; x < 60; ++x)
    for (int y = 24; y < 45; ++y)
      if (qRed(img.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10);  // the text of cell (0, 0)
  // Without the header the rows start at the top.
  g->SetOptions(g->Options() - TGridOptions{TGridOption::Header});
  const QImage bare = Painted(*g);
  // Row 1 now starts at y 21 instead of 45.
  EXPECT_EQ(TAlphaColor(bare.pixel(150, 21 + 10)), 0xFFDCE6FFu);
}

TEST(Grid, FormTextReadsColumnsAsChildren) {
  const QString text = QStringLiteral(
      "object Grid1: TStringGrid\n"
      "  Size.Width = 300\n"
      "  RowCount = 4\n"
      "  Options = [ColLines, RowLines, RowSelect, Header]\n"
      "  object Col1: TStringColumn\n"
      "    Header = 'Name'\n"
      "    Width = 120\n"
      "  end\n"
      "  object Col2: TStringColumn\n"
      "    Header = 'City'\n"
      "  end\n"
      "end\n");
  TComponent root;
  TObjTextReader reader;
  // Columns join the grid through SetParent here. The root is a plain component, so casting it
  // gives null and nothing is parented to it.
  reader.OnSetParent = [](TComponent* child, TComponent* parent) {
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
  };
  QStringList errors;
  // Errors are gathered and marked handled, so that the check below can show their messages.
  reader.OnError = [&](const TObjReadError& e, bool& handled) {
    errors << e.Message;
    handled = true;
  };
  auto* g = dynamic_cast<TStringGrid*>(reader.ReadComponent(text, &root));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(g->ColumnCount(), 2);
  EXPECT_FLOAT_EQ(g->Columns(0)->Width(), 120);
  // Col2 states no width in the text and must keep the default.
  EXPECT_FLOAT_EQ(g->Columns(1)->Width(), TColumn::kDefaultWidth);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_TRUE(g->Options().Contains(TGridOption::RowSelect));
  EXPECT_FALSE(g->Options().Contains(TGridOption::Editing));

  TObjTextWriter writer;
  writer.LineBreak = QStringLiteral("\n");
  const std::vector<TObjProperty> props = writer.ObjectProperties(g->Columns(0), &root);
  // Only Header and Width were set on this column; other properties are left out of the list.
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0].Name, QStringLiteral("Header"));
  EXPECT_EQ(props[1].Name, QStringLiteral("Width"));
  const std::vector<TObjProperty> gridProps = writer.ObjectProperties(g, &root);
  bool sawOptions = false;
  for (const TObjProperty& p : gridProps)
    if (p.Name == QLatin1String("Options")) {
      sawOptions = true;
      EXPECT_EQ(p.Value.SetItems, (QStringList{QStringLiteral("ColLines"), QStringLiteral("RowLines"),
                                              QStringLiteral("RowSelect"), QStringLiteral("Header")}));
    }
  EXPECT_TRUE(sawOptions);
  TObject::Free(g);
}

TEST(Grid, HeaderEdgeDragResizesTheColumn) {
  auto g = MakeGrid(4);
  const float edge = float(g->CellRect(1, 0).right());
  // Two pixels past the edge, already over column 2, the grip still belongs to column 1, the one
  // left of the edge.
  EXPECT_EQ(g->ColumnResizeAt(edge + 2, 10), 1);
  EXPECT_EQ(g->ColumnResizeAt(edge + 2, 30), -1);  // below the header
  g->MouseDown(TMouseButton::mbLeft, TShiftState(), edge, 10);
  g->MouseMove(TShiftState{ssLeft}, edge + 25, 10);
  g->MouseUp(TMouseButton::mbLeft, TShiftState(), edge + 25, 10);
  EXPECT_FLOAT_EQ(g->Columns(1)->Width(), 60 + 25);
  EXPECT_EQ(g->Row(), -1);  // sizing selects nothing
  g->SetOptions(DefaultGridOptions().Exclude(TGridOption::ColumnResize));
  // The edge is fetched anew because the drag moved it; without the option even an exact hit finds
  // no column.
  EXPECT_EQ(g->ColumnResizeAt(float(g->CellRect(1, 0).right()), 10), -1);
}

TEST(Grid, CellEditorStoresOnReturnAndCancelsOnEscape) {
  TForm form;
  form.Show();
  auto* g = new TStringGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 300, 200);
  g->AddColumn(QStringLiteral("A"));
  g->AddColumn(QStringLiteral("B"))->SetReadOnly(true);
  g->SetRowCount(3);
  g->SetCells(0, 1, QStringLiteral("old"));
  g->SelectCell(0, 1);
  // The double click carries no position, so the cell to edit is the one selected just before.
  g->DblClick();
  ASSERT_TRUE(g->IsEditing());
  auto* e = dynamic_cast<TEdit*>(g->Editor());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Text(), QStringLiteral("old"));
  EXPECT_EQ(e->BoundsRect(), g->CellRect(0, 1));
  e->SetText(QStringLiteral("new"));
  quint16 key = VirtualKeys::vkReturn;
  QChar ch;
  // Return goes to the editor, not to the grid; the grid must then take the text and end the edit.
  static_cast<TControl*>(e)->KeyDown(key, ch, {});
  EXPECT_FALSE(g->IsEditing());
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("new"));
  ASSERT_TRUE(g->BeginEdit(0, 1));
  // The pointer is used again without asking for Editor(), so the grid has to keep the same editor
  // object between edits.
  e->SetText(QStringLiteral("dropped"));
  key = VirtualKeys::vkEscape;
  static_cast<TControl*>(e)->KeyDown(key, ch, {});
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("new"));
  EXPECT_FALSE(g->BeginEdit(1, 1));  // a read-only column
  g->SetReadOnly(true);
  // This cell could be edited before, so the refusal comes from the grid's own read-only state.
  EXPECT_FALSE(g->BeginEdit(0, 1));
}

TEST(Grid, TheCellDrawHookPaintsEachShownCellWithItsState) {
  auto g = MakeGrid(3);
  g->SetCells(1, 1, QStringLiteral("Izmir"));
  g->SelectCell(1, 1);
  QStringList seen;
  g->OnDrawColumnCell = [&](TCanvas& canvas, TColumn* column, const TRectF& bounds, int row, const QString& value,
                            TGridDrawStates state) {
    seen << QStringLiteral("%1,%2 %3 %4").arg(column->ColumnIndex()).arg(row).arg(value).arg(
                state.Contains(TGridDrawState::Selected) ? QStringLiteral("sel") : QStringLiteral("-"));
    if (column->ColumnIndex() == 1 && row == 1) {
      canvas.Fill()->SetColor(TAlphaColors::Red);
      canvas.FillRect(TRectF(bounds.Left - 50, bounds.Top, bounds.Right + 50, bounds.Bottom), 1);  // clipped to the cell
    }
  };
  QImage img = Painted(*g);
  // Three rows end at y 87, inside the height of 100, so all 3 x 3 cells are shown.
  ASSERT_EQ(seen.size(), 9);
  // Cells come row by row: row 1, column 1 is entry 1 * 3 + 1 = 4. Its left neighbour, entry 3, is
  // not marked selected.
  EXPECT_EQ(seen[4], QStringLiteral("1,1 Izmir sel"));
  EXPECT_EQ(seen[3], QStringLiteral("0,1  -"));
  const QRectF cell = g->CellRect(1, 1);
  EXPECT_EQ(img.pixelColor(cell.center().toPoint()), QColor(Qt::red));
  // The hook's rectangle starts 50 pixels left of the cell, so this point 10 pixels outside would
  // be red without clipping.
  EXPECT_NE(img.pixelColor(QPointF(cell.left() - 10, cell.center().y()).toPoint()), QColor(Qt::red));

  // Without default drawing, only the hook draws text: an unhooked cell text leaves no ink.
  g->SetCells(0, 2, QStringLiteral("WWWWWW"));
  g->OnDrawColumnCell = [](TCanvas&, TColumn*, const TRectF&, int, const QString&, TGridDrawStates) {};
  const QRectF textCell = g->CellRect(0, 2);
  auto ink = [&](const QImage& im) {
    int dark = 0;
    // One pixel is left out on each side, so that lines along the cell's edge do not count as
    // text.
    for (int x = int(textCell.left()) + 1; x < int(textCell.right()) - 1; ++x)
      for (int y = int(textCell.top()) + 1; y < int(textCell.bottom()) - 1; ++y)
        if (im.pixelColor(x, y).lightness() < 128) ++dark;
    return dark;
  };
  // The hook draws nothing, yet the text is there: a hook alone does not replace the default
  // drawing.
  EXPECT_GT(ink(Painted(*g)), 0);
  g->SetDefaultDrawing(false);
  EXPECT_EQ(ink(Painted(*g)), 0);
}
