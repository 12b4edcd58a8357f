// The self-sizing wrappers: layout auto-resize, the flow layout's height fit and texts, the
// menu frame, the scroll boxes' aligned size while updating and ClearCards.
#include "components/native/native_layouts.h"
#include "components/native/tests/native_test_support.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/animation.h"
#include "platform/ui/formtext.h"

#include <gtest/gtest.h>

using native_test::Add;

namespace {
// The parent is also the owner, so the child is freed with it. The bounds are set before
// SetParent, so the parent meets the child at its final size, and the width is a fixed 50 because
// these tests look at heights.
TControl* Child(TControl* parent, float y, float h) {
  auto* c = new TControl(parent);
  c->SetBounds(0, y, 50, h);
  c->SetParent(parent);
  return c;
}

// Gives the message of an EArgumentException. Any other exception type passes through and fails
// the test, and the marker text tells a call that did not throw from one with an empty message.
QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EArgumentException& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}
}  // namespace

TEST(NativeLayout, AutoResizeFitsTheChildrenAndIgnoresClientOnes) {
  TQvLayout layout;
  layout.SetBounds(0, 0, 200, 10);
  layout.Padding()->SetBottom(4);
  Child(&layout, 0, 30);
  TControl* second = Child(&layout, 40, 30);
  second->Margins()->SetBottom(5);
  TControl* client = Child(&layout, 0, 500);
  // A client child takes its size from the layout, so fitting the layout to it would be circular.
  // Its height of 500 must not show in the result.
  client->SetAlign(TAlignLayout::Client);
  layout.SetAutoResize(ardVertical);
  // The lowest child decides: it starts at 40, is 30 high and has a bottom margin of 5, and the
  // layout's bottom padding adds 4, which makes 79.
  EXPECT_EQ(layout.Height(), 79);
  second->SetHeight(50);
  layout.Realign();  // every realign fits again
  // The second child is now 50 high: 40 + 50 + 5 + 4 = 99.
  EXPECT_EQ(layout.Height(), 99);
  layout.SetAutoResize(ardNone);
  // With auto-resize off, a smaller child no longer pulls the height down.
  second->SetHeight(10);
  EXPECT_EQ(layout.Height(), 99);
  // A top-aligned layout keeps the height its alignment gives it.
  layout.SetAlign(TAlignLayout::Top);
  layout.SetAutoResize(ardVertical);
  // A fit would give 40 + 10 + 5 + 4 = 59 here, so the 20 that stays shows that no fit took place.
  layout.SetHeight(20);
  EXPECT_EQ(layout.Height(), 20);
}

TEST(NativeLayout, AutoResizeWithACentredChildSettles) {
  TQvLayout layout;
  layout.SetBounds(0, 0, 100, 100);
  TControl* c = Child(&layout, 0, 40);
  // A centred child's place depends on the layout's height, and the fitted height depends on the
  // child's place. In 100 a child of 40 starts at 30 and ends at 70, and a layout cut to 70 moves
  // it again. The fit must come to rest instead of realigning without end.
  c->SetAlign(TAlignLayout::Center);
  // Taken just before the fit is switched on, so realigns from the setup are not counted.
  const int before = layout.RealignCount();
  layout.SetAutoResize(ardVertical);
  EXPECT_LT(layout.RealignCount() - before, 10);
  EXPECT_GT(layout.Height(), 0);
}

TEST(NativeFlowLayout, HeightFitsTheContent) {
  TQvFlowLayout flow;
  flow.SetBounds(0, 0, 200, 20);
  flow.Padding()->SetAll(5, 5, 5, 5);
  TControl* c = Child(&flow, 0, 100);
  c->Margins()->SetTop(5);  // the flow places it at y 10
  flow.Realign();
  EXPECT_EQ(c->Position()->Y(), 10);
  // Top padding 5, top margin 5, the child's 100 and bottom padding 5 add up to 115.
  EXPECT_EQ(flow.Height(), 115);
  // Deleting the child also takes it out of the flow. The next realign shrinks the height to the
  // padding alone, 5 + 5 = 10.
  delete c;
  flow.Realign();
  EXPECT_EQ(flow.Height(), 10);
}

TEST(NativeFlowLayout, TextsTakeNamesAndAliasesAndNameTheRest) {
  TQvFlowLayout flow;
  // Blanks around the text are dropped and the alias "full" is accepted, but reading the property
  // gives the full name, not the text that was set.
  SetPropValue(&flow, QStringLiteral("JustifyText"), Variant(QStringLiteral(" full ")));
  EXPECT_EQ(flow.Justify(), TFlowJustify::Justify);
  EXPECT_EQ(flow.JustifyText(), QStringLiteral("Justify"));
  flow.SetJustifyText(QStringLiteral("c"));
  EXPECT_EQ(flow.Justify(), TFlowJustify::Center);
  flow.SetJustifyLastLineText(QStringLiteral("RIGHT"));
  EXPECT_EQ(flow.JustifyLastLine(), TFlowJustify::Right);
  flow.SetFlowDirectionText(QStringLiteral("rtl"));
  EXPECT_EQ(flow.FlowDirection(), TFlowDirection::RightToLeft);
  // Blanks inside the text do not matter either, and the text read back has none.
  flow.SetFlowDirectionText(QStringLiteral("Left To Right"));
  EXPECT_EQ(flow.FlowDirectionText(), QStringLiteral("LeftToRight"));
  // The message quotes the text after trimming, so the leading blank of " middle" is gone from it.
  EXPECT_EQ(ErrorOf([&] { flow.SetJustifyText(QStringLiteral(" middle")); }),
            QStringLiteral("Invalid Justify value \"middle\". Use Left, Right, Center, or Justify (aliases: L/R/C, Full/Justified)."));
  EXPECT_EQ(ErrorOf([&] { flow.SetJustifyLastLineText(QStringLiteral("x")); }),
            QStringLiteral("Invalid JustifyLastLine value \"x\". Use Left, Right, Center, or Justify (aliases: L/R/C, Full/Justified)."));
  EXPECT_EQ(ErrorOf([&] { flow.SetFlowDirectionText(QStringLiteral("up")); }),
            QStringLiteral("Invalid FlowDirection value \"up\". Use LeftToRight or RightToLeft (aliases: LTR/RTL)."));
  EXPECT_EQ(flow.Justify(), TFlowJustify::Center);  // a bad text changes nothing
}

TEST(NativeScrollBox, ReportsTheAlignedWidthWhileTheFormIsBuilt) {
  TForm form;
  form.SetBounds(0, 0, 400, 600);
  auto* box = Add<TQvVertScrollBox>(form, &form, QStringLiteral("Box"));
  // While the box is updating its alignment is not carried out, so its own width would still be
  // the 100 set below. The Width property works out what the alignment will give instead: the
  // form's 400 less margins of 10 on each side, 380.
  box->BeginUpdate();
  box->SetBounds(0, 0, 100, 50);
  box->SetAlign(TAlignLayout::Top);
  box->Margins()->SetAll(10, 10, 10, 10);
  EXPECT_EQ(VarToDouble(GetPropValue(box, QStringLiteral("Width"))), 380);
  EXPECT_EQ(VarToDouble(GetPropValue(box, QStringLiteral("Height"))), box->Height());  // Top does not stretch it
  box->EndUpdate();
  box->SetWidth(250);  // after the build the own width counts
  // Compared with the box's own width rather than 250, because top alignment may set the width
  // again once updating has ended.
  EXPECT_EQ(VarToDouble(GetPropValue(box, QStringLiteral("Width"))), box->Width());

  // Inside an updating panel: the panel's width less its padding and the margins.
  auto* panel = Add<TQvPanel>(form, &form, QStringLiteral("Panel"));
  panel->SetBounds(0, 0, 300, 300);
  panel->Padding()->SetAll(5, 0, 5, 0);
  panel->BeginUpdate();
  auto* horz = Add<TQvHorzScrollBox>(form, panel, QStringLiteral("Horz"));
  horz->SetAlign(TAlignLayout::Client);
  // The panel's 300 less 5 of padding on the left and on the right gives 290. The new box has no
  // margins.
  EXPECT_EQ(VarToDouble(GetPropValue(horz, QStringLiteral("Width"))), 290);
  panel->EndUpdate();
}

TEST(NativeLayout, HeightWhileUpdatingIsWhatTheAlignmentGives) {
  TForm form;
  form.SetBounds(0, 0, 400, 600);
  auto* layout = Add<TQvLayout>(form, &form, QStringLiteral("Lay"));
  layout->BeginUpdate();
  layout->SetBounds(0, 0, 100, 50);
  layout->SetAlign(TAlignLayout::Left);
  layout->Margins()->SetTop(20);
  // Left alignment stretches the height, so it is the form's 600 less the top margin of 20. The
  // width of 100 is not stretched and stays as set.
  EXPECT_EQ(VarToDouble(GetPropValue(layout, QStringLiteral("Height"))), 580);
  EXPECT_EQ(VarToDouble(GetPropValue(layout, QStringLiteral("Width"))), 100);  // the width is the base's
  layout->EndUpdate();
  // Without an alignment the height is free again, so the 70 set next is what the property gives.
  layout->SetAlign(TAlignLayout::None);
  layout->SetHeight(70);
  EXPECT_EQ(VarToDouble(GetPropValue(layout, QStringLiteral("Height"))), 70);
}

TEST(NativeScrollBox, ClearCardsFreesEveryCard) {
  TForm form;
  auto* box = Add<TQvVertScrollBox>(form, &form, QStringLiteral("Box"));
  // Weak references tell whether a control is gone without touching freed memory. The list gets
  // nine: three cards and two labels on each.
  QList<TWeakRef<TControl>> refs;
  for (int i = 0; i < 3; ++i) {
    auto* card = Add<TQvPanel>(form, box, QStringLiteral("Card%1").arg(i));
    refs << TWeakRef<TControl>(card);
    for (int j = 0; j < 2; ++j) refs << TWeakRef<TControl>(Add<TqvLabel>(form, card, QStringLiteral("L%1%2").arg(i).arg(j)));
  }
  // Controls given to the box land in its content, and only the cards count here, as the labels
  // are children of their cards.
  EXPECT_EQ(box->Content()->ChildrenCount(), 3);
  box->ClearCards();
  EXPECT_EQ(box->Content()->ChildrenCount(), 0);
  for (const auto& r : refs) EXPECT_FALSE(r.IsAlive());
  // The form owned the cards and labels too. Only the box is left, so freeing them also took them
  // off the owner's list.
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(NativeMenuFrame, BuildsItsPartsAndMovesTheBar) {
  TForm form;
  form.SetBounds(0, 0, 600, 400);
  auto* menu = Add<TQvMenuFrame>(form, &form, QStringLiteral("Menu"));
  menu->SetAlign(TAlignLayout::Contents);
  EXPECT_EQ(menu->QvMenuPosition(), 1);
  EXPECT_EQ(menu->RecBlankSpace()->Fill()->Color(), TQvMenuFrame::kBlankSpaceColor);
  EXPECT_EQ(menu->RecBlankSpace()->Align(), TAlignLayout::Contents);
  EXPECT_EQ(menu->MenuBar()->Width(), TQvMenuFrame::kMenuBarWidth);
  EXPECT_EQ(menu->MenuBar()->Position()->X(), 0);
  EXPECT_EQ(menu->VertScrollBox()->Parent(), menu->MenuBar());
  EXPECT_EQ(menu->MenuAnimation()->Parent(), menu->MenuBar());
  // Position 1 puts the bar at the left edge and 0 at the right, so x becomes the frame's 600 less
  // the bar's width.
  menu->SetQvMenuPosition(0);
  EXPECT_EQ(menu->MenuBar()->Align(), TAlignLayout::Right);
  EXPECT_EQ(menu->MenuBar()->Position()->X(), 600 - TQvMenuFrame::kMenuBarWidth);
  auto* entry = Add<TqvButton>(form, &form, QStringLiteral("Entry"));
  // The entry was a child of the form. Adding it moves it into the scroll box's content, not onto
  // the frame itself.
  menu->AddNewObjectToMenu(entry);
  EXPECT_EQ(entry->Parent(), menu->VertScrollBox()->Content());
  TPersistent notAControl;
  menu->AddNewObjectToMenu(&notAControl);  // ignored
  menu->CloseMenuBar();
  EXPECT_FALSE(menu->Visible());
  menu->Show();
  EXPECT_TRUE(menu->Visible());
}

TEST(NativeMenuFrame, MenuEntriesRoundTripThroughFormTextWithoutTheFramesParts) {
  TForm form;
  form.SetName(QStringLiteral("FrmMenu"));
  auto* menu = Add<TQvMenuFrame>(form, &form, QStringLiteral("Menu"));
  for (const char* name : {"Entry1", "Entry2"}) {
    auto* entry = Add<TqvButton>(form, &form, QString::fromLatin1(name));
    entry->SetText(QString::fromLatin1(name));
    menu->AddNewObjectToMenu(entry);
  }
  TFormText text;
  const QString written = text.Write(&form);
  EXPECT_TRUE(written.contains(QStringLiteral("object Entry1: TqvButton"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("object Entry2: TqvButton")));
  // The frame builds these parts itself when it is created. If they were in the text, reading it
  // would create them a second time.
  EXPECT_FALSE(written.contains(QStringLiteral("TqvRectangle"))) << "the frame's own parts leaked";
  EXPECT_FALSE(written.contains(QStringLiteral("TQvVertScrollBox")));

  TForm copy;
  TFormText reader;
  reader.Read(written, &copy);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* readMenu = dynamic_cast<TQvMenuFrame*>(copy.FindComponent(QStringLiteral("Menu")));
  ASSERT_NE(readMenu, nullptr);
  auto* content = readMenu->VertScrollBox()->Content();
  // The entries are back inside the scroll box, in their old order, although the text does not
  // mention that box.
  ASSERT_EQ(content->ChildrenCount(), 2);
  EXPECT_EQ(content->Children(0)->Name(), QStringLiteral("Entry1"));
  EXPECT_EQ(content->Children(1)->Name(), QStringLiteral("Entry2"));
  // Writing the copy again must give the same text, which also catches a property lost or changed
  // by reading.
  EXPECT_EQ(reader.Write(&copy), written);
  // Outside reading, a control given to the frame stays the frame's own child.
  auto* direct = Add<TqvButton>(copy, readMenu, QStringLiteral("Direct"));
  EXPECT_EQ(direct->Parent(), readMenu);
}
