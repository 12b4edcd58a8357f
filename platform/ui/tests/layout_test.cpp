// Align, Margins and Padding over the children, in child order.
#include "platform/ui/control.h"

#include <gtest/gtest.h>

namespace {
TControl* Child(TControl& parent, TAlignLayout align, float w, float h) {
  auto* c = new TControl(&parent);
  c->SetBounds(0, 0, w, h);
  c->SetAlign(align);
  c->SetParent(&parent);
  return c;
}
}  // namespace

TEST(Layout, DockedChildrenShareTheAreaInChildOrderClientLast) {
  TControl p;
  p.SetBounds(0, 0, 200, 100);
  p.Padding()->SetAll(5, 5, 5, 5);
  TControl* client = Child(p, TAlignLayout::Client, 1, 1);  // first in order, placed last
  TControl* top = Child(p, TAlignLayout::Top, 10, 20);
  TControl* left = Child(p, TAlignLayout::Left, 30, 10);
  TControl* bottom = Child(p, TAlignLayout::Bottom, 10, 15);
  TControl* right = Child(p, TAlignLayout::Right, 25, 10);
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
  left->SendToBack();
  EXPECT_EQ(left->BoundsRect(), QRectF(5, 5, 30, 90));
  EXPECT_EQ(top->BoundsRect(), QRectF(35, 5, 260, 20));
}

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

TEST(Layout, MarginsLargerThanTheAreaGiveEmptySizes) {
  TControl p;
  p.SetBounds(0, 0, 20, 20);
  TControl* c = Child(p, TAlignLayout::Client, 5, 5);
  c->Margins()->SetAll(15, 15, 15, 15);
  EXPECT_FLOAT_EQ(c->Width(), 0);
  EXPECT_FLOAT_EQ(c->Height(), 0);
}
