// The Pro grid: its look on an offscreen form, the bounds rules of its cell access, the update
// depth, clicks as Qt events and dataset snapshots.
#include "components/pro/pro_grid.h"

#include "platform/data/datasource.h"
#include "platform/data/memtable.h"
#include "platform/kit/kitgridadapter.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/rtti.h"
#include "platform/typeinfo/value.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// The form owns the grid, so callers must not delete it. The form is not shown here: tests that
// need the peer or laid-out cells call Show themselves.
TQVProGrid* AddGrid(TForm& form) {
  form.SetBounds(0, 0, 400, 300);
  auto* g = new TQVProGrid(&form);
  g->SetName("Grid1");
  g->SetAnimationsEnabled(false);
  g->SetParent(&form);
  g->SetBounds(0, 0, 300, 200);
  return g;
}

// Coordinates are truncated to whole pixels and must lie inside the image. Cell rectangles can be
// used directly only while the screenshot has one pixel per grid unit.
QRgb PixelAt(const QImage& img, float x, float y) { return img.pixel(int(x), int(y)); }

// Receives the grid's events through the data pointer. Sender holds the source of the latest event
// of either kind, so it must be checked before the next one is sent.
struct TClicks {
  int Clicks = 0, Doubles = 0;
  TObject* Sender = nullptr;
  static void Click(void* d, TObject* s) {
    auto* c = static_cast<TClicks*>(d);
    ++c->Clicks;
    c->Sender = s;
  }
  static void Double(void* d, TObject* s) {
    auto* c = static_cast<TClicks*>(d);
    ++c->Doubles;
    c->Sender = s;
  }
};

// The fields have to be defined before CreateDataSet builds the table from them. The result is two
// records, which the grid shows as three rows once the field names take row 0.
void FillTable(TFDMemTable& table) {
  table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
  table.FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
  table.CreateDataSet();
  for (auto [id, name] : {std::pair{1, "Ada"}, std::pair{2, "Bo"}}) {
    table.Append();
    table.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
    table.Post();
  }
}

}  // namespace

TEST(ProGrid, ConstructionGivesThePackGridTheProLook) {
  TForm form;
  auto* g = AddGrid(form);
  TKitGrid* grid = g->Grid();
  // The inner grid belongs to the Pro grid and fills it, so its cell rectangles can be used as
  // positions in the Pro grid's screenshot below.
  EXPECT_EQ(grid->Owner(), g);
  EXPECT_EQ(grid->Parent(), g);
  EXPECT_EQ(grid->Align(), TAlignLayout::Client);
  EXPECT_EQ(g->ColumnCount(), 4);
  EXPECT_EQ(g->FixedColumns(), 0);
  EXPECT_FALSE(grid->Options()->Editing()->Enabled());
  EXPECT_TRUE(grid->Options()->Mouse()->TouchScrolling());
  EXPECT_TRUE(grid->Options()->Scrolling()->PixelScrolling());
  EXPECT_TRUE(grid->Options()->Bands()->Enabled());
  EXPECT_EQ(g->SelectedRow(), -1);
  EXPECT_EQ(g->DatabaseAdapter()->Grid(), grid);
  // The adapter is already tied to the grid's own data source, so ConnectDataSet needs no wiring
  // by the caller.
  EXPECT_EQ(g->DatabaseAdapter()->DataSource(), g->DataSource());
  EXPECT_FALSE(g->DatabaseAdapter()->AutoRemoveColumns());
  EXPECT_EQ(g->FixedLayoutFontColor(), 0xFF454545u);
  EXPECT_EQ(grid->Appearance()->FixedLayout()->Font()->Size(), 14);
  EXPECT_EQ(grid->Appearance()->GroupLayout()->Fill()->Color(), 0xFF6E93C3u);
  EXPECT_EQ(grid->Appearance()->SummaryLayout()->Fill()->Color(), 0xFFB9C5D5u);
  EXPECT_EQ(grid->Appearance()->FixedSelectedLayout()->Fill()->Color(), 0xFFB0C4DEu);

  // Header row, then rows in bands: normal, band, normal ... (fills away from the grid lines).
  form.Show();
  const QImage img = g->MakeScreenshot();
  // CellRect takes the column first, then the row. Row 0 is the header, row 1 has the normal fill
  // and row 2 the band fill.
  const QRectF header = grid->CellRect(1, 0), first = grid->CellRect(1, 1), second = grid->CellRect(1, 2);
  EXPECT_EQ(PixelAt(img, header.center().x(), header.top() + 3), 0xFFEEF2F9u);
  EXPECT_EQ(PixelAt(img, first.left() + 3, first.top() + 3), 0xFFF6F8FCu);
  EXPECT_EQ(PixelAt(img, second.left() + 3, second.top() + 3), 0xFFFFFFFEu);
  // Only a colour changes, so the rectangle measured before is still valid for the second
  // screenshot.
  g->SetNormalLayoutFillColor(0xFF336699);
  EXPECT_EQ(PixelAt(g->MakeScreenshot(), first.left() + 3, first.top() + 3), 0xFF336699u);
}

TEST(ProGrid, GettersGiveDefaultsOutsideAndSettersGrowTheGrid) {
  TForm form;
  auto* g = AddGrid(form);
  g->SetRowCount(1);
  g->SetRowCount(-3);  // ignored
  // A negative count is ignored rather than clamped to zero: the grid keeps its four columns, and
  // likewise its one row.
  g->SetColumnCount(-1);
  EXPECT_EQ(g->ColumnCount(), 4);
  EXPECT_EQ(g->RowCount(), 1);
  // Indexes start at 0, so writing column 5, row 10 grows the grid from 4 by 1 to 6 by 11.
  g->SetCell(5, 10, "x");
  EXPECT_EQ(g->ColumnCount(), 6);
  EXPECT_EQ(g->RowCount(), 11);
  EXPECT_EQ(g->GetCell(5, 10), "x");
  EXPECT_EQ(g->GetCellValue(5, 10), "x");
  // Reading outside the grid gives an empty text and, unlike writing, does not grow it.
  EXPECT_EQ(g->GetCell(5, 20), "");
  // Writes at a negative index are dropped, so the cell at (5, 10) remains the only stored one.
  g->SetCell(-1, 0, "y");
  g->SetCell(0, -1, "y");
  EXPECT_EQ(g->Grid()->StoredCellCount(), 1);
  EXPECT_EQ(g->ColumnCount(), 6);

  // Each getter's default outside (negative, at and beyond the counts).
  for (auto [c, r] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{6, 0}, std::pair{0, 11}}) {
    // The grid is 6 by 11 here, so column 6 and row 11 are the first indexes past the end. The
    // trace names the failing pair, since the checks below are shared by all four.
    SCOPED_TRACE(testing::Message() << c << "," << r);
    EXPECT_EQ(g->GetHorzAlignments(c, r), gtaLeading);
    EXPECT_EQ(g->GetVertAlignments(c, r), gtaLeading);
    EXPECT_EQ(g->GetCellColor(c, r), 0u);
    EXPECT_EQ(g->GetCellFontColor(c, r), 0u);
    EXPECT_EQ(g->GetFontSizes(c, r), 0.0f);
    EXPECT_EQ(g->GetFontStylesAt(c, r).Mask(), 0u);
    EXPECT_EQ(g->GetFontNames(c, r), "");
    EXPECT_EQ(g->GetCell(c, r), "");
  }
  EXPECT_EQ(g->GetColumnWidth(6), 0.0f);
  EXPECT_EQ(g->GetColumnWidth(-1), 0.0f);
  EXPECT_EQ(g->GetRowHeights(11), 0.0f);

  // The looks setters grow both axes; the size setters only their own.
  g->SetCellColor(7, 0, 0xFF112233);
  EXPECT_EQ(g->ColumnCount(), 8);
  EXPECT_EQ(g->GetCellColor(7, 0), 0xFF112233u);
  g->SetHorzAlignments(0, 12, gtaTrailing);
  EXPECT_EQ(g->RowCount(), 13);
  EXPECT_EQ(g->GetHorzAlignments(0, 12), gtaTrailing);
  // Column 9 makes ten columns and leaves the 13 rows alone. In the same way, the height for row
  // 20 below makes 21 rows and leaves the columns at ten.
  g->SetColumnWidth(9, 50);
  EXPECT_EQ(g->ColumnCount(), 10);
  EXPECT_EQ(g->RowCount(), 13);
  EXPECT_EQ(g->GetColumnWidth(9), 50.0f);
  g->SetRowHeights(20, 40);
  EXPECT_EQ(g->RowCount(), 21);
  EXPECT_EQ(g->ColumnCount(), 10);
  EXPECT_EQ(g->GetRowHeights(20), 40.0f);
  // Style, font name, size and colour are set on one cell and read back together, so a setter that
  // overwrote another's value would show.
  g->SetFontStylesAt(1, 1, TFontStyles({fsBold}));
  EXPECT_TRUE(g->GetFontStylesAt(1, 1).Contains(fsBold));
  g->SetFontNames(1, 1, "DejaVu Sans");
  g->SetFontSizes(1, 1, 17);
  g->SetCellFontColor(1, 1, 0xFF445566);
  EXPECT_EQ(g->GetFontNames(1, 1), "DejaVu Sans");
  EXPECT_EQ(g->GetFontSizes(1, 1), 17.0f);
  EXPECT_EQ(g->GetCellFontColor(1, 1), 0xFF445566u);
}

TEST(ProGrid, AFarCellCostsOneCell) {
  TForm form;
  auto* g = AddGrid(form);
  // The grid now spans about nine billion cells (9001 by 1000001). Storage must therefore follow
  // the cells written, not the counts; a full array would exhaust memory.
  g->SetCell(9000, 1000000, "far");
  EXPECT_EQ(g->ColumnCount(), 9001);
  EXPECT_EQ(g->RowCount(), 1000001);
  EXPECT_EQ(g->Grid()->StoredCellCount(), 1);
  EXPECT_EQ(g->GetCell(9000, 1000000), "far");
  (void)g->MakeScreenshot();
  // Painting must be bounded by what fits in the 300 by 200 view. A loop over all columns or rows
  // would go far past this limit.
  EXPECT_LT(g->Grid()->LastPaintedCellCount(), 200);
}

TEST(ProGrid, UpdateDepthNeverGoesBelowZero) {
  TForm form;
  auto* g = AddGrid(form);
  // An end without a begin is ignored. If it took the depth to -1, the next begin would only bring
  // it back to 0 and updates would not be held.
  g->GridEndUpdate();
  EXPECT_EQ(g->UpdateDepth(), 0);
  g->GridBeginUpdate();
  g->GridBeginUpdate();
  EXPECT_EQ(g->UpdateDepth(), 2);
  g->GridEndUpdate();
  g->GridEndUpdate();
  // The third end has no matching begin: the depth goes 2, 1, 0 and stays at 0.
  g->GridEndUpdate();
  EXPECT_EQ(g->UpdateDepth(), 0);
}

TEST(ProGrid, ClicksStoreTheCellAndCarryTheProGrid) {
  TForm form;
  auto* g = AddGrid(form);
  TClicks clicks;
  g->OnCellClick = TNotifyEvent::Make(&clicks, &TClicks::Click);
  g->OnCellDblClick = TNotifyEvent::Make(&clicks, &TClicks::Double);
  form.Show();
  // The peer is the Qt widget that receives the mouse events. It is fetched after Show, and the
  // test stops here if there is none.
  QWidget* peer = g->Grid()->Peer();
  ASSERT_NE(peer, nullptr);
  const QRectF cell = g->Grid()->CellRect(2, 3);
  const QPointF at = cell.center();
  // The press and release go to the same point, the middle of column 2, row 3, and together count
  // as one click.
  QMouseEvent press(QEvent::MouseButtonPress, at, peer->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(peer, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, peer->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(peer, &release);
  EXPECT_EQ(clicks.Clicks, 1);
  // The sender is the Pro grid, although the inner grid received the mouse events.
  EXPECT_EQ(clicks.Sender, g);
  EXPECT_EQ(g->SelectedCol(), 2);
  EXPECT_EQ(g->SelectedRow(), 3);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, peer->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(peer, &dbl);
  EXPECT_EQ(clicks.Doubles, 1);
  EXPECT_EQ(clicks.Sender, g);
}

TEST(ProGrid, ConnectDataSetTakesASnapshot) {
  TForm form;
  auto* g = AddGrid(form);
  TFDMemTable table;
  FillTable(table);
  // Row 0 takes the field names and the records follow from row 1, so "Bo", the second record, is
  // at row 2. The call also sets the row height, the selection mode and several fills, replacing
  // what the grid had.
  g->ConnectDataSet(&table);
  EXPECT_EQ(g->GetCell(0, 0), "ID");
  EXPECT_EQ(g->GetCell(1, 2), "Bo");
  EXPECT_EQ(g->RowCount(), 3);
  // The dataset has two fields, yet the four columns stay: loading does not shrink the column
  // count.
  EXPECT_EQ(g->ColumnCount(), 4);
  EXPECT_EQ(g->DefaultRowHeight(), 30.0f);
  EXPECT_EQ(g->Grid()->Options()->Selection()->Mode(), smSingleRow);
  EXPECT_EQ(g->FocusedLayoutFillColor(), 0xFF008000u);
  EXPECT_EQ(g->SelectedLayoutFillColor(), 0xFF9ACD32u);
  EXPECT_EQ(g->BandLayoutFillColor(), 0xFFF5F5F5u);
  EXPECT_FALSE(g->DatabaseAdapter()->Active());
  // The column widths are fitted to fill the grid; the tolerance allows for rounding.
  float total = 0;
  for (qint32 c = 0; c < g->ColumnCount(); ++c) total += g->GetColumnWidth(c);
  EXPECT_NEAR(total, g->Grid()->Width(), 0.5);

  // The adapter is inactive after the load, so an edit posted to the table does not reach the grid
  // until ConnectDataSet is called again.
  table.First();
  table.Edit();
  table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("changed"));
  table.Post();
  EXPECT_EQ(g->GetCell(1, 1), "Ada");
  EXPECT_THROW(g->ConnectDataSet(nullptr), EArgumentException);

  // A second dataset replaces the snapshot; freeing it afterwards leaves the grid sound.
  auto other = std::make_unique<TFDMemTable>();
  other->FieldDefs()->Add(QStringLiteral("CODE"), ftString, 10);
  other->CreateDataSet();
  other->Append();
  other->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("Z9"));
  other->Post();
  g->ConnectDataSet(other.get());
  EXPECT_EQ(g->GetCell(0, 0), "CODE");
  EXPECT_EQ(g->GetCell(0, 1), "Z9");
  // One header row and one record: the rows of the earlier, longer snapshot are gone.
  EXPECT_EQ(g->RowCount(), 2);
  // Freeing the dataset clears the data source's reference to it, while the grid still shows the
  // texts it copied.
  other.reset();
  EXPECT_EQ(g->DataSource()->DataSet(), nullptr);
  EXPECT_EQ(g->GetCell(0, 1), "Z9");
}

TEST(ProGrid, ReflectionAndFormTextRoundTrip) {
  const TClassInfo* cls = TQVProGrid::StaticClass();
  QStringList own;
  for (const TPropertyInfo* p : cls->DeclaredProperties())
    if (p->Visibility == TMemberVisibility::mvPublished) own << p->Name;
  // The comparison covers order as well as names, so adding, removing or moving a published
  // property means changing this list too.
  EXPECT_EQ(own, QStringList({"DatabaseAdapter", "DataSource", "FixedLayoutFillColor", "FixedLayoutFontColor",
                              "NormalLayoutFillColor", "NormalLayoutFontColor", "SelectedLayoutFillColor",
                              "SelectedLayoutFontColor", "FocusedLayoutFillColor", "FocusedLayoutFontColor",
                              "BandLayoutFillColor", "BandLayoutFontColor", "FixedRows", "FixedColumns",
                              "ColumnCount", "RowCount", "DefaultRowHeight", "Options", "Appearance", "Selection",
                              "OnCellClick", "OnCellDblClick"}));
  for (const char* m : {"GridBeginUpdate", "GridEndUpdate", "GridClearSelection", "ConnectDataSet",
                        "AutoSizeColumns", "GetCell", "SetCell", "GetColumnWidth", "SetRowHeights",
                        "SetHorzAlignments", "GetFontStylesAt", "SetFontNames", "GetCellColor", "SetCellFontColor"})
    EXPECT_FALSE(cls->FindMethods(QString::fromLatin1(m)).isEmpty()) << m;

  TForm form;
  form.SetName("Form1");
  auto* g = AddGrid(form);
  g->SetColumnCount(6);
  g->SetBandLayoutFillColor(0xFF010203);
  g->Options()->Columns()->SetStretch(true);
  // This is already the default, so the option must not appear in the written text, unlike Stretch
  // above.
  g->Options()->Mouse()->SetRowSizing(false);
  g->Appearance()->GroupLayout()->Fill()->SetColor(0xFF112233);
  g->Appearance()->FixedLayout()->Font()->SetSize(15);
  const QString text = TFormText().Write(&form);
  // The option and look objects are stored by path; values at their defaults are left out.
  EXPECT_TRUE(text.contains("Options.Columns.Stretch = True")) << text.toStdString();
  // Not set in this test: the Pro grid turns editing off when it is built, and that differs from
  // the option's own default, so it has to be written.
  EXPECT_TRUE(text.contains("Options.Editing.Enabled = False")) << text.toStdString();
  EXPECT_FALSE(text.contains("Options.Mouse.RowSizing")) << text.toStdString();
  EXPECT_TRUE(text.contains("Appearance.GroupLayout.Fill.Color")) << text.toStdString();
  EXPECT_TRUE(text.contains("TQVProGrid")) << text.toStdString();
  // The inner grid is created by the Pro grid itself. If it were written as well, reading would
  // meet a second one.
  EXPECT_FALSE(text.contains("TKitGrid")) << text.toStdString();
  EXPECT_FALSE(text.contains("DataSource")) << text.toStdString();
  EXPECT_FALSE(text.contains("NormalLayoutFillColor")) << text.toStdString();  // at its default
  TForm copy;
  TFormText reader;
  // Reading creates the grid inside the empty form, where it is then found by its component name.
  reader.Read(text, &copy);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join('\n').toStdString();
  auto* g2 = dynamic_cast<TQVProGrid*>(copy.FindComponent("Grid1"));
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->ColumnCount(), 6);
  EXPECT_EQ(g2->BandLayoutFillColor(), 0xFF010203u);
  EXPECT_TRUE(g2->Options()->Columns()->Stretch());
  EXPECT_FALSE(g2->Options()->Editing()->Enabled());
  EXPECT_TRUE(g2->Options()->Mouse()->TouchScrolling());
  EXPECT_EQ(g2->Appearance()->GroupLayout()->Fill()->Color(), 0xFF112233u);
  EXPECT_FLOAT_EQ(g2->Appearance()->FixedLayout()->Font()->Size(), 15);
  // BandLayoutFillColor and the band layout of Appearance are two ways to the same colour.
  EXPECT_EQ(g2->Appearance()->BandLayout()->Fill()->Color(), 0xFF010203u);
  // Writing the copy again must give the same text, which catches a written value that was lost or
  // changed on reading, even one with no check of its own above.
  EXPECT_EQ(TFormText().Write(&copy), text);
}

// The creation methods and scripts reach the grid only through reflection, by name.
TEST(ProGrid, MethodsWorkWhenCalledByName) {
  TForm form;
  auto* g = AddGrid(form);
  g->SetRowCount(1);
  // Arguments go in declaration order: column, row, value. The cell lies outside the grid, so the
  // call by name must grow it just as a direct call does.
  Variant set[] = {Variant(5), Variant(10), Variant("x")};
  InvokeMethod(g, "SetCell", set);
  EXPECT_EQ(g->RowCount(), 11);
  Variant get[] = {Variant(5), Variant(10)};
  EXPECT_EQ(VarToStr(InvokeMethod(g, "GetCell", get)), "x");
  // An enum value is passed as its ordinal and comes back the same way.
  Variant align[] = {Variant(1), Variant(1), Variant(qint32(gtaTrailing))};
  InvokeMethod(g, "SetHorzAlignments", align);
  Variant at[] = {Variant(1), Variant(1)};
  EXPECT_EQ(VarToInt(InvokeMethod(g, "GetHorzAlignments", at)), qint32(gtaTrailing));
  Variant color[] = {Variant(2), Variant(2), Variant(quint32(0xFF102030))};
  InvokeMethod(g, "SetCellColor", color);
  EXPECT_EQ(g->GetCellColor(2, 2), 0xFF102030u);
  Variant none[] = {Variant(0), Variant(0)};
  // A method without parameters is called with an empty span; the two zeros in the array above are
  // the cell for GetCellFontColor.
  InvokeMethod(g, "GridBeginUpdate", std::span<Variant>());
  EXPECT_EQ(g->UpdateDepth(), 1);
  InvokeMethod(g, "GridEndUpdate", std::span<Variant>());
  EXPECT_EQ(VarToInt(InvokeMethod(g, "GetCellFontColor", none)), 0);

  TFDMemTable table;
  FillTable(table);
  const TMethodInfo* connect = TQVProGrid::StaticClass()->FindOverload("ConnectDataSet", 1);
  ASSERT_NE(connect, nullptr);
  // The object is wrapped with the type the parameter declares, read from the method's own
  // description, not with the table's class.
  TValue args[] = {TValue::FromObject(connect->Params[0].Type, &table)};
  connect->Invoke(g, args);
  EXPECT_EQ(g->GetCell(1, 1), "Ada");
  EXPECT_EQ(VarToInt(GetPropValue(g, "ColumnCount")), 6);  // the adapter keeps the grown columns
  SetPropValue(g, "BandLayoutFillColor", Variant(quint32(0xFF0000FF)));
  EXPECT_EQ(g->BandLayoutFillColor(), 0xFF0000FFu);
}
