/*
 * Tests the designer frame without the mouse: the snapping arithmetic on its own, then the size
 * header, anchors, keyboard, context menu, theme and texts. The snapping tests are free functions
 * and plain values; the others use the shared fixture, which supplies a bound frame and designer
 * with a 360 x 240 surface and counts edits. Handlers are often called directly, with the key
 * passed by reference, and a key set to 0 means it was handled. The interface language is shared
 * by the whole program, so a test that changes it has to set it back.
 */
#include "ide/designer/views/tests/framedesigner_fixture.h"

#include "ide/designer/viewports.h"
#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/menus.h"

namespace {

using namespace VirtualKeys;

TEST(DesignSnap, TargetsWithinAQuarterPixelAreOne) {
  TDesignSnapTargets t;
  for (float v : {10.f, 10.2f, 30.f, 9.8f, 10.26f, 29.76f, 20.f}) t.Add(v);
  // Each value is compared with the targets already kept, in the order added. 10.2 and 9.8 are 0.2
  // from 10 and are dropped, and 29.76 is 0.24 from 30. The dropped 10.2 does not count, so 10.26
  // stays although it is only 0.06 from it.
  EXPECT_EQ(t.Values(), (std::vector<float>{10, 30, 10.26f, 20}));  // 10.26 is 0.26 from the kept 10
}

// One row of the table below. Delta is the target less the edge, so it is negative for a move to
// the left; Delta and Target are not looked at when Found is false.
struct SnapCase {
  const char* Name;
  std::vector<float> Edges, Targets;
  bool Found;
  float Delta, Target;
};

class DesignSnapCases : public ::testing::TestWithParam<SnapCase> {};

TEST_P(DesignSnapCases, FindsTheNearestPairFirstOfEqualsWinning) {
  const SnapCase& c = GetParam();
  const TDesignSnap s = FindDesignSnap(c.Edges, c.Targets);
  EXPECT_EQ(s.Found, c.Found);
  if (c.Found) {
    EXPECT_EQ(s.Delta, c.Delta);
    EXPECT_EQ(s.Target, c.Target);
  }
}

// Six pixels is the last distance that snaps. In NearerWins, 100 to 104 needs 4 and 150 to 152
// needs 2, so the later pair wins; on equal distances the first edge, then the first target, is
// kept. The last argument names each test after its row, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignSnapCases,
    ::testing::Values(SnapCase{"SixCounts", {194}, {200}, true, 6, 200},
                      SnapCase{"SevenDoesNot", {193}, {200}, false, 0, 0},
                      SnapCase{"NearerWins", {100, 150}, {104, 152}, true, 2, 152},
                      SnapCase{"EarlierEdgeWinsATie", {100, 150}, {103, 153}, true, 3, 103},
                      SnapCase{"EarlierTargetWinsATie", {100}, {97, 103}, true, -3, 97},
                      SnapCase{"NothingToSnap", {}, {1}, false, 0, 0}),
    [](const ::testing::TestParamInfo<SnapCase>& i) { return std::string(i.param.Name); });

TEST_F(FrameDesignerTest, HeaderShowsTheSurfaceSize) {
  // The list holds the presets plus one last entry, Custom, for sizes that match none of them.
  EXPECT_EQ(Frame->ViewportCombo()->Count(), ViewportPresetCount() + 1);
  EXPECT_EQ(Frame->ViewportCombo()->Items()->Strings(Frame->ViewportCombo()->Count() - 1), "Custom");
  EXPECT_EQ(Frame->WidthEdit()->Text(), "360");
  EXPECT_EQ(Frame->HeightEdit()->Text(), "240");
  EXPECT_EQ(Frame->ViewportCombo()->Items()->Strings(Frame->ViewportCombo()->ItemIndex()), "Default (360 x 240)");
  // With nothing selected the status line describes the form.
  EXPECT_EQ(Status(), "L=0 T=0 W=360 H=240");
  EXPECT_EQ(Designer->Surface()->Parent(), Frame->Canvas());
  EXPECT_EQ(Designer->Surface()->Position()->X(), kDesignSurfaceOffset);
}

TEST_F(FrameDesignerTest, PresetRotateAndTypedSizes) {
  const int android = FindViewportPreset(360, 640);
  // Guards the lookups below: an index past the presets would be the Custom entry or beyond.
  ASSERT_LT(android, ViewportPresetCount());
  EXPECT_EQ(GetViewportPreset(android).Name, "Android (360 x 640)");
  // Choosing an entry applies its size at once and counts as a single edit.
  Frame->ViewportCombo()->SetItemIndex(android);
  EXPECT_EQ(Designer->Surface()->Width(), 360);
  EXPECT_EQ(Designer->Surface()->Height(), 640);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(BeforeEdits, 1);
  Frame->BtnRotateClick(nullptr);
  EXPECT_EQ(Designer->Surface()->Width(), 640);
  EXPECT_EQ(Designer->Surface()->Height(), 360);
  // 640 x 360 is not a preset, so the combo falls to its last entry. Rotating back further down
  // finds the preset again.
  EXPECT_EQ(Frame->ViewportCombo()->ItemIndex(), Frame->ViewportCombo()->Count() - 1);  // Custom
  // 100 is below the minimum: the current size is written back.
  Frame->WidthEdit()->SetText("100");
  quint16 key = vkReturn;
  QChar ch(0);
  Frame->EdtSizeKeyDown(Frame->WidthEdit(), key, ch, TShiftState());
  // Enter is consumed even though the typed size was refused.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Frame->WidthEdit()->Text(), "640");
  EXPECT_EQ(Designer->Surface()->Width(), 640);
  const QString text = Save();
  EXPECT_TRUE(text.contains("ClientWidth = 640")) << text.toStdString();
  EXPECT_TRUE(text.contains("ClientHeight = 360")) << text.toStdString();
  // Rotating back, and 120 x 80 accepted as typed.
  Frame->BtnRotateClick(nullptr);
  EXPECT_EQ(Frame->ViewportCombo()->ItemIndex(), android);
  Frame->WidthEdit()->SetText("120");
  Frame->HeightEdit()->SetText("80");
  key = vkReturn;
  // Enter in one box applies both, so the width typed before is taken too. 120 x 80 is exactly the
  // minimum and is accepted.
  Frame->EdtSizeKeyDown(Frame->HeightEdit(), key, ch, TShiftState());
  EXPECT_EQ(Designer->Surface()->Width(), 120);
  EXPECT_EQ(Designer->EditForm()->ClientHeight(), 80);
  // 200 x 100 does not rotate: the result would be under the minimum.
  Frame->WidthEdit()->SetText("200");
  Frame->HeightEdit()->SetText("100");
  // Leaving a box applies the typed size just as Enter does.
  Frame->EdtSizeExit(nullptr);
  Frame->BtnRotateClick(nullptr);
  EXPECT_EQ(Designer->Surface()->Width(), 200);
  EXPECT_EQ(Designer->Surface()->Height(), 100);
  // Beyond the limit nothing is applied.
  Frame->WidthEdit()->SetText("20000");
  Frame->EdtSizeExit(nullptr);
  EXPECT_EQ(Designer->Surface()->Width(), 200);
}

TEST_F(FrameDesignerTest, FormChildrenFollowTheirAnchors) {
  TControl* stretch = Place("TqvButton", 20, 20);
  stretch->SetBounds(20, 20, 300, 32);  // right gap 40
  TAnchors lr;
  lr.Include(akLeft);
  lr.Include(akTop);
  lr.Include(akRight);
  stretch->SetAnchors(lr);
  TControl* free = Place("TqvButton", 104, 104);
  // With no anchors at all a control keeps its relative place: it moves by half of the change in
  // width.
  free->SetAnchors(TAnchors());
  TControl* right = Place("TqvButton", 200, 160);
  TAnchors r;
  r.Include(akRight);
  r.Include(akTop);
  right->SetAnchors(r);
  // The form grows by 100. The stretched button keeps its gaps of 20 and 40, so its width becomes
  // 460 - 20 - 40 = 400; the right-anchored one moves the full 100 and keeps its width.
  Frame->ApplySurfaceSize(460, 240);
  EXPECT_EQ(stretch->Position()->X(), 20);
  EXPECT_EQ(stretch->Width(), 400);
  EXPECT_EQ(free->Position()->X(), 154);  // half of the 100 more
  EXPECT_EQ(right->Position()->X(), 300);
  Frame->ApplySurfaceSize(120, 240);
  // 120 less the gaps of 20 and 40 leaves 60.
  EXPECT_EQ(stretch->Width(), 60);
  Frame->BeginFormResize();
  stretch->SetBounds(20, 20, 70, 32);  // right gap 30 of 120
  // Captures the bounds again after the button was changed. The form is already at its minimum
  // width, so the resize below must leave the button at 70; a width of 60 would mean the earlier
  // gap of 40 was still in use.
  Frame->BeginFormResize();
  Frame->ResizeForm(10, 10);  // raised to 120 x 80
  EXPECT_EQ(Designer->Surface()->Width(), kDesignMinFormWidth);
  EXPECT_EQ(stretch->Width(), 70);
}

TEST_F(FrameDesignerTest, ArrowsNudgeResizeAndRespectTheLock) {
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  ASSERT_EQ(Designer->Selected(), a);
  EXPECT_TRUE(Key(vkRight));
  ASSERT_EQ(Designer->Selected(), a);
  // A plain arrow moves by one pixel and ignores the grid, so 40 becomes 41.
  EXPECT_EQ(Status(), "L=41 T=40 W=100 H=32");
  Designer->SetGridSize(0.5f);
  // Even with a grid size of half a pixel, Ctrl with an arrow moves by 8: 40 becomes 48.
  EXPECT_TRUE(Key(vkDown, Shift({ssCtrl})));
  EXPECT_EQ(a->Position()->Y(), 48);
  // Shift with an arrow changes the size instead of the position, here one pixel narrower.
  EXPECT_TRUE(Key(vkLeft, Shift({ssShift})));
  EXPECT_EQ(a->Width(), 99);
  EXPECT_EQ(Status(), "L=41 T=48 W=99 H=32");
  EXPECT_EQ(Changes, 3);
  Frame->SetLockControls(true);
  // While locked the key is still consumed, but the control stays where it is.
  EXPECT_TRUE(Key(vkRight));
  EXPECT_EQ(a->Position()->X(), 41);
  Frame->SetLockControls(false);
  Frame->WidthEdit()->SetFocus();
  // Whether the edit really gets the focus depends on the platform, so the check runs only if it
  // did. Arrow keys then belong to the text cursor and must not be taken by the designer.
  if (Frame->SizeEditsFocused()) EXPECT_FALSE(Key(vkRight));
}

TEST_F(FrameDesignerTest, EscapeDisarmsFirstThenClears) {
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  Frame->SetPendingClass("TQvPanel");
  // The first Escape only disarms the pending class and leaves the selection; it takes a second
  // one to clear that.
  EXPECT_TRUE(Key(vkEscape));
  EXPECT_EQ(Frame->PendingClass(), "");
  EXPECT_EQ(Designer->SelectedCount(), 1);
  EXPECT_TRUE(Key(vkEscape));
  EXPECT_EQ(Designer->SelectedCount(), 0);
}

TEST_F(FrameDesignerTest, CtrlShortcutsAndUndoRedoHandlers) {
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  EXPECT_FALSE(Key('Z', Shift({ssCtrl})));  // no handler: left alone
  int undos = 0, redos = 0;
  Count(Frame->OnUndo, undos);
  Count(Frame->OnRedo, redos);
  EXPECT_TRUE(Key('Z', Shift({ssCtrl})));
  // The letter is accepted in lower case as well.
  EXPECT_TRUE(Key('y', Shift({ssCtrl})));
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(redos, 1);
  EXPECT_TRUE(Key('D', Shift({ssCtrl})));
  EXPECT_EQ(Designer->EditForm()->ComponentCount(), 2);
  // The copy gets the next free name and becomes the selection.
  EXPECT_EQ(Designer->Selected()->Name(), "qvButton2");
  EXPECT_TRUE(Key('A', Shift({ssCtrl})));
  EXPECT_EQ(Designer->SelectedCount(), 2);
  EXPECT_TRUE(Key(vkDelete));
  EXPECT_EQ(Deletes, 1);
  int toggles = 0;
  Count(Frame->OnToggleCodeDesign, toggles);
  EXPECT_TRUE(Key(vkF12));
  EXPECT_EQ(toggles, 1);
}

TEST_F(FrameDesignerTest, MenuEnablementFollowsTheSelection) {
  TPopupMenu* menu = Frame->PopupMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->ItemsCount(), 17);
  // Enablement is worked out by this call, so it has to be repeated after each change of selection
  // before the items are read.
  Frame->UpdateMenuState();
  EXPECT_FALSE(Frame->MenuItem("Copy")->Enabled());
  EXPECT_FALSE(Frame->MenuItem("Align")->Enabled());
  EXPECT_TRUE(Frame->MenuItem("View as Text")->Enabled());
  EXPECT_TRUE(Frame->MenuItem("Snap to Grid")->IsChecked());
  TControl* a = Place("TqvButton", 40, 40);
  TControl* b = Place("TqvButton", 40, 100);
  TControl* c = Place("TqvButton", 40, 160);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  Frame->UpdateMenuState();
  EXPECT_TRUE(Frame->MenuItem("Align")->Enabled());
  EXPECT_TRUE(Frame->MenuItem("Same Width")->Enabled());
  // Distributing needs at least three controls, while aligning and matching sizes need two.
  EXPECT_FALSE(Frame->MenuItem("Distribute Horizontally")->Enabled());
  Designer->AddToSelection(c);
  Frame->UpdateMenuState();
  EXPECT_TRUE(Frame->MenuItem("Distribute Vertically")->Enabled());
  a->SetBounds(60, 40, 100, 32);
  // Moves one control out of line first, so the command has something to do. It works on three
  // controls but counts as one edit.
  Frame->MenuItem("Left")->Click();
  EXPECT_EQ(a->Position()->X(), b->Position()->X());
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(BeforeEdits, 1);
  Frame->MenuItem("Snap to Grid")->Click();
  EXPECT_FALSE(Designer->SnapToGrid());
  int texts = 0;
  Count(Frame->OnViewAsText, texts);
  Frame->MenuItem("View as Text")->Click();
  EXPECT_EQ(texts, 1);
}

TEST_F(FrameDesignerTest, HeaderButtonsAreKitButtonsInTheTheme) {
  TIDETheme dark;
  dark.SetDarkMode(true);
  Frame->ApplyTheme(&dark);
  for (TKitButton* b : {Frame->RotateButton(), Frame->AccessButton()}) {
    EXPECT_TRUE(b->TextVisible());
    // The buttons must not take the focus, or the designer would lose its keys after a click.
    EXPECT_FALSE(b->CanFocus());
    EXPECT_EQ(b->FillColor(), ButtonColors(dark, false, bsNormal).Fill);  // a normal, not primary, button
    EXPECT_EQ(b->FontColorNormal(), ButtonColors(dark, false, bsNormal).Text);
  }
  int rotations = 0;
  const float w = Designer->Surface()->Width();
  Frame->RotateButton()->Click();
  rotations += Designer->Surface()->Width() != w;
  EXPECT_EQ(rotations, 1);
  // Takes the local theme away from the frame before it goes out of scope.
  Frame->ApplyTheme(nullptr);
}

TEST_F(FrameDesignerTest, TextsInBothLanguages) {
  Frame->ApplyStrings();
  EXPECT_EQ(Frame->MenuItem("Paste")->Text(), "Paste");
  EXPECT_EQ(Frame->AccessButton()->Text(), "Access");
  AppContext().SetLanguage("tr");
  // A change of language shows only after the strings are applied again.
  Frame->ApplyStrings();
  EXPECT_EQ(Frame->MenuItem("Paste")->Text(), "Yapıştır");
  EXPECT_EQ(Frame->AccessButton()->Text(), "Erişim");
  EXPECT_EQ(Frame->ViewportCombo()->Items()->Strings(Frame->ViewportCombo()->Count() - 1), "Özel");
  AppContext().SetLanguage("en");
}

TEST_F(FrameDesignerTest, UnboundFrameDoesNothing) {
  // Owned by the host form, which frees it, so the test does not.
  auto* f = new TFrameDesigner(FrameHost.get());
  f->SetParent(FrameHost.get());
  f->Bind(nullptr, nullptr);
  f->UpdateChrome();
  f->SelectForm();
  f->ApplySurfaceSize(400, 400);
  f->BtnRotateClick(nullptr);
  EXPECT_EQ(f->StatusLabel()->Text(), "");
  EXPECT_FALSE(f->FormSelected());
  quint16 key = vkRight;
  QChar ch(0);
  f->DesignKeyDown(f, key, ch, TShiftState());
  // The key comes back unchanged, which tells the caller it was not handled.
  EXPECT_EQ(key, vkRight);
}

}  // namespace

namespace {

TEST_F(FrameDesignerTest, TheDesignerMayGoBeforeTheFrame) {
  auto other = std::make_unique<TIDEDesigner>(nullptr);
  auto* f = new TFrameDesigner(FrameHost.get());
  f->SetParent(FrameHost.get());
  f->Bind(other.get(), &Catalog);
  // The frame is still bound when the designer is destroyed. Binding to null and freeing the frame
  // afterwards must not reach into the old designer.
  other.reset();
  f->Bind(nullptr, nullptr);
  TObject::Free(f);
}

}  // namespace
