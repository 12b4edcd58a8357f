// The visual tree: parent distinct from owner, peers following parents, z-order, freeing.
#include "platform/component/weakref.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(ControlTree, ParentIsDistinctFromOwnerAndMovesThePeer) {
  auto owner = std::make_unique<TComponent>();
  auto* a = new TControl(owner.get());
  auto* b = new TControl(owner.get());
  auto* child = new TControl(owner.get());
  child->SetParent(a);
  EXPECT_EQ(child->Owner(), owner.get());
  EXPECT_EQ(child->Parent(), a);
  EXPECT_EQ(child->Peer()->parentWidget(), a->Peer());
  EXPECT_EQ(a->ChildrenCount(), 1);

  b->AddObject(child);  // reparenting takes it from the old parent
  EXPECT_EQ(a->ChildrenCount(), 0);
  EXPECT_EQ(b->Children(0), child);
  EXPECT_EQ(child->Peer()->parentWidget(), b->Peer());

  child->SetParent(nullptr);
  EXPECT_EQ(child->Peer()->parentWidget(), nullptr);
  EXPECT_FALSE(child->Peer()->isVisible());  // a parentless control never becomes a window
  EXPECT_THROW(b->Children(0), EListError);
}

TEST(ControlTree, CyclesAreRefusedAndLeaveTheTreeAsItWas) {
  TControl root;
  auto* mid = new TControl(&root);
  auto* leaf = new TControl(&root);
  mid->SetParent(&root);
  leaf->SetParent(mid);
  EXPECT_THROW(root.SetParent(leaf), EComponentError);
  EXPECT_THROW(mid->SetParent(mid), EComponentError);
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(mid->Parent(), &root);
  EXPECT_EQ(leaf->Parent(), mid);
}

TEST(ControlTree, FreeingAParentKeepsChildrenOwnedElsewhereAlive) {
  TComponent owner;
  auto* parent = new TControl;  // not owned
  auto* child = new TControl(&owner);
  child->SetParent(parent);
  TWeakRef<TControl> weakChild(child);
  TObject::Free(parent);
  ASSERT_TRUE(weakChild.IsAlive());
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(child->Peer()->parentWidget(), nullptr);

  // And freeing the owner frees a child whose parent is still alive.
  TControl host;
  auto* owned = new TControl(&owner);
  owned->SetParent(&host);
  owner.DestroyComponents();
  EXPECT_EQ(host.ChildrenCount(), 0);
  EXPECT_TRUE(host.Peer()->children().isEmpty());
}

TEST(ControlTree, ChildOrderIsZOrder) {
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  TControl* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = new TControl(&form);
    c[i]->SetName(QStringLiteral("C%1").arg(i));
    c[i]->SetBounds(10, 10, 50, 50);  // all overlap
    c[i]->SetParent(&form);
  }
  auto top = [&] { return form.Peer()->childAt(20, 20); };
  EXPECT_EQ(top(), c[2]->Peer());
  c[0]->BringToFront();
  EXPECT_EQ(form.Children(2), c[0]);
  EXPECT_EQ(top(), c[0]->Peer());
  c[0]->SendToBack();
  EXPECT_EQ(form.Children(0), c[0]);
  EXPECT_EQ(top(), c[2]->Peer());
  c[2]->SetIndex(0);
  EXPECT_EQ(top(), c[1]->Peer());
  EXPECT_EQ(c[2]->Index(), 0);

  // HitTest off: the float hit test goes through to the control below.
  auto hit = [&] { return form.ObjectAtPoint(QPointF(20, 20)); };
  EXPECT_EQ(hit(), c[1]);
  c[1]->SetHitTest(false);
  EXPECT_EQ(hit(), c[0]);
  // Hidden controls are not hit either.
  c[0]->SetVisible(false);
  EXPECT_EQ(hit(), c[2]);
}

TEST(ControlTree, PeerFollowsGeometryVisibleAndEnabled) {
  TForm form;
  form.Show();
  auto* c = new TControl(&form);
  c->SetParent(&form);
  c->SetBounds(10.4f, 20.6f, 30.5f, -5);
  EXPECT_FLOAT_EQ(c->Position()->X(), 10.4f);
  EXPECT_FLOAT_EQ(c->Height(), 0);  // negative sizes become 0
  EXPECT_EQ(c->Peer()->geometry(), QRect(10, 21, 31, 0));
  c->Position()->SetY(5);
  EXPECT_EQ(c->Peer()->y(), 5);
  c->SetEnabled(false);
  EXPECT_FALSE(c->Peer()->isEnabled());
  EXPECT_TRUE(c->Peer()->isVisible());
  c->SetVisible(false);
  EXPECT_FALSE(c->Peer()->isVisible());
  // Opacity is painted by the control itself (no effect on a painted peer) and multiplies
  // down the tree.
  c->SetOpacity(0.5f);
  EXPECT_EQ(c->Peer()->graphicsEffect(), nullptr);
  auto* inner = new TControl(&form);
  inner->SetParent(c);
  inner->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(inner->AbsoluteOpacity(), 0.25f);
  c->SetOpacity(3);
  EXPECT_FLOAT_EQ(c->Opacity(), 1);
  EXPECT_FLOAT_EQ(inner->AbsoluteOpacity(), 0.5f);
}
