// Align, Margins and Padding over the children, in child order.
#include "platform/ui/control.h"

#include <gtest/gtest.h>

namespace {
// The size and alignment are set before the parent, so the child is already complete when it joins
// the layout. Of w and h, a docked child keeps only the one across its side: Top keeps h and takes
// its width from the area.
TControl* Child(TControl& parent, TAlignLayout align, float w, float h) {
  auto* c = new TControl(&parent);
  c->SetBounds(0, 0, w, h);
  c->SetAlign(align);
  c->SetParent(&parent);
  return c;
}
}  // namespace

// Padding 5 leaves the area from (5, 5) to (195, 95). Top takes 20 off its height, so left starts
// at y 25 and is 70 high; bottom then gets the width from 35 to 195. Each docked child cuts its
// strip from what the ones before it left.
TEST(Layout, DockedChildrenShareTheAreaInChildOrderClientLast) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  p.Padding()->SetAll(5, 5, 5, 5);
  TControl* client = Child(p, TAlignLayout::Client, 1, 1);  // first in order, placed last
  TControl* top = Child(p, TAlignLayout::Top, 10, 20);
  TControl* left = Child(p, TAlignLayout::Left, 30, 10);
  TControl* bottom = Child(p, TAlignLayout::Bottom, 10, 15);
  TControl* right = Child(p, TAlignLayout::Right, 25, 10);
  // Right keeps 3 from the edge at 195, so it spans 167 to 192, and its height is 55 - 2 - 4 = 49.
  // Its left margin counts as taken too: the client ends at 166, which makes it 131 wide.
  right->Margins()->SetAll(1, 2, 3, 4);

  struct Case { TControl* c; QRectF r; } cases[] = {
      {top, QRectF(5, 5, 190, 20)},
      {left, QRectF(5, 25, 30, 70)},
      {bottom, QRectF(35, 80, 160, 15)},
      {right, QRectF(167, 27, 25, 49)},
      {client, QRectF(35, 25, 131, 55)},
  };
  for (const Case& k : cases) EXPECT_EQ(k.c->BoundsRect(), k.r) << k.c->BoundsRect().x();

  // A resize of the parent lays out again; a hidden child gives its room back.
  p.SetWidth(300);
  EXPECT_EQ(top->Width(), 290);
  top->SetVisible(false);
  EXPECT_EQ(left->BoundsRect(), QRectF(5, 5, 30, 90));
  // Order changes the layout: the left one goes first now.
  top->SetVisible(true);
  // SendToBack makes left the first child, so it takes the full height of 90 and top begins beside
  // it at x 35, with 295 - 35 = 260 left for its width.
  left->SendToBack();
  EXPECT_EQ(left->BoundsRect(), QRectF(5, 5, 30, 90));
  EXPECT_EQ(top->BoundsRect(), QRectF(35, 5, 260, 20));
}

// Center is centred in the padded area: 10 + (90 - 20) / 2 = 45 across and (80 - 10) / 2 = 35
// down.
TEST(Layout, CenterContentsAndLoading) {
  TControl p;
  p.SetBounds(0, 0, 100, 80);
  p.Padding()->SetAll(10, 0, 0, 0);
  TControl* center = Child(p, TAlignLayout::Center, 20, 10);
  TControl* contents = Child(p, TAlignLayout::Contents, 1, 1);
  EXPECT_EQ(center->BoundsRect(), QRectF(45, 35, 20, 10));
  EXPECT_EQ(contents->BoundsRect(), QRectF(0, 0, 100, 80));  // ignores padding

  // Moving an aligned child by hand is undone by the layout.
  center->Position()->SetX(0);
  EXPECT_FLOAT_EQ(center->Position()->X(), 45);

  // While loading the layout waits for Loaded.
  p.SetStateFlag(csLoading, true);
  p.SetWidth(200);
  EXPECT_FLOAT_EQ(contents->Width(), 100);
  p.Loaded();
  EXPECT_FLOAT_EQ(contents->Width(), 200);
  EXPECT_FLOAT_EQ(center->Position()->X(), 95);
}

// The margins ask for 30 of the 20 available; the size stops at 0 instead of becoming -10.
TEST(Layout, MarginsLargerThanTheAreaGiveEmptySizes) {
  TControl p;
  p.SetBounds(0, 0, 20, 20);
  TControl* c = Child(p, TAlignLayout::Client, 5, 5);
  c->Margins()->SetAll(15, 15, 15, 15);
  EXPECT_FLOAT_EQ(c->Width(), 0);
  EXPECT_FLOAT_EQ(c->Height(), 0);
}

// One child of 40 x 20 at (5, 7) with margins 1, 2, 3, 4 in a 200 x 100 parent with padding
// 10: where each alignment puts it.
struct AlignCase {
  TAlignLayout Align;
  QRectF Expected;
};

void PrintTo(const AlignCase& k, std::ostream* os) { *os << TTypeOf<TAlignLayout>::Get()->NameOf(int(k.Align)).toStdString(); }

class AlignTable : public ::testing::TestWithParam<AlignCase> {};

// Padding 10 and the margins leave the child a slot of 176 x 74 at (11, 12), which most of the
// expected places derive from. TopCenter is at 11 + (176 - 40) / 2 = 79, and BottomRight ends at
// (187, 86), so it starts at (147, 66). Contents ignores the padding but not the margins: (1, 2),
// 196 x 94.
TEST_P(AlignTable, PlacesTheChildWithMarginsAndPadding) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  p.Padding()->SetAll(10, 10, 10, 10);
  auto* c = new TControl(&p);
  c->SetBounds(5, 7, 40, 20);
  c->Margins()->SetAll(1, 2, 3, 4);
  c->SetParent(&p);
  // The alignment is set last, on a child that already has its parent, so the setter itself must
  // bring about the layout. Until then the child is None and keeps (5, 7).
  c->SetAlign(GetParam().Align);
  EXPECT_EQ(c->BoundsRect(), GetParam().Expected);
}

// Horizontal and Vertical fill one axis and keep the child's own place on the other, hence y 7 and
// x 5. Fit keeps the 2:1 shape: the height allows a factor of 74 / 20 = 3.7, less than the width's
// 4.4, so it becomes 148 x 74, centred at x 25. FitLeft and FitRight push the same rectangle to 11
// or 39. Scale does not move because the parent's size has not changed.
INSTANTIATE_TEST_SUITE_P(
    All32, AlignTable,
    ::testing::Values(
        AlignCase{TAlignLayout::None, {5, 7, 40, 20}}, AlignCase{TAlignLayout::Top, {11, 12, 176, 20}},
        AlignCase{TAlignLayout::TopLeft, {11, 12, 40, 20}}, AlignCase{TAlignLayout::TopCenter, {79, 12, 40, 20}},
        AlignCase{TAlignLayout::TopRight, {147, 12, 40, 20}}, AlignCase{TAlignLayout::Left, {11, 12, 40, 74}},
        AlignCase{TAlignLayout::LeftTop, {11, 12, 40, 20}}, AlignCase{TAlignLayout::LeftCenter, {11, 39, 40, 20}},
        AlignCase{TAlignLayout::LeftBottom, {11, 66, 40, 20}}, AlignCase{TAlignLayout::Right, {147, 12, 40, 74}},
        AlignCase{TAlignLayout::RightTop, {147, 12, 40, 20}}, AlignCase{TAlignLayout::RightCenter, {147, 39, 40, 20}},
        AlignCase{TAlignLayout::RightBottom, {147, 66, 40, 20}}, AlignCase{TAlignLayout::Bottom, {11, 66, 176, 20}},
        AlignCase{TAlignLayout::BottomLeft, {11, 66, 40, 20}}, AlignCase{TAlignLayout::BottomCenter, {79, 66, 40, 20}},
        AlignCase{TAlignLayout::BottomRight, {147, 66, 40, 20}}, AlignCase{TAlignLayout::MostTop, {11, 12, 176, 20}},
        AlignCase{TAlignLayout::MostBottom, {11, 66, 176, 20}}, AlignCase{TAlignLayout::MostLeft, {11, 12, 40, 74}},
        AlignCase{TAlignLayout::MostRight, {147, 12, 40, 74}}, AlignCase{TAlignLayout::Client, {11, 12, 176, 74}},
        AlignCase{TAlignLayout::Contents, {1, 2, 196, 94}}, AlignCase{TAlignLayout::Center, {79, 39, 40, 20}},
        AlignCase{TAlignLayout::VertCenter, {11, 39, 176, 20}}, AlignCase{TAlignLayout::HorzCenter, {79, 12, 40, 74}},
        AlignCase{TAlignLayout::Horizontal, {11, 7, 176, 20}}, AlignCase{TAlignLayout::Vertical, {5, 12, 40, 74}},
        AlignCase{TAlignLayout::Scale, {5, 7, 40, 20}}, AlignCase{TAlignLayout::Fit, {25, 12, 148, 74}},
        AlignCase{TAlignLayout::FitLeft, {11, 12, 148, 74}}, AlignCase{TAlignLayout::FitRight, {39, 12, 148, 74}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) {
      // googletest wants test names that are unique and free of punctuation; the enum's own names
      // serve for that.
      return TTypeOf<TAlignLayout>::Get()->NameOf(int(info.param.Align)).toStdString();
    });

// Names are looked up by number, so a value inserted or moved shows as a wrong name. The resize
// tests also depend on this range: they cast 0 to 31 to the enum.
TEST(Layout, TheThirtyTwoAlignmentsKeepTheirOrdinals) {
  const auto* type = TTypeOf<TAlignLayout>::Get();
  EXPECT_EQ(type->MaxValue(), 31);
  struct { const char* name; int ordinal; } cases[] = {{"Top", 1}, {"Left", 5}, {"Right", 9}, {"Bottom", 13},
                                                      {"MostTop", 17}, {"Client", 21}, {"Contents", 22},
                                                      {"Center", 23}, {"Scale", 28}, {"FitRight", 31}};
  for (auto k : cases) EXPECT_EQ(type->NameOf(k.ordinal), QString::fromLatin1(k.name));
}

// MostLeft comes after top in child order and still gets the whole height of 100; top has to start
// at x 30. Client takes what both leave.
TEST(Layout, MostKindsTakeTheFullSideBeforeTheSidesWhateverTheOrder) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  TControl* top = Child(p, TAlignLayout::Top, 10, 10);
  TControl* mostLeft = Child(p, TAlignLayout::MostLeft, 30, 10);
  TControl* client = Child(p, TAlignLayout::Client, 1, 1);
  EXPECT_EQ(mostLeft->BoundsRect(), QRectF(0, 0, 30, 100));
  EXPECT_EQ(top->BoundsRect(), QRectF(30, 0, 170, 10));
  EXPECT_EQ(client->BoundsRect(), QRectF(30, 10, 170, 90));
  // A side taller than what is left clamps the rest to nothing.
  top->SetHeight(500);
  EXPECT_EQ(client->Height(), 0);
  EXPECT_EQ(client->Width(), 170);
}

// The place is set while the child is still None and the parent is 200 x 100, which makes that the
// base for the ratios. At 400 x 50 they are 2 across and 0.5 down, so (10, 10, 40, 20) becomes
// (20, 5, 80, 10). Going back must give the starting rectangle exactly, with no drift.
TEST(Layout, ScaleFollowsTheParentsSizeRatio) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  TControl* c = Child(p, TAlignLayout::None, 40, 20);
  c->Position()->SetPoint(10, 10);
  c->SetAlign(TAlignLayout::Scale);
  p.SetBounds(0, 0, 400, 50);
  EXPECT_EQ(c->BoundsRect(), QRectF(20, 5, 80, 10));
  p.SetBounds(0, 0, 200, 100);
  EXPECT_EQ(c->BoundsRect(), QRectF(10, 10, 40, 20));
}

// The parent grows by 100 across and 50 down. A child anchored only to the far sides moves by that
// much, one anchored to both sides of an axis stretches by it. With no anchors the centre (100,
// 50) lies halfway, so it goes to (150, 75) and the corner to (130, 65).
TEST(Layout, AnchorsKeepTheDistancesToTheirSides) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  struct Case {
    TAnchors anchors;
    QRectF start, grown;
  } cases[] = {
      {TAnchors{akLeft, akTop}, {10, 10, 40, 10}, {10, 10, 40, 10}},
      {TAnchors{akRight, akBottom}, {150, 80, 40, 10}, {250, 130, 40, 10}},
      {TAnchors{akLeft, akTop, akRight}, {10, 10, 180, 10}, {10, 10, 280, 10}},
      {TAnchors{akLeft, akTop, akRight, akBottom}, {10, 10, 180, 80}, {10, 10, 280, 130}},
      {TAnchors{}, {80, 40, 40, 20}, {130, 65, 40, 20}},  // neither side: the centre keeps its share
  };
  for (const Case& k : cases) {
    // Each case starts again from the small parent, and its child is deleted at the end, so no
    // case sees another's child or size.
    p.SetBounds(0, 0, 200, 100);
    auto* c = new TControl(&p);
    c->SetParent(&p);
    c->SetBounds(k.start.x(), k.start.y(), k.start.width(), k.start.height());
    // Bounds and anchors are both in place before the parent grows, so the distances kept are
    // those at 200 x 100.
    c->SetAnchors(k.anchors);
    p.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(c->BoundsRect(), k.grown) << k.anchors.Mask();
    delete c;
  }
}

TEST(Layout, UpdateBracketsLayOutOnceAtTheLastEndUpdate) {
  TControl p;
  // High enough for 1000 rows of 15, which need 15000; in a lower parent the last ones would be
  // clamped and their bounds would prove nothing.
  p.SetBounds(0, 0, 300, 20000);
  // Only the difference counts, since setting up the parent may already have laid out.
  const int before = p.RealignCount();
  p.BeginUpdate();
  p.BeginUpdate();
  QList<TControl*> kids;
  for (int i = 0; i < 1000; ++i) kids << Child(p, TAlignLayout::Top, 10, 15);
  EXPECT_TRUE(kids[0]->IsUpdating());  // a child added to an updating parent joins
  EXPECT_EQ(p.RealignCount(), before);
  p.EndUpdate();
  // The inner EndUpdate only lowers the nesting; the single pass for all 1000 children comes with
  // the outer one.
  EXPECT_EQ(p.RealignCount(), before);
  EXPECT_TRUE(p.IsUpdating());
  p.EndUpdate();
  EXPECT_EQ(p.RealignCount(), before + 1);
  EXPECT_FALSE(kids[999]->IsUpdating());
  EXPECT_EQ(kids[999]->BoundsRect(), QRectF(0, 999 * 15, 300, 15));
  // Never below zero: a stray EndUpdate changes nothing, the next bracket works.
  p.EndUpdate();
  EXPECT_FALSE(p.IsUpdating());
  p.BeginUpdate();
  EXPECT_TRUE(p.IsUpdating());
  EXPECT_TRUE(kids[3]->IsUpdating());  // recursive into the children
  p.EndUpdate();
  EXPECT_FALSE(kids[3]->IsUpdating());
}
