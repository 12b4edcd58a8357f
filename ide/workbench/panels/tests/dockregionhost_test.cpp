/*
 * Presents borrowed labels and a list in dock region hosts and checks the slots, splitters and
 * parents that result. A host wraps each panel in a slot, stacks the slots with splitters between
 * them, and hands the panels back unparented when cleared. Close clicks go through the main queue,
 * so the tests drain it before looking at the outcome. The last test covers lifetimes: panels
 * shared by two hosts, and a panel, a host or its area freed early.
 */
#include "ide/workbench/panels/dockregionhost.h"

#include "ide/model/theme.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {

// A 260 by 760 form with one area filling it and three labels to present. The form owns the
// labels; the hosts merely borrow them.
struct HostFixture : ::testing::Test {
  TForm Form;
  TLayout* Area = nullptr;
  TLabel* Panels[3] = {};
  void SetUp() override
  {
    Form.SetBounds(0, 0, 260, 760);
    Area = new TLayout(&Form);
    Area->SetParent(&Form);
    Area->SetAlign(TAlignLayout::Client);
    for (int i = 0; i < 3; ++i) {
      Panels[i] = new TLabel(&Form);
      Panels[i]->SetText(QStringLiteral("panel %1").arg(i));
    }
  }
  // Three panels with the wanted heights A, B and C. The last one cannot be closed, which gives
  // the tests a slot without a close button.
  std::vector<TIDEDockPanelControl> Items(float A, float B, float C)
  {
    return {{dpStructure, "Structure", Panels[0], A, true},
            {dpUnits, "Units", Panels[1], B, true},
            {dpInspector, "Object Inspector", Panels[2], C, false}};
  }
  // Heights of the area's children in child order, so slots sit at even indexes and splitters at
  // odd ones.
  std::vector<float> Heights() const
  {
    std::vector<float> out;
    for (int i = 0; i < Area->ChildrenCount(); ++i)
      if (auto* c = dynamic_cast<TControl*>(Area->Children(i)))
        out.push_back(c->Height());
    return out;
  }
  // Looks in the slot's first child, the header, for a kit button; null when the header is missing
  // or holds none.
  static TKitButton* CloseButton(TControl* ASlot)
  {
    auto* header = dynamic_cast<TControl*>(ASlot->Children(0));
    for (int i = 0; header && i < header->ChildrenCount(); ++i)
      if (auto* b = dynamic_cast<TKitButton*>(header->Children(i)))
        return b;
    return nullptr;
  }
};

TEST_F(HostFixture, SlotsSplittersAndSizes)
{
  TIDEDockRegionHost host(Area, drLeft);
  host.Present(Items(0, 120, 300));
  ASSERT_EQ(Area->ChildrenCount(), 5);
  // A size of 0 becomes 160. The last slot fills what is left, 760 - 292 = 468, and its own 300 is
  // not used.
  EXPECT_EQ(Heights(), (std::vector<float>{160, 6, 120, 6, 760 - 160 - 6 - 120 - 6}));
  auto* first = dynamic_cast<TControl*>(Area->Children(0));
  EXPECT_EQ(first->TagString(), "dock-slot");
  EXPECT_EQ(first->Tag(), dpStructure);
  EXPECT_EQ(Panels[0]->Parent()->Parent(), first);
  EXPECT_EQ(Panels[2]->Align(), TAlignLayout::Client);
  EXPECT_NE(CloseButton(first), nullptr);
  EXPECT_EQ(CloseButton(dynamic_cast<TControl*>(Area->Children(4))), nullptr);  // CanClose false

  // A splitter drag (62 px down) changes the slot heights; capturing keeps the top-aligned ones only.
  auto* splitter = dynamic_cast<TSplitter*>(Area->Children(1));
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->Target(), first);
  // The grab is at y 3 and the release at 65, so the slot above grows by 62, from 160 to 222.
  splitter->MouseDown(mbLeft, TShiftState(), 10, 3);
  splitter->MouseMove(TShiftState(), 10, 3 + 62);
  splitter->MouseUp(mbLeft, TShiftState(), 10, 3 + 62);
  ASSERT_EQ(first->Height(), 222);
  TIDEDockLayout layout;
  host.CaptureSizes(&layout);
  EXPECT_EQ(layout.GetPanel(dpStructure).Size, 222);
  EXPECT_EQ(layout.GetPanel(dpUnits).Size, 120);
  // The filling slot's height is whatever remains, so it is not captured and stays 0.
  EXPECT_EQ(layout.GetPanel(dpInspector).Size, 0);
  // Takes the captured sizes through the saved form and back, as a restart would.
  TIDEDockLayout reloaded;
  reloaded.LoadFromBytes(layout.ToBytes());
  host.Present(Items(reloaded.GetPanel(dpStructure).Size, reloaded.GetPanel(dpUnits).Size, 0));
  EXPECT_EQ(Heights()[0], 222);
  EXPECT_EQ(Heights()[2], 120);

  TIDETheme theme;
  theme.SetDarkMode(true);
  host.ApplyTheme(&theme);
  // Walks from the slot to its header and on to the header's first child, the separator line.
  auto* line = dynamic_cast<TRectangle*>(dynamic_cast<TControl*>(dynamic_cast<TControl*>(Area->Children(0))->Children(0))->Children(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->TagString(), "dock-line");
  EXPECT_EQ(line->Fill()->Color(), theme.Border());

  // Clearing hands the panels back, unparented and alive, text intact.
  host.Clear();
  EXPECT_EQ(Area->ChildrenCount(), 0);
  EXPECT_EQ(Panels[1]->Parent(), nullptr);
  EXPECT_EQ(Panels[1]->Text(), "panel 1");
}

TEST_F(HostFixture, CloseIsQueuedAndSurvivesTheRepresent)
{
  TIDEDockRegionHost host(Area, drLeft);
  TIDEDockLayout layout;
  std::vector<TIDEDockPanelId> closed;
  // The handler presents again at once, which destroys the slot whose button asked for the close.
  host.OnCloseRequest = [&](TObject*, TIDEDockPanelId AId) {
    closed.push_back(AId);
    layout.SetVisible(AId, false);
    host.Present({{dpInspector, "Object Inspector", Panels[2], 0, false}});  // frees the button
  };
  host.Present(Items(0, 0, 0));
  TKitButton* close = CloseButton(dynamic_cast<TControl*>(Area->Children(2)));
  ASSERT_NE(close, nullptr);
  close->OnClick.Invoke(close);
  EXPECT_TRUE(closed.empty());  // not under its own event
  // Runs queued calls until none is left; the close request arrives here.
  while (MainQueue::CheckSynchronize()) {
  }
  EXPECT_EQ(closed, std::vector<TIDEDockPanelId>{dpUnits});
  EXPECT_TRUE(layout.ToBytes().contains("{\"id\":\"units\",\"visible\":false"));
  TIDEDockLayout reloaded;
  reloaded.LoadFromBytes(layout.ToBytes());
  EXPECT_FALSE(reloaded.GetPanel(dpUnits).Visible);
  EXPECT_EQ(Area->ChildrenCount(), 1);
  EXPECT_EQ(Panels[1]->Parent(), nullptr);
}

TEST_F(HostFixture, PanelMovedBetweenHostsAndOneFreedFirst)
{
  TLayout* right = new TLayout(&Form);
  right->SetParent(&Form);
  right->SetAlign(TAlignLayout::Right);
  TIDEDockRegionHost left(Area, drLeft);
  TIDEDockRegionHost other(right, drRight);
  left.Present(Items(0, 0, 0));
  // Takes Units while the left host still lists it. The left host's next Present drops Units from
  // its list and must not pull it out of its new slot.
  other.Present({{dpUnits, "Units", Panels[1], 0, true}});
  left.Present({{dpStructure, "Structure", Panels[0], 0, true}});
  // From label to content, to slot, to region: three parents up.
  EXPECT_EQ(Panels[1]->Parent()->Parent()->Parent(), right);
  EXPECT_EQ(Panels[1]->Text(), "panel 1");
  // A list keeps its items and selection through a move back and forth.
  auto* list = new TKitListBox(&Form);
  list->AddItem(QStringLiteral("a"));
  list->AddItem(QStringLiteral("b"));
  list->SetItemIndex(1);
  other.Present({{dpUnits, "Units", list, 0, true}});
  left.Present({{dpUnits, "Units", list, 0, true}});
  EXPECT_EQ(list->Parent()->Parent()->Parent(), Area);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->ItemIndex(), 1);
  other.Clear();  // the list now belongs to the other host: left where it is
  EXPECT_EQ(list->Parent()->Parent()->Parent(), Area);
  left.Present({{dpStructure, "Structure", Panels[0], 0, true}});
  EXPECT_EQ(list->Parent(), nullptr);
  delete list;
  // A borrowed control freed while presented is skipped by the next clear.
  delete Panels[0];
  // Cleared so that no later step uses the freed label.
  Panels[0] = nullptr;
  left.Clear();
  EXPECT_EQ(Area->ChildrenCount(), 0);
  // A pending close whose host is gone runs nothing.
  bool ran = false;
  {
    // A scope of its own, so the host is destroyed while its close request still waits in the
    // queue.
    TIDEDockRegionHost gone(Area, drLeft);
    gone.OnCloseRequest = [&](TObject*, TIDEDockPanelId) { ran = true; };
    gone.Present({{dpAssets, "Assets", Panels[2], 0, true}});
    TKitButton* close = CloseButton(dynamic_cast<TControl*>(Area->Children(0)));
    close->OnClick.Invoke(close);
    // leaving the scope frees the host first
  }
  while (MainQueue::CheckSynchronize()) {
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(Panels[2]->Parent(), nullptr);
  // The host layout freed before the host (the form going away first), panel with it.
  TIDEDockRegionHost early(right, drRight);
  early.Present({{dpPalette, "Palette", Panels[2], 0, true}});
  // Destroys the slot and the label inside it along with the area, which is why the pointer is
  // cleared next.
  delete right;
  Panels[2] = nullptr;
  // With its area gone the host ignores the request: it has no parent for a slot, so it creates
  // none.
  early.Present({{dpUnits, "Units", Panels[1], 0, true}});
  EXPECT_EQ(early.Host(), nullptr);
  EXPECT_EQ(early.SlotCount(), 0);
}

} // namespace
