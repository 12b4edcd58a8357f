/*
 * Passes JSON texts to QvSetupComponent and reads the results back from real controls on a form
 * that is never shown. Keys match in any letter case, numbers may be JSON numbers or strings, and
 * a malformed number or colour leaves the property as it was. Each test applies several texts in
 * turn to one control, so later checks rely on values set by earlier ones, and moving a call
 * changes what the following lines prove.
 */
#include "services/legacy/component_setup.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_settings.h"
#include "platform/ui/bounds.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ComponentSetup, GeometryAlignMarginsAndTexts) {
  TForm form(nullptr);
  auto* r = new TRectangle(&form);
  r->SetParent(&form);
  r->SetWidth(10);
  QvSetupComponent(r, R"({"width":120,"Height":"30","PositionX":5,"MarginTop":2.5})");
  EXPECT_FLOAT_EQ(r->Width(), 120);
  EXPECT_FLOAT_EQ(r->Height(), 30);
  EXPECT_FLOAT_EQ(r->Position()->X(), 5);
  EXPECT_FLOAT_EQ(r->Margins()->Top(), 2.5f);
  // A decimal comma is not read as 12.5, nor cut to 12, so the width stays at 120 from the first
  // call.
  QvSetupComponent(r, R"({"Width":"12,5","Align":"sideways"})");  // unusable: kept
  EXPECT_FLOAT_EQ(r->Width(), 120);
  EXPECT_EQ(r->Align(), TAlignLayout::None);
  QvSetupComponent(r, R"({"ALIGN":"mostTop"})");
  EXPECT_EQ(r->Align(), TAlignLayout::MostTop);
  // An array in place of an object and a null component must both simply return; no check follows,
  // as a throw would fail the test.
  QvSetupComponent(r, "[1]");
  QvSetupComponent(nullptr, R"({"Width":1})");

  auto* bar = new TRectangle(&form);
  bar->SetParent(&form);
  bar->SetAlign(TAlignLayout::None);
  bar->SetHeight(52);
  auto* button = new TQvProButton(&form);
  button->SetParent(bar);
  button->SetAlign(TAlignLayout::Left);
  // The parent, its height and the Left alignment must be set before this call, as the margins are
  // worked out from them. A left-aligned control is stretched to its parent's height, so the 32 is
  // kept by margins: (52 - 32) / 2 = 10 above and below.
  QvSetupComponent(button, R"({"Height":32,"caption":"Save"})");
  EXPECT_FLOAT_EQ(button->Margins()->Top(), 10);
  EXPECT_FLOAT_EQ(button->Margins()->Bottom(), 10);
  EXPECT_EQ(button->Text(), "Save");
  auto* edit = new TQvProEdit(&form);
  edit->SetParent(&form);
  QvSetupComponent(edit, R"({"prompttext":"Ad"})");
  EXPECT_EQ(edit->TextPrompt(), "Ad");
}

TEST(ComponentSetup, ProLookOnTheSettings) {
  TForm form(nullptr);
  auto* label = new TQvProLabel(&form);
  label->SetParent(&form);
  TQvProSettings* s = label->ProSettings();
  s->SetFontStyle(TFontStyles{fsItalic});
  QvSetupComponent(label, R"({"TextSize":"18.5","textbold":"YES","TextHorizontalAlign":"right",
      "TextVerticalAlign":"Top","TextColor":" #336699 ","AutoSize":"Vertical","BackgroundColor":"#80FF0000",
      "RoundWidth":6,"RoundHeight":"7","BorderColor":"#00FF00","BorderWidth":2,"ImgFit":"yes"})");
  EXPECT_FLOAT_EQ(s->FontSize(), 18.5f);
  EXPECT_TRUE(s->FontStyle().Contains(fsBold));
  EXPECT_TRUE(s->FontStyle().Contains(fsItalic));  // bold is added, nothing removed
  // "right" and "Top" map to the trailing and leading ends of their axes, and their letter case
  // does not matter.
  EXPECT_EQ(s->FontHorzAlign(), faTrailing);
  EXPECT_EQ(s->FontVertAlign(), faLeading);
  // Six digits get full opacity, and the blanks around the text are ignored. With eight digits the
  // first two are the alpha, as in 0x80FF0000 below.
  EXPECT_EQ(s->FontColor(), 0xFF336699u);
  EXPECT_TRUE(s->AutoSize());
  // "Vertical" turns on word wrap as well, so the label can grow in height while its width stays.
  EXPECT_TRUE(s->WordWrap());
  EXPECT_EQ(s->BackgroundColor(), 0x80FF0000u);
  // Setting a background colour also switches filling on and transparency off; without these flags
  // the colour alone would not say how the control is painted.
  EXPECT_TRUE(s->IsFill());
  EXPECT_FALSE(s->IsTransparent());
  EXPECT_DOUBLE_EQ(s->RoundWidth(), 6);
  EXPECT_DOUBLE_EQ(s->RoundHeight(), 7);
  EXPECT_TRUE(s->IsRound());
  EXPECT_EQ(s->BorderColor(), 0xFF00FF00u);
  EXPECT_DOUBLE_EQ(s->BorderWidth(), 2);
  EXPECT_TRUE(s->PictureAutoFit());
  EXPECT_FALSE(s->PictureStretch());
  // Reads the control and not the settings object, to show that the change was passed on.
  EXPECT_EQ(label->Fill()->Color(), 0x80FF0000u);  // the control took the settings

  // Unusable values keep what is set; "bold" other than yes never removes it.
  QvSetupComponent(label, R"({"TextSize":"x","TextBold":"no","TextHorizontalAlign":"middle",
      "TextColor":"#GG0000","BackgroundColor":"","ImgStretch":"yes"})");
  EXPECT_FLOAT_EQ(s->FontSize(), 18.5f);
  EXPECT_TRUE(s->FontStyle().Contains(fsBold));
  EXPECT_EQ(s->FontHorzAlign(), faTrailing);
  EXPECT_EQ(s->FontColor(), 0xFF336699u);
  EXPECT_EQ(s->BackgroundColor(), 0x80FF0000u);
  // Fit and stretch exclude each other: ImgStretch switched off the fit that ImgFit had set in the
  // first call.
  EXPECT_FALSE(s->PictureAutoFit());
  EXPECT_TRUE(s->PictureStretch());

  // A transparent background stays transparent beside a border colour.
  auto* button = new TQvProButton(&form);
  button->SetParent(&form);
  TQvProSettings* b = button->ProSettings();
  QvSetupComponent(button, R"({"BackgroundColor":"none","BorderColor":"#112233","AutoSize":"Horizontal"})");
  // "none" is a usable value, unlike the empty text above: it sets the colour to 0 and turns
  // filling off.
  EXPECT_EQ(b->BackgroundColor(), 0u);
  EXPECT_FALSE(b->IsFill());
  EXPECT_TRUE(b->IsTransparent());
  EXPECT_EQ(b->BorderColor(), 0xFF112233u);
  EXPECT_FALSE(b->AutoSize());  // auto-size is a label's
  // An explicit null removes the border, so both its colour and its width become 0.
  QvSetupComponent(button, R"({"BorderColor":null})");
  EXPECT_EQ(b->BorderColor(), 0u);
  EXPECT_DOUBLE_EQ(b->BorderWidth(), 0);
}

TEST(ComponentSetup, ListViewItemsAndPictureAddress) {
  TForm form(nullptr);
  auto* list = new TQvProListView(&form);
  list->SetParent(&form);
  TQvProListViewSettings* s = list->ListSettings();
  QvSetupComponent(list, R"({"ItemSpace":4,"ItemHeight":"60","ItemWidth":90.5,"ItemColumnCount":"3.9","ListType":"cart"})");
  EXPECT_FLOAT_EQ(s->ItemSpace(), 4);
  EXPECT_FLOAT_EQ(s->ItemHeight(), 60);
  EXPECT_FLOAT_EQ(s->ItemWidth(), 90.5f);
  // The fraction is cut off, not rounded: "3.9" gives 3.
  EXPECT_EQ(s->ColCount(), 3);
  EXPECT_EQ(s->ViewType(), lvIcon);
  QvSetupComponent(list, R"({"ListType":"Fluid","ItemColumnCount":1e20})");
  EXPECT_EQ(s->ViewType(), lvWaterFall);
  // 1e20 does not fit an int, so the column count stays at 3, while the list type in the same text
  // is still applied.
  EXPECT_EQ(s->ColCount(), 3);
  QvSetupComponent(list, R"({"ListType":"grid"})");
  // "grid" gives lvList; the lvWaterFall set before is not kept.
  EXPECT_EQ(s->ViewType(), lvList);

  QTemporaryDir dir;
  const QString file = dir.filePath("p.png");
  QImage picture(6, 6, QImage::Format_ARGB32);
  picture.fill(0xFF0000FF);
  ASSERT_TRUE(picture.save(file));
  auto* button = new TQvProButton(&form);
  button->SetParent(&form);
  button->SetText("Old");
  QvSetupComponent(button, QStringLiteral(R"({"ImgUrl":"%1"})").arg(file));
  // The picture takes the place of the caption, so "Old" is cleared.
  EXPECT_EQ(button->Text(), "");
  EXPECT_EQ(button->ProSettings()->PictureSource(), file);
  // Checked without running any events, so a local file has to be loaded within the call itself.
  EXPECT_FALSE(button->Image()->Bitmap()->IsEmpty());
}

} // namespace
