// The draw form: what shows after construction and after DrawApp, the tool table, erasing
// in the background colour and restoring the colours, the thickness text, the icons list.
#include "components/forms/draw_form.h"
#include "components/forms/paint_box.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {
// Drives a drawing form through its tool list, colour boxes and track bar, then reads the results
// back from the paint box. The form is built with the fixture and freed in its destructor, so a
// test starts with the default tool, colours and thickness. Pick only changes the selected row;
// the list's change handler does the rest, setting the paint box's tool and hiding the menu panel.
struct Draw : ::testing::Test {
  TqvDrawForm* f = TFrmQuorvelBasisForm::CreateNewOf<TqvDrawForm>(nullptr);
  ~Draw() override { TObject::Free(f); }
  void Pick(int index) { f->DrawListBox->SetItemIndex(index); }
};
}  // namespace

TEST_F(Draw, OnlyTheMenuPanelShowsAfterConstruction) {
  ASSERT_TRUE(f->PaintBox());
  EXPECT_EQ(f->PaintBox()->Name(), QStringLiteral("PaintBox"));
  // Index 0 is painted first, so controls added to the form later cover the drawing surface.
  EXPECT_EQ(f->PaintBox()->Index(), 0);  // behind the other controls
  EXPECT_FALSE(f->PaintBox()->Visible());
  EXPECT_FALSE(f->Toolbar->Visible());
  EXPECT_FALSE(f->ToolBarTop->Visible());
  EXPECT_FALSE(f->IconsListBox->Visible());
  EXPECT_TRUE(f->PanelMenu->Visible());
  EXPECT_EQ(f->PaintBox()->FuncDraw(), fdPen);
  EXPECT_EQ(f->PaintBox()->Thickness(), 3);
  EXPECT_EQ(f->LineWidthText->Text(), QStringLiteral("3"));
  EXPECT_EQ(f->PaintBox()->ForegroundColor(), 0xFF000000u);
  EXPECT_EQ(f->PaintBox()->BackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(f->Width(), 355);
  EXPECT_EQ(f->DrawListBox->Count(), 9);
  EXPECT_EQ(f->BtnDrawLineEllipse->Text(), QStringLiteral("Ellipse"));
  // The array counts from 0 and the default captions from 1, so element 8 reads ListBoxItem9.
  EXPECT_EQ(f->ListBoxItem[8]->Text(), QStringLiteral("ListBoxItem9"));
  f->DrawApp(true);
  EXPECT_TRUE(f->PaintBox()->Visible());
  EXPECT_TRUE(f->Toolbar->Visible());
  EXPECT_TRUE(f->ToolBarTop->Visible());
  EXPECT_TRUE(f->IconsListBox->Visible());
  EXPECT_TRUE(f->PanelMenu->Visible());  // not touched
}

TEST_F(Draw, TheToolTableAndTheMenuHides) {
  // Row number to tool. Rows 3 and 4 share the rectangle, as 5 and 6 share the ellipse, and differ
  // only in the fill. Row 7, the eraser, is a filled rectangle too.
  const struct {
    TFunctionDraw func;
    bool noFill;
  } want[] = {{fdNone, false},      {fdPen, false},     {fdLine, false},       {fdRectangle, false}, {fdRectangle, true},
              {fdEllipse, false},   {fdEllipse, true},  {fdRectangle, false},  {fdFillBgr, false}};
  for (int i = 0; i < 9; ++i) {
    // Shown again on each pass; otherwise a hide left over from the previous row would satisfy the
    // check.
    f->PanelMenu->SetVisible(true);
    Pick(i);
    EXPECT_FALSE(f->PanelMenu->Visible()) << i;
    EXPECT_EQ(f->PaintBox()->FuncDraw(), want[i].func) << i;
    EXPECT_EQ(f->PaintBox()->NoFill(), want[i].noFill) << i;
  }
}

TEST_F(Draw, EraseDrawsTheBackgroundAndPenRestoresTheColours) {
  f->DrawApp(true);
  f->SetClientWidth(300);
  f->SetClientHeight(300);
  TqvPaintBox* box = f->PaintBox();
  f->ForegroundColorBox->SetColor(0xFF0000FF);
  f->BackgroundColorBox->SetColor(0xFFFFFF00);
  // Green is neither the foreground, the background nor black, so a pixel shows whether it was
  // erased, missed or painted in a wrong colour.
  box->FillColor(0xFF00FF00);
  Pick(7);
  // Erasing paints outline and inside alike, so both colours become the background yellow.
  EXPECT_EQ(box->ForegroundColor(), 0xFFFFFF00u);
  EXPECT_EQ(box->BackgroundColor(), 0xFFFFFF00u);
  box->MouseDown(mbLeft, TShiftState{}, 20, 20);
  box->MouseMove(TShiftState{ssLeft}, 60, 60);
  box->MouseUp(mbLeft, TShiftState{}, 60, 60);
  // The drag covers 20 to 60 in both directions: (40, 40) lies inside it and (100, 100) outside.
  EXPECT_EQ(box->DrawingPixel(40, 40), 0xFFFFFF00u);  // the background colour, not black
  EXPECT_EQ(box->DrawingPixel(100, 100), 0xFF00FF00u);
  Pick(1);
  EXPECT_EQ(f->ForegroundColorBox->Color(), 0xFF0000FFu);
  EXPECT_EQ(f->BackgroundColorBox->Color(), 0xFFFFFF00u);
  EXPECT_EQ(box->ForegroundColor(), 0xFF0000FFu);
  // Restoring the colours also empties the saved one, with 0 standing for nothing saved.
  EXPECT_EQ(f->OriginalFGColor(), 0u);

  f->ForegroundColorBox->SetColor(0);  // a colour of exactly 0 is "nothing saved"
  Pick(7);
  Pick(1);
  // With nothing saved there is nothing to restore, so the foreground keeps the yellow that the
  // eraser gave it.
  EXPECT_EQ(f->ForegroundColorBox->Color(), 0xFFFFFF00u);
  EXPECT_EQ(f->BackgroundColorBox->Color(), 0xFFFFFF00u);
}

TEST_F(Draw, TheThicknessTextAndTheIconsList) {
  f->LineThicknessTB->SetValue(7.6f);
  // Only the text is rounded, 7.6 to 8; the paint box draws with the exact value.
  EXPECT_EQ(f->LineWidthText->Text(), QStringLiteral("8"));
  EXPECT_FLOAT_EQ(f->PaintBox()->Thickness(), 7.6f);
  // The list may already hold items, so the positions below are counted from here.
  const int before = f->IconsListBox->Count();
  f->IconsListAddNewItemByBitmap(nullptr);
  ASSERT_EQ(f->IconsListBox->Count(), before + 1);
  TListBoxItem* item = f->IconsListBox->ListItems(before);
  EXPECT_EQ(item->Text(), QStringLiteral("Bitmap"));
  // A null bitmap still adds a row, just without a picture.
  EXPECT_EQ(f->IconBitmap(item), nullptr);
  TBitmap red(4, 4);
  red.Clear(0xFFFF0000);
  f->IconsListAddNewItemByBitmap(&red);
  TListBoxItem* withPicture = f->IconsListBox->ListItems(before + 1);
  ASSERT_TRUE(f->IconBitmap(withPicture));
  EXPECT_EQ(f->IconBitmap(withPicture)->Pixel(1, 1), 0xFFFF0000u);
  f->IconsListAddNewItem(QStringLiteral("http://x/a.png"));
  EXPECT_EQ(f->IconsListBox->ListItems(before + 2)->Text(), QStringLiteral("http://x/a.png"));
  f->IconsListClear();
  EXPECT_EQ(f->IconsListBox->Count(), 0);
}
