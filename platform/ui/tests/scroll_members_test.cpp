// The scroll members of grids and scroll boxes that scripts reach through the class
// information, and the published ones in form text.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/grid.h"
#include "platform/ui/scrollbox.h"

#include <gtest/gtest.h>

namespace {
// Checks scroll properties by name, first through class information and then through form text.
// Get and Set find a property on the object's class and read or write it; the tests compare the
// outcome with the typed accessors. A missing property fails the test in both helpers, but Get
// goes on with an empty value. The second test reads a form, writes it, and reads that output into
// a fresh form.
TValue Get(TObject* o, const char* name) {
  const TPropertyInfo* p = o->ClassType()->FindProperty(QString::fromLatin1(name));
  EXPECT_NE(p, nullptr) << name;
  return p ? p->GetValue(o) : TValue();
}
// ASSERT_NE needs a function returning void, and it leaves just this helper; the calling test
// carries on after the failure.
void Set(TObject* o, const char* name, const Variant& v) {
  const TPropertyInfo* p = o->ClassType()->FindProperty(QString::fromLatin1(name));
  ASSERT_NE(p, nullptr) << name;
  p->SetVariant(o, v);
}
}  // namespace

TEST(ScrollMembers, ScriptsSetTheBarsOfGridsAndScrollBoxes) {
  TForm form;
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 200, 100);
  for (int i = 0; i < 5; ++i) grid->AddColumn(QStringLiteral("C%1").arg(i));  // 320 wide
  grid->SetRowCount(10);
  EXPECT_TRUE(grid->VScrollBar()->Visible());
  // The columns are 320 wide in a 200 wide grid, so X can scroll up to 120 and 50 is kept
  // unclamped.
  Set(grid, "ViewportX", Variant(50.0));
  EXPECT_FLOAT_EQ(grid->ViewportX(), 50);
  EXPECT_DOUBLE_EQ(Get(grid, "ViewportX").AsFloat(), 50);
  // The property must hand out the grid's own bar, the same pointer and not a copy.
  EXPECT_EQ(Get(grid, "VScrollBar").AsObject(), grid->VScrollBar());
  EXPECT_EQ(Get(grid, "HScrollBar").AsObject(), grid->HScrollBar());
  Set(grid, "ShowScrollBars", Variant(false));
  EXPECT_FALSE(grid->VScrollBar()->Visible());
  EXPECT_FALSE(grid->HScrollBar()->Visible());
  Set(grid, "ShowScrollBars", Variant(true));
  grid->SetRowCount(0);  // nothing to scroll vertically: AutoHide hides the bar ...
  EXPECT_FALSE(grid->VScrollBar()->Visible());
  Set(grid, "AutoHide", Variant(false));  // ... and without it the bar stays
  EXPECT_TRUE(grid->VScrollBar()->Visible());
  Set(grid, "DefaultDrawing", Variant(false));
  EXPECT_FALSE(grid->DefaultDrawing());

  auto* box = new TVertScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  // The box is empty, so nothing scrolls and AutoHide keeps the bar away; turning it off shows the
  // bar even so.
  EXPECT_FALSE(box->VScrollBar()->Visible());
  Set(box, "AutoHide", Variant(false));
  EXPECT_TRUE(box->VScrollBar()->Visible());
  EXPECT_FALSE(Get(box, "AutoHide").AsBoolean());
  EXPECT_EQ(Get(box, "VScrollBar").AsObject(), box->VScrollBar());
}

TEST(ScrollMembers, PublishedOnesRoundTripInFormText) {
  const QString text = QStringLiteral(
      "object F: TForm\r\n"
      "  object G: TStringGrid\r\n"
      "    ShowScrollBars = False\r\n"
      "    AutoHide = False\r\n"
      "    DefaultDrawing = False\r\n"
      "  end\r\n"
      "  object B: TVertScrollBox\r\n"
      "    AutoHide = False\r\n"
      "  end\r\n"
      "end\r\n");
  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(QLatin1Char('\n')).toStdString();
  auto* grid = dynamic_cast<TStringGrid*>(form.FindComponent(QStringLiteral("G")));
  auto* box = dynamic_cast<TVertScrollBox*>(form.FindComponent(QStringLiteral("B")));
  // Both casts give null for a missing name or a wrong class, so this guards the calls below.
  ASSERT_TRUE(grid && box);
  EXPECT_FALSE(grid->ShowScrollBars());
  EXPECT_FALSE(grid->AutoHide());
  EXPECT_FALSE(grid->DefaultDrawing());
  EXPECT_FALSE(box->AutoHide());
  const QString once = ft.Write(&form);
  for (const char* line : {"ShowScrollBars = False", "AutoHide = False", "DefaultDrawing = False"})
    EXPECT_TRUE(once.contains(QLatin1String(line))) << line << "\n" << once.toStdString();
  // One line from the grid and one from the box.
  EXPECT_EQ(once.count(QStringLiteral("AutoHide = False")), 2);
  EXPECT_FALSE(once.contains(QLatin1String("ScrollBar =")));  // the bars themselves are not stored
  TForm again;
  TFormText ft2;
  ft2.Read(once, &again);
  // Compared with the first output, not with the hand-written text, so the writer may order or
  // format things its own way as long as a second pass changes nothing.
  EXPECT_EQ(ft2.Write(&again), once);
}
