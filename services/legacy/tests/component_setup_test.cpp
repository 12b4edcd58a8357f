#include "services/legacy/component_setup.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_edit.h"
#include "platform/ui/bounds.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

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
  QvSetupComponent(r, R"({"Width":"12,5","Align":"sideways"})");  // unusable: kept
  EXPECT_FLOAT_EQ(r->Width(), 120);
  EXPECT_EQ(r->Align(), TAlignLayout::None);
  QvSetupComponent(r, R"({"ALIGN":"mostTop"})");
  EXPECT_EQ(r->Align(), TAlignLayout::MostTop);
  QvSetupComponent(r, "[1]");
  QvSetupComponent(nullptr, R"({"Width":1})");

  auto* bar = new TRectangle(&form);
  bar->SetParent(&form);
  bar->SetAlign(TAlignLayout::None);
  bar->SetHeight(52);
  auto* button = new TQvProButton(&form);
  button->SetParent(bar);
  button->SetAlign(TAlignLayout::Left);
  QvSetupComponent(button, R"({"Height":32,"caption":"Save"})");
  EXPECT_FLOAT_EQ(button->Margins()->Top(), 10);
  EXPECT_FLOAT_EQ(button->Margins()->Bottom(), 10);
  EXPECT_EQ(button->Text(), "Save");
  auto* edit = new TQvProEdit(&form);
  edit->SetParent(&form);
  QvSetupComponent(edit, R"({"prompttext":"Ad"})");
  EXPECT_EQ(edit->TextPrompt(), "Ad");
}

} // namespace
