// A parent that is resized leaves every child exactly where a full layout pass at the new size
// puts it: for each alignment among others, along changes of width, height or both (clamping
// to 0 included), and after children changed between resizes.
#include "platform/ui/control.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {
struct Snapshot {
  float x, y, w, h;
  bool operator==(const Snapshot& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::vector<Snapshot> Take(TControl& parent) {
  std::vector<Snapshot> out;
  for (TControl* c : parent.ChildControls())
    out.push_back({c->Position()->X(), c->Position()->Y(), c->Width(), c->Height()});
  return out;
}

TControl* Add(TControl& parent, TAlignLayout align, QRectF r, float margin = 0) {
  auto* c = new TControl(&parent);
  c->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  c->Margins()->SetAll(margin, margin / 2, margin, margin / 2);
  c->SetAlign(align);
  c->SetParent(&parent);
  return c;
}

// Two parents built alike go through the same resizes; before each, `full` is told a child
// changed (a plain child's anchors set again), so it always lays out in full. The places must
// be the same to the bit.
void ExpectResizesMatchFullPasses(TControl& quick, TControl& full) {
  TControl* mark = Add(full, TAlignLayout::None, {0, 0, 1, 1});
  Add(quick, TAlignLayout::None, {0, 0, 1, 1});
  const std::array<QSizeF, 9> sizes{{{300, 200}, {320, 200}, {320, 230}, {250, 150},
                                     {250, 150.5}, {7, 150.5}, {7, 3}, {301.25, 3}, {301.25, 199}}};
  for (const QSizeF& s : sizes) {
    mark->SetAnchors(TAnchors{akLeft, akTop});
    full.SetBounds(0, 0, float(s.width()), float(s.height()));
    quick.SetBounds(0, 0, float(s.width()), float(s.height()));
    EXPECT_TRUE(Take(quick) == Take(full)) << s.width() << " x " << s.height();
  }
}

std::string AlignName(const testing::TestParamInfo<int>& info) {
  return TTypeOf<TAlignLayout>::Get()->NameOf(info.param).toStdString();
}

// Around the kind under test only children whose places depend on neither the width nor the
// height, so a kind that does and is not laid out again shows.
void Build(TControl& parent, TAlignLayout kind) {
  parent.SetBounds(0, 0, 300, 200);
  parent.Padding()->SetAll(3, 4, 5, 6);
  Add(parent, TAlignLayout::TopLeft, {0, 0, 30, 12}, 2);
  Add(parent, kind, {5, 6, 40, 30}, 4);
  Add(parent, TAlignLayout::LeftTop, {0, 0, 15, 25}, 1);
  Add(parent, kind, {50, 60, 25, 35});
}

void BuildAnchored(TControl& parent, TAnchors anchors) {
  parent.SetBounds(0, 0, 300, 200);
  Add(parent, TAlignLayout::LeftTop, {0, 0, 15, 25});
  Add(parent, TAlignLayout::None, {120, 70, 30, 40})->SetAnchors(anchors);
}

TAnchors AnchorsOf(int mask) { return TAnchors::FromMask(quint32(mask)); }

std::string AnchorsName(const testing::TestParamInfo<int>& info) {
  const char* sides[] = {"Left", "Top", "Right", "Bottom"};
  std::string name;
  for (int i = 0; i < 4; ++i)
    if (info.param & (1 << i)) name += sides[i];
  return name.empty() ? std::string("None") : name;
}

}  // namespace

class ResizeAlign : public testing::TestWithParam<int> {};

TEST_P(ResizeAlign, PlacesAsAFullPassWould) {
  TControl quick, full;
  Build(quick, TAlignLayout(GetParam()));
  Build(full, TAlignLayout(GetParam()));
  ExpectResizesMatchFullPasses(quick, full);
}

INSTANTIATE_TEST_SUITE_P(Layout, ResizeAlign, testing::Range(0, 32), AlignName);

class ResizeAnchors : public testing::TestWithParam<int> {};

TEST_P(ResizeAnchors, PlacesAsAFullPassWould) {
  TControl quick, full;
  BuildAnchored(quick, AnchorsOf(GetParam()));
  BuildAnchored(full, AnchorsOf(GetParam()));
  ExpectResizesMatchFullPasses(quick, full);
}

INSTANTIATE_TEST_SUITE_P(Layout, ResizeAnchors, testing::Range(0, 16), AnchorsName);

TEST(ResizeLayout, ChildrenChangedBetweenResizesAreLaidOutAgain) {
  TControl parent;
  parent.SetBounds(0, 0, 300, 200);
  Add(parent, TAlignLayout::LeftTop, {0, 0, 20, 20});
  TControl* plain = Add(parent, TAlignLayout::None, {10, 50, 30, 30});
  plain->SetAnchors(TAnchors{akLeft, akTop, akBottom});
  // Hidden while the height changes, shown, then only the width changes.
  plain->SetVisible(false);
  parent.SetHeight(260);
  plain->SetVisible(true);
  parent.SetWidth(310);
  EXPECT_FLOAT_EQ(plain->Height(), 90);
  // Anchors set between resizes take effect on the next one.
  plain->SetAnchors(TAnchors{akTop, akRight});
  parent.SetWidth(330);
  EXPECT_FLOAT_EQ(plain->Position()->X(), 30);
  // A child added, resized or taken out between resizes.
  TControl* side = Add(parent, TAlignLayout::LeftTop, {0, 0, 40, 20});
  parent.SetHeight(270);
  EXPECT_FLOAT_EQ(side->Position()->X(), 20);
  TControl* first = parent.Controls(0);
  first->SetWidth(25);
  parent.SetWidth(340);
  EXPECT_FLOAT_EQ(side->Position()->X(), 25);
  delete first;
  parent.SetWidth(350);
  EXPECT_FLOAT_EQ(side->Position()->X(), 0);
  // Padding changed between resizes.
  parent.Padding()->SetLeft(8);
  parent.SetWidth(360);
  EXPECT_FLOAT_EQ(side->Position()->X(), 8);
}
