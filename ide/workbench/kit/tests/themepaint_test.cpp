// The theme's painters on live platform controls: button state in TagFloat, the interaction
// handlers and the scale animation on the stepped clock, backdrops and their colours on screen.

#include "ide/workbench/kit/themepaint.h"

#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <tuple>

namespace {

// Paints live controls with the theme's Paint functions, drives them with direct mouse calls and
// stepped time, and checks the results. A button's kind and state travel in its TagFloat; the
// handlers change it and recolour the fill rectangle, while two animations move the scale. Later
// tests cover restyling, null arguments, backdrop parts and screenshots in light and dark. The two
// counters look at direct children only and guard against repainting that stacks up extra fills or
// animations.
int CountFills(TFmxObject* AHost) {
  int n = 0;
  for (int i = 0; i < AHost->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(AHost->Children(i)); c && c->StyleName() == kIDEFillStyleName) ++n;
  return n;
}

// A painted button should hold two of these, one for each scale axis.
int CountAnimations(TFmxObject* AHost) {
  int n = 0;
  for (int i = 0; i < AHost->ChildrenCount(); ++i)
    if (dynamic_cast<TFloatAnimation*>(AHost->Children(i))) ++n;
  return n;
}

// Compares each channel, alpha included, within the tolerance. The casts to int keep the
// differences signed; unsigned ones would wrap when the pixel is darker than the expected colour.
bool Near(QRgb a, TAlphaColor b, int tol = 4) {
  return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tol && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tol &&
         std::abs(qBlue(a) - int(b & 0xFF)) <= tol && std::abs(qAlpha(a) - int(b >> 24)) <= tol;
}

// Theme and Clock are declared before the form, so they outlive the button that depends on them.
// At 100 x 36 the button is large enough for the scale effect.
struct ButtonFixture : ::testing::Test {
  TUIClockScope Clock;
  TIDETheme Theme;
  TForm Form;
  TButton* Btn = nullptr;
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 200);
    Btn = new TButton(&Form);
    Btn->SetParent(&Form);
    Btn->SetBounds(20, 20, 100, 36);
    Btn->SetText(QStringLiteral("Run"));
  }
  // Looked up anew on each call, because a new look replaces the rectangle and a stored pointer
  // would go stale.
  TRectangle* Fill() { return FindFillRect(Btn, false); }
};

TEST(ButtonTagTest, EncodesPrimaryAndStateAndReadsBack) {
  // The whole part holds the kind and the tenths hold the state: primary and pressed is 1 + 0.2 =
  // 1.2. States outside 0 to 2 are clamped, so 7 becomes 2 and -3 becomes 0.
  struct Case {
    bool Primary;
    int State;
    double Tag;
    int ReadState;
  } cases[] = {{false, 0, 0.0, 0}, {false, 1, 0.1, 1}, {false, 2, 0.2, 2}, {true, 0, 1.0, 0},
               {true, 1, 1.1, 1},  {true, 2, 1.2, 2},  {true, 7, 1.2, 2},  {false, -3, 0.0, 0}};
  for (const Case& c : cases) {
    const double tag = ButtonStateTag(c.Primary, c.State);
    // Tenths have no exact binary form, so tags are compared with a tolerance and never with ==.
    EXPECT_NEAR(tag, c.Tag, 1e-9) << c.State;
    EXPECT_EQ(ButtonTagIsPrimary(tag), c.Primary) << tag;
    EXPECT_EQ(ButtonTagState(tag), c.ReadState) << tag;
  }
  // Reading rule at its edges: 0.999 counts as primary, a fraction of 0.04 is normal.
  EXPECT_TRUE(ButtonTagIsPrimary(0.9995));
  EXPECT_EQ(ButtonTagState(0.04), 0);
  // 0.149 is nearer to 0.1 than to 0.2, so it reads as hover.
  EXPECT_EQ(ButtonTagState(0.149), 1);
}

TEST_F(ButtonFixture, NeutralLightThroughHoverPressAndReleases) {
  PaintButton(&Theme, Btn, false);
  ASSERT_NE(Fill(), nullptr);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(Fill()->Stroke()->Color(), 0xFFD4DBE4u);
  EXPECT_EQ(Fill()->XRadius(), 6);
  EXPECT_EQ(Btn->Cursor(), crHandPoint);

  Btn->DoMouseEnter();
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFFEFF6FCu);
  EXPECT_EQ(Fill()->Stroke()->Color(), 0xFF1F61B0u);
  // Colour and tag change at once, but the scale needs time: 0.2 seconds is enough to reach the
  // hover size.
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.04, 1e-4);
  EXPECT_NEAR(Btn->Scale()->Y(), 1.04, 1e-4);

  Btn->MouseDown(mbRight, {}, 5, 5);  // only the left button presses
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  Btn->MouseDown(mbLeft, {}, 5, 5);
  EXPECT_NEAR(Btn->TagFloat(), 0.2, 1e-9);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFFB8D7F4u);
  // Stops partway, where the scale must lie strictly between 1.04 and 0.96. A jump straight to the
  // end would fail.
  Clock->Advance(0.05);
  const float mid = Btn->Scale()->X();
  EXPECT_LT(mid, 1.04f);
  EXPECT_GT(mid, 0.96f);
  Clock->Advance(0.1);
  EXPECT_NEAR(Btn->Scale()->X(), 0.96, 1e-4);

  // The release point is local to the button, so (10, 10) is inside 100 x 36 and the pointer still
  // hovers.
  Btn->MouseUp(mbLeft, {}, 10, 10);  // inside: hover again
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.04, 1e-4);

  Btn->MouseDown(mbLeft, {}, 5, 5);
  // x = 150 is beyond the width of 100, so the button returns to rest and not to hover.
  Btn->MouseUp(mbLeft, {}, 150, 10);  // outside: normal
  EXPECT_NEAR(Btn->TagFloat(), 0.0, 1e-9);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFFFFFFFFu);
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.0, 1e-4);

  // The edges: the last pixel column is inside, the right and bottom edges are not.
  for (auto [x, y, tag] : {std::tuple{99.5f, 35.5f, 0.1}, std::tuple{100.0f, 10.0f, 0.0}, std::tuple{10.0f, 36.0f, 0.0}}) {
    // Each round presses first, which sets the tag to 0.2, so the value checked afterwards can
    // come only from the release.
    Btn->MouseDown(mbLeft, {}, 5, 5);
    Btn->MouseUp(mbLeft, {}, x, y);
    EXPECT_NEAR(Btn->TagFloat(), tag, 1e-9) << x << "," << y;
  }
}

TEST_F(ButtonFixture, PrimaryDarkColoursAndWhiteText) {
  // Set before painting, so the first colours are already the dark ones.
  Theme.SetDarkMode(true);
  PaintButton(&Theme, Btn, true);
  EXPECT_NEAR(Btn->TagFloat(), 1.0, 1e-9);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFF2F7ACCu);
  EXPECT_EQ(Btn->FontColor(), 0xFFFFFFFFu);
  // With FontColor still among the styled settings, the look would override the white set here.
  EXPECT_FALSE(Btn->StyledSettings().Contains(TStyledSetting::FontColor));
  Btn->DoMouseEnter();
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFF5496DCu);
  Btn->MouseDown(mbLeft, {}, 1, 1);
  EXPECT_EQ(Fill()->Fill()->Color(), 0xFF194376u);
  // When pressed, a primary button's border takes the fill colour.
  EXPECT_EQ(Fill()->Stroke()->Color(), 0xFF194376u);
}

TEST_F(ButtonFixture, SmallButtonsChangeColourButDoNotScale) {
  // One size is too narrow and the other too low. As 100 x 36 does scale, falling short in either
  // direction is enough to switch scaling off.
  for (QSizeF size : {QSizeF(50, 36), QSizeF(100, 28)}) {
    Btn->SetBounds(20, 20, size.width(), size.height());
    PaintButton(&Theme, Btn, false);
    Btn->DoMouseEnter();
    Clock->Advance(0.2);
    EXPECT_EQ(Fill()->Fill()->Color(), 0xFFEFF6FCu);
    EXPECT_EQ(Btn->Scale()->X(), 1.0f) << size.width();
    // Puts the button back at rest, so the next round starts with a real enter.
    Btn->DoMouseLeave();
  }
}

TEST_F(ButtonFixture, PaintingAgainKeepsOneFillAndOneAnimationPerAxis) {
  PaintButton(&Theme, Btn, false);
  Btn->DoMouseEnter();
  Btn->DoMouseLeave();
  // Painted as primary after neutral: the last kind wins, which the tag of 1.0 at the end
  // confirms.
  PaintButton(&Theme, Btn, true);
  Btn->DoMouseEnter();
  Btn->DoMouseLeave();
  // The button's look has a "background" rectangle: it is the fill, so no fill of the
  // theme's own is made, however often the button is painted.
  EXPECT_EQ(Fill(), Btn->FindStyleResource(QStringLiteral("background")));
  EXPECT_EQ(CountFills(Btn), 0);
  // One for X and one for Y. A higher count would mean that painting again or another hover added
  // an animation that competes with the first.
  EXPECT_EQ(CountAnimations(Btn), 2);
  EXPECT_NEAR(Btn->TagFloat(), 1.0, 1e-9);
}

TEST_F(ButtonFixture, AButtonThatOutlivesItsThemeKeepsItsColoursUntilItsLookIsReplaced) {
  // On the heap, so it can be deleted while the button lives on.
  auto* theme = new TIDETheme;
  PaintButton(theme, Btn, false);
  delete theme;
  Btn->DoMouseEnter();
  Btn->MouseDown(mbLeft, {}, 1, 1);
  const TAlphaColor themed = Fill()->Fill()->Color();
  // Still the white of the neutral resting state: neither the enter nor the press recoloured
  // anything once the theme was gone.
  EXPECT_EQ(themed, 0xFFFFFFFFu);
  // Changing the look rebuilds the button's parts and runs its style handlers, so a handler still
  // tied to the deleted theme would be caught here.
  Btn->SetStyleLookup(QStringLiteral("otherbutton"));
  // The tag also stayed at rest, so the mouse calls above recorded no state.
  EXPECT_NEAR(Btn->TagFloat(), 0.0, 1e-9);
  // The new look's parts come with the look's own (pressed) colours: no theme is left to
  // colour them, and nothing reaches the freed one.
  TFmxObject* fresh = Btn->FindStyleResource(QStringLiteral("background"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Fill(), fresh);
  EXPECT_NE(Fill()->Fill()->Color(), themed);
}

TEST(ThemePaintTest, NullThemeOrControlChangesNothing) {
  TIDETheme theme;
  TForm form;
  // Read before the null calls, so the test does not depend on what the form's default colour is.
  const TAlphaColor before = form.Fill()->Color();
  PaintForm(nullptr, &form);
  PaintForm(&theme, nullptr);
  PaintButton(&theme, static_cast<TCustomButton*>(nullptr), true);
  PaintEdit(nullptr, nullptr);
  EXPECT_EQ(form.Fill()->Color(), before);
  // Declared after its owner, so it is destroyed first, while the form still exists.
  TButton plain(&form);
  PaintButton(nullptr, &plain, true);
  // An exact comparison is fine here, because a tag that was never written holds no rounding
  // error.
  EXPECT_EQ(plain.TagFloat(), 0.0);
  // A plain button's fill is its look's own "background" rectangle, in the look's colour.
  TRectangle* plainFill = FindFillRect(&plain, false);
  ASSERT_NE(plainFill, nullptr);
  EXPECT_EQ(plainFill, plain.FindStyleResource(QStringLiteral("background")));
  EXPECT_EQ(CountFills(&plain), 0);
}

TEST(ThemePaintTest, EditMemoAndListTakeTheirColoursAgainOnEveryStyleApplication) {
  TIDETheme theme;
  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->Items()->Add(QStringLiteral("a"));
  list->Items()->Add(QStringLiteral("b"));
  PaintEdit(&theme, edit);
  PaintMemo(&theme, memo);
  PaintListBox(&theme, list);
  EXPECT_EQ(edit->LineEdit()->palette().color(QPalette::Base), ToQColor(0xFFE9EDF2));
  EXPECT_EQ(edit->FontColor(), 0xFF141A24u);
  // The memo takes the editor's colours, unlike the edit and the list, which share one background.
  EXPECT_EQ(memo->TextEdit()->palette().color(QPalette::Base), ToQColor(0xFFFAFBFC));
  EXPECT_EQ(memo->TextEdit()->palette().color(QPalette::Text), ToQColor(0xFF383A42));
  EXPECT_EQ(memo->TextEdit()->font().pointSizeF(), 13);
  TRectangle* listFill = FindFillRect(list, false);
  ASSERT_NE(listFill, nullptr);
  EXPECT_EQ(listFill->Fill()->Color(), 0xFFE9EDF2u);
  // Items carry their own font colour, so painting the list has to reach each of them.
  EXPECT_EQ(list->ListItems(1)->FontColor(), 0xFF141A24u);

  theme.SetDarkMode(true);
  // A new look re-applies through the theme's handler, with the theme as it is now.
  edit->SetStyleLookup(QStringLiteral("searchboxstyle"));
  list->SetStyleLookup(QStringLiteral("listboxstyle2"));
  // No Paint call stands between the switch to dark and these checks; the new colours arrive
  // through the style change alone.
  EXPECT_EQ(edit->LineEdit()->palette().color(QPalette::Base), ToQColor(0xFF242D3A));
  EXPECT_EQ(list->ListItems(0)->FontColor(), 0xFFF4F6F8u);
  EXPECT_EQ(FindFillRect(list, false)->Fill()->Color(), 0xFF242D3Au);
  PaintListBox(&theme, list);
  // The fill sits in the list's content. After several applications there must still be one, or
  // old rectangles would pile up behind the items.
  EXPECT_EQ(CountFills(list->Content()), 1);
}

// Looks that carry a backdrop part: the part itself when it is a rectangle, its brush when it
// is another shape, else one "qvide_fill" rectangle made inside it once.
TEST(ThemePaintTest, BackdropPartsOfALook) {
  TForm form;
  // Builds a list whose look seems to carry a backdrop: the part is named first, then inserted as
  // the first child.
  auto make = [&](TControl* part, const QString& name) {
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    part->SetStyleName(name);
    list->InsertObject(0, part);
    return list;
  };
  auto* rectPart = new TRectangle(&form);
  TListBox* a = make(rectPart, QStringLiteral("background"));
  EXPECT_TRUE(StyledBackgroundFill(a, 0xFF010203));
  EXPECT_EQ(FindFillRect(a, false), rectPart);
  EXPECT_EQ(rectPart->Fill()->Color(), 0xFF010203u);
  // A backdrop has no border, so the rectangle's stroke is switched off.
  EXPECT_EQ(rectPart->Stroke()->Kind(), TBrushKind::None);

  auto* circlePart = new TCircle(&form);
  // The capital B is deliberate: the part's name is matched without regard to case.
  TListBox* b = make(circlePart, QStringLiteral("Background"));
  EXPECT_TRUE(StyledBackgroundFill(b, 0xFF040506));
  // A circle is coloured through its own brush, but it is no rectangle, so there is none to find.
  EXPECT_EQ(FindFillRect(b, false), nullptr);
  EXPECT_EQ(circlePart->Fill()->Kind(), TBrushKind::Solid);
  EXPECT_EQ(circlePart->Fill()->Color(), 0xFF040506u);

  // A layout has no brush to colour, so this is the case where a rectangle has to be made.
  auto* layoutPart = new TLayout(&form);
  TListBox* c = make(layoutPart, QStringLiteral("background"));
  EXPECT_TRUE(StyledBackgroundFill(c, 0xFF070809));
  // The second call must recolour the rectangle from the first, which the last colour and the
  // count of 1 confirm.
  EXPECT_TRUE(StyledBackgroundFill(c, 0xFF0A0B0C));
  TRectangle* fill = FindFillRect(c, false);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->Parent(), layoutPart);
  // First among the children means drawn first, behind whatever else the part holds.
  EXPECT_EQ(layoutPart->Children(0), fill);
  EXPECT_EQ(fill->Align(), TAlignLayout::Contents);
  // The fill must let the mouse through, or it would take clicks meant for the control.
  EXPECT_FALSE(fill->HitTest());
  EXPECT_EQ(fill->Fill()->Color(), 0xFF0A0B0Cu);
  EXPECT_EQ(CountFills(layoutPart), 1);

  // No look part and no push button: the control keeps its own background.
  TTreeView tree;
  // False tells the caller that nothing was coloured.
  EXPECT_FALSE(StyledBackgroundFill(&tree, 0xFF000000));
  EXPECT_EQ(FindFillRect(&tree, true), nullptr);
}

TEST(ThemePaintTest, LabelTextColourLeavesTheLook) {
  TIDETheme theme;
  TLabel label;
  // True selects the muted text colour and false the normal one. Painting again switches between
  // them.
  PaintLabel(&theme, &label, true);
  EXPECT_EQ(label.FontColor(), 0xFF64748Bu);
  EXPECT_FALSE(label.StyledSettings().Contains(TStyledSetting::FontColor));
  PaintLabel(&theme, &label, false);
  EXPECT_EQ(label.FontColor(), 0xFF141A24u);
}

TEST(ThemePaintTest, RectanglesWithAndWithoutBorder) {
  TIDETheme theme;
  TRectangle r;
  PaintRect(&theme, &r, 0xFF123456, true);
  EXPECT_EQ(r.Fill()->Color(), 0xFF123456u);
  EXPECT_EQ(r.Stroke()->Kind(), TBrushKind::Solid);
  EXPECT_EQ(r.Stroke()->Color(), 0xFFD4DBE4u);
  // The same rectangle is painted again, so the border from the first call has to be removed, not
  // just left unset.
  PaintRect(&theme, &r, 0xFF123456, false);
  EXPECT_EQ(r.Stroke()->Kind(), TBrushKind::None);
}

// Screens of both kinds: form background, neutral and primary buttons in three states (fill
// beside the caption, stroke in the middle of an edge, the corner outside the radius), the
// list backdrop.
TEST(ThemePaintScreenTest, FormButtonsAndListInBothKinds) {
  for (bool dark : {false, true}) {
    TUIClockScope clock;
    TIDETheme theme;
    theme.SetDarkMode(dark);
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    PaintForm(&theme, &form);
    TButton* buttons[6];
    for (int i = 0; i < 6; ++i) {
      buttons[i] = new TButton(&form);
      buttons[i]->SetParent(&form);
      // Three columns 120 apart and two rows 60 apart: button 5 sits at (250, 70). The column is
      // the state and the row is the kind.
      buttons[i]->SetBounds(10 + (i % 3) * 120, 10 + (i / 3) * 60, 100, 40);
      buttons[i]->SetText(QStringLiteral("OK"));
      PaintButton(&theme, buttons[i], i >= 3);
    }
    // Column 1 is put in hover and column 2 pressed, matching the i % 3 passed to ButtonColors
    // further down.
    for (int i : {1, 4}) buttons[i]->DoMouseEnter();
    for (int i : {2, 5}) buttons[i]->MouseDown(mbLeft, {}, 1, 1);
    // Lets the scale animations finish first; one still running could overwrite the scale set on
    // the next line.
    clock->Advance(0.5);
    for (int i = 0; i < 6; ++i) buttons[i]->Scale()->SetPoint(1, 1);  // measure unscaled
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 140, 150, 100);
    PaintListBox(&theme, list);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(200, 140, 150, 26);
    PaintEdit(&theme, edit);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetBounds(200, 180, 150, 80);
    PaintMemo(&theme, memo);
    form.Show();
    const QImage shot = form.MakeScreenshot();
    EXPECT_TRUE(Near(shot.pixel(390, 290), theme.Background())) << dark;
    for (int i = 0; i < 6; ++i) {
      const QPointF o(buttons[i]->Position()->X(), buttons[i]->Position()->Y());
      const TIDEButtonColors c = ButtonColors(theme, i >= 3, i % 3);
      // 12 pixels in from the left at half height: past the border and rounding, but before the
      // centred caption.
      EXPECT_TRUE(Near(shot.pixel(int(o.x()) + 12, int(o.y()) + 20), c.Fill)) << dark << " button " << i;
      // The middle of the top edge. A thin line blends with its surroundings, hence the wide
      // tolerance of 40.
      EXPECT_TRUE(Near(shot.pixel(int(o.x()) + 50, int(o.y())), c.Stroke, 40)) << dark << " stroke " << i;
      // The rounding cuts off the corner pixel, so the form shows through there.
      EXPECT_TRUE(Near(shot.pixel(int(o.x()), int(o.y())), theme.Background())) << dark << " corner " << i;
    }
    // Low in the empty list, which spans x 10 to 160 and y 140 to 240, so no item text can be in
    // the way.
    EXPECT_TRUE(Near(shot.pixel(80, 230), theme.PanelAlt())) << dark;
    EXPECT_TRUE(Near(shot.pixel(330, 153), theme.PanelAlt())) << dark << " edit " << std::hex << shot.pixel(330, 153);
    // The memo ends at x 350 and y 260, so this point is inside it and clear of the border.
    EXPECT_TRUE(Near(shot.pixel(330, 240), theme.EditorBackground())) << dark << " memo " << std::hex << shot.pixel(330, 240);
  }
}

}  // namespace
