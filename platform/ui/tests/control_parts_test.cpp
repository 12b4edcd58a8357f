// A control makes its Margins, Padding, Scale and RotationCenter when first asked for: until
// then they read as their defaults, and changes made through them take effect at once.
#include "platform/ui/control.h"

#include <gtest/gtest.h>

TEST(ControlParts, ReadAsDefaultsAndActWhenChanged) {
  TControl parent;
  parent.SetBounds(0, 0, 200, 100);
  auto* child = new TControl(&parent);
  child->SetBounds(0, 0, 50, 20);
  child->SetAlign(TAlignLayout::Top);
  child->SetParent(&parent);
  EXPECT_EQ(child->BoundsRect(), QRectF(0, 0, 200, 20));
  EXPECT_EQ(child->Scale()->X(), 1.0f);
  EXPECT_EQ(child->RotationCenter()->Y(), 0.5f);
  EXPECT_EQ(child->Margins()->Left(), 0.0f);

  // Margins of an aligned child lay its parent out again; Padding the control itself.
  child->Margins()->SetTop(5);
  EXPECT_EQ(child->BoundsRect(), QRectF(0, 5, 200, 20));
  parent.Padding()->SetLeft(7);
  EXPECT_EQ(child->BoundsRect(), QRectF(7, 5, 193, 20));

  // Scale maps around the rotation centre, wherever that is set.
  auto* plain = new TControl(&parent);
  plain->SetBounds(20, 40, 40, 20);
  plain->SetParent(&parent);
  plain->Scale()->SetPoint(2, 2);
  EXPECT_EQ(plain->AbsoluteRect(), QRectF(0, 30, 80, 40));
  plain->RotationCenter()->SetPoint(0, 0);
  EXPECT_EQ(plain->AbsoluteRect(), QRectF(20, 40, 80, 40));
  EXPECT_EQ(plain->ParentToLocal(QPointF(60, 60)), QPointF(20, 10));
}
