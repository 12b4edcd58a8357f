// The viewport presets, the undo store and the IDE component catalogue.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designerundo.h"
#include "ide/designer/viewports.h"

#include "components/catalog/standins.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewportPresets, TableAndLookups) {
  EXPECT_EQ(ViewportPresetCount(), 8);
  EXPECT_EQ(GetViewportPreset(0).Name, "Default (360 x 240)");
  EXPECT_EQ(GetViewportPreset(5).Name, "iPhone 14/15 (390 x 844)");
  EXPECT_EQ(GetViewportPreset(7).Height, 1024);
  // The index 8 is one past the last row and is also what a failed lookup returns, so it has to be
  // as harmless as -1.
  for (int bad : {8, -1}) {
    EXPECT_TRUE(GetViewportPreset(bad).Name.isEmpty());
    EXPECT_EQ(GetViewportPreset(bad).Width, 0);
    EXPECT_EQ(GetViewportPreset(bad).Height, 0);
  }
  EXPECT_EQ(FindViewportPreset(360, 640), 1);
  EXPECT_EQ(FindViewportPreset(360, 240), 0);
  // The sides are not swapped: 360 x 640 is row 1, but the same size lying down matches nothing
  // and gives the count.
  EXPECT_EQ(FindViewportPreset(640, 360), 8);
}

TEST(DesignerUndo, DedupeIsCaseSensitiveOnFormTextAndEvents) {
  TIDEDesignerUndo u;
  u.Push("dfm", "ev", "A");
  // Only the selection differs from the entry before, and that alone does not make a new undo
  // step. The next two pushes change the case of the form text and then of the events, and each
  // adds one.
  u.Push("dfm", "ev", "B");
  EXPECT_EQ(u.UndoCount(), 1);
  u.Push("DFM", "ev", "B");
  u.Push("DFM", "EV", "B");
  EXPECT_EQ(u.UndoCount(), 3);
}

TEST(DesignerUndo, DepthDefaultsAndLimit) {
  EXPECT_EQ(TIDEDesignerUndo(0).MaxDepth(), 50);
  EXPECT_EQ(TIDEDesignerUndo(-3).MaxDepth(), 50);
  TIDEDesignerUndo u(50);
  // The 51 pushes are the texts 0 to 50. The last one passes the depth of 50 and drops the oldest,
  // so undoing everything ends at 1.
  for (int i = 0; i < 51; ++i) u.Push(QString::number(i), "", "");
  EXPECT_EQ(u.UndoCount(), 50);
  TIDEDesignerSnapshot s;
  while (u.CanUndo()) u.Undo("x", "", "", s);
  EXPECT_EQ(s.Dfm, "1");  // the oldest entry (0) went
}

TEST(DesignerUndo, UndoRedoMoveOneEntryEach) {
  TIDEDesignerUndo u;
  TIDEDesignerSnapshot s{"keep", "keep", "keep"};
  EXPECT_FALSE(u.Undo("a", "b", "c", s));
  // A refused undo clears the snapshot, so a caller that ignores the result finds no old values in
  // it.
  EXPECT_TRUE(s.Dfm.isEmpty() && s.Events.isEmpty() && s.Selection.isEmpty());
  u.Push("before", "e0", "Button1");
  // The caller hands in the current state, which becomes the redo entry. That is why the redo
  // below returns "after" and "e1".
  ASSERT_TRUE(u.Undo("after", "e1", "Button2", s));
  EXPECT_EQ(s.Dfm, "before");
  EXPECT_EQ(s.Selection, "Button1");
  ASSERT_TRUE(u.Redo("before", "e0", "Button1", s));
  EXPECT_EQ(s.Dfm, "after");
  EXPECT_EQ(s.Events, "e1");
  EXPECT_TRUE(u.Undo("after", "e1", "Button2", s));
  // The undo just above left an entry to redo. A new step starts another branch, so that entry is
  // dropped.
  u.Push("other", "", "");
  EXPECT_FALSE(u.CanRedo());
}

TEST(ComponentCatalog, DefaultsHoldTheProductRows) {
  TIDEComponentCatalog c;
  c.RegisterDefaults();
  // Registering twice must not double the rows: the count stays 49, with indexes 0 to 48.
  c.RegisterDefaults();
  ASSERT_EQ(c.Count(), 49);
  EXPECT_EQ(c.GetItem(0)->CompClassName(), "TqvButton");
  EXPECT_EQ(c.GetItem(48)->CompClassName(), "TQVProGrid");
  EXPECT_EQ(c.Find("TSearchBox"), nullptr);
  EXPECT_EQ(c.Find("TButton"), nullptr);
  // Find ignores case and returns the stored item itself, not a copy.
  EXPECT_EQ(c.Find("tqvbutton"), c.GetItem(0));
  EXPECT_THROW(c.GetItem(49), EArgumentOutOfRangeException);
  EXPECT_TRUE(c.CanParentClass("TQvPanel"));
  EXPECT_FALSE(c.CanParentClass("TqvButton"));
  EXPECT_FALSE(c.CanParentClass("TNothing"));
  TQvLayout layout;
  TQvPanel panel;
  EXPECT_TRUE(c.NeedsDesignGuide(&layout));
  EXPECT_FALSE(c.NeedsDesignGuide(&panel));
  EXPECT_FALSE(c.NeedsDesignGuide(nullptr));
}

TEST(ComponentCatalog, AddAndResolveCacheTheClass) {
  TIDEComponentCatalog c;
  c.Add("  ", true);
  EXPECT_EQ(c.Count(), 0);
  c.Add("TNoSuchClassYet", true);
  ASSERT_EQ(c.Count(), 1);
  // A class that is not registered still gets its row, with a null class and the default width of
  // 100. Only the blank name above is ignored.
  EXPECT_EQ(c.GetItem(0)->CompClass(), nullptr);
  EXPECT_EQ(c.GetItem(0)->DefaultWidth(), 100);
  EXPECT_EQ(c.Resolve("TNoSuchClassYet"), nullptr);
  c.Add("TqvLabel", false);
  EXPECT_EQ(c.Resolve("tqvlabel"), TqvLabel::StaticClass());
  EXPECT_EQ(c.Resolve("TButton"), TButton::StaticClass());  // the registry answers without an entry
}

}  // namespace
