/*
 * Drives the form designer with mouse input and checks what each gesture does to selection,
 * geometry, chrome and saved text. Points are given in surface coordinates; OnCanvas adds the
 * surface's 12 px offset, so chrome rectangles, which are in canvas coordinates, lie 12 px further
 * right and down than the control they follow. Place sets up controls without raising Changes, so
 * a test that expects one change after a drag counts the drag alone. Placement and moves round to
 * an 8 px grid unless a test turns it off. Drag is a press, move and release in one; tests that
 * look at mid-drag state make the calls separately.
 */
#include "ide/designer/views/tests/framedesigner_fixture.h"

#include "components/catalog/standins.h"

#include "platform/ui/menus.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace {

TEST_F(FrameDesignerTest, ClickToPlaceAButton) {
  // The name is given with spaces around it and comes back trimmed. The click then uses the armed
  // class up, so PendingClass is empty afterwards and a second click would not place another
  // button.
  Frame->SetPendingClass(" TqvButton ");
  EXPECT_EQ(Frame->PendingClass(), "TqvButton");
  EXPECT_FALSE(Frame->SelectionFrame()->Visible());  // armed: no chrome
  Click({40, 40});
  ASSERT_EQ(Designer->SelectedCount(), 1);
  TControl* b = Designer->Selected();
  EXPECT_EQ(b->Name(), "qvButton1");
  EXPECT_EQ(b->ClassName(), "TqvButton");
  EXPECT_EQ(Box(b), QRectF(40, 40, 100, 32));
  EXPECT_EQ(Frame->PendingClass(), "");
  EXPECT_EQ(VisibleHandles(), 8);
  EXPECT_EQ(Status(), "L=40 T=40 W=100 H=32");
  EXPECT_EQ(Frame->SelectionFrame()->BoundsRect(), QRectF(52, 52, 100, 32));
  // Handle 4 is the bottom right corner: 12 + 40 + 100 = 152 across and 12 + 40 + 32 = 84 down.
  // Handles are 7 px squares centred on their point, hence the 3.5.
  EXPECT_EQ(Frame->HandleAt(4)->BoundsRect(), QRectF(152 - 3.5, 84 - 3.5, 7, 7));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(BeforeEdits, 1);
  EXPECT_TRUE(Save().contains("object qvButton1: TqvButton"));
}

TEST_F(FrameDesignerTest, ClickOnEmptySurfaceSelectsTheFormWithThreeGrips) {
  TControl* b = Place("TqvButton", 40, 40);
  Designer->SelectControl(b);
  Click({200, 200});
  // Selecting the form is a state of its own: no control is selected, but the frame still shows
  // grips and the status line gives the surface size.
  EXPECT_TRUE(Frame->FormSelected());
  EXPECT_EQ(VisibleHandles(), 3);
  EXPECT_TRUE(Frame->HandleAt(3)->Visible() && Frame->HandleAt(4)->Visible() && Frame->HandleAt(5)->Visible());
  EXPECT_EQ(Status(), "L=0 T=0 W=360 H=240");
  // With Shift the selection stays as it was.
  Designer->SelectControl(b);
  Click({200, 200}, Qt::ShiftModifier);
  EXPECT_EQ(Designer->SelectedCount(), 1);
}

TEST_F(FrameDesignerTest, ShiftAddsCtrlTogglesAltTakesTheContainer) {
  // The panel has to be placed first, because PlaceControl picks the parent from what lies under
  // the point, and 170, 60 is inside the panel.
  TControl* panel = Place("TQvPanel", 150, 20);
  TControl* inner = Designer->PlaceControl("TqvButton", {170, 60});
  ASSERT_EQ(inner->Parent(), panel);
  TControl* b = Place("TqvButton", 20, 180);
  Click({175, 65}, Qt::AltModifier);
  EXPECT_EQ(Designer->Selected(), panel);
  Click({30, 190});
  EXPECT_EQ(Designer->Selected(), b);
  // The control added last becomes the main one that Selected returns, so it is now inner,
  // although b is still in the selection.
  Click({175, 65}, Qt::ShiftModifier);
  EXPECT_EQ(Designer->SelectedCount(), 2);
  EXPECT_EQ(Designer->Selected(), inner);
  // Ctrl on a selected control takes it out. Without the Shift step before it this would not leave
  // inner selected.
  Click({30, 190}, Qt::ControlModifier);
  EXPECT_EQ(Designer->SelectedCount(), 1);
  EXPECT_FALSE(Designer->IsSelected(b));
  // A press on the selection frame keeps the selection (it drags all of it).
  Click({175, 65}, Qt::AltModifier);
  EXPECT_EQ(Designer->Selected(), inner);
}

TEST_F(FrameDesignerTest, ThreeSelectedShowTwoExtraFramesAndHandlesOnTheLast) {
  TControl* a = Place("TqvButton", 16, 16);
  TControl* b = Place("TqvButton", 16, 64);
  TControl* c = Place("TqvButton", 16, 112);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  Designer->AddToSelection(c);
  Frame->RefreshSelection();
  int extra = 0;
  for (TRectangle* r : Frame->ExtraFrames()) extra += r->Visible();
  EXPECT_EQ(extra, 2);
  // The handles go to c, the last one added. Its corner at 16, 112 is 28, 124 on the canvas, while
  // a and b get the plain extra frames.
  EXPECT_EQ(Frame->HandleAt(0)->BoundsRect().topLeft(), QPointF(28 - 3.5, 124 - 3.5));
}

// A sibling's left edge 6 px away snaps exactly with a guide across the surface; 7 px snaps
// only to the grid.
TEST_F(FrameDesignerTest, MoveSnapsToASiblingWithinSixPixels) {
  TControl* a = Place("TqvButton", 40, 40);
  TControl* b = Place("TqvButton", 200, 150);
  // The pointer moves 154 px, which would put the left edge at 40 + 154 = 194. That is 6 px from
  // the sibling's 200, so the edge lands on 200 exactly and the grid is not applied over it.
  Drag({50, 50}, {50 + 154, 50});
  EXPECT_EQ(Designer->Selected(), a);
  EXPECT_EQ(a->Position()->X(), 200);
  EXPECT_EQ(a->Position()->Y(), 40);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(BeforeEdits, 1);
  EXPECT_EQ(Frame->VisibleGuideCount(), 0);  // guides go with the drag

  // Back at the start, so the same move can be repeated and stopped before the release, while the
  // guide still exists.
  a->SetBounds(40, 40, 100, 32);
  Press({50, 50});
  MoveTo({50 + 154, 50});
  ASSERT_EQ(Frame->VisibleGuideCount(), 1);
  TRectangle* guide = nullptr;
  for (TRectangle* r : Frame->GuideLines())
    if (r->Visible()) guide = r;
  // The guide is 1 px wide at the snapped edge, 12 + 200, and runs the full 240 px height of the
  // surface rather than just between the two controls.
  EXPECT_EQ(guide->BoundsRect(), QRectF(12 + 200, 12, 1, 240));
  EXPECT_EQ(guide->Fill()->Color(), kDesignGuideColor);
  Release({50 + 154, 50});

  // One pixel less: 40 + 153 = 193 is 7 px from the sibling, out of its reach, so the nearest grid
  // line at 192 decides.
  a->SetBounds(40, 40, 100, 32);
  Drag({50, 50}, {50 + 153, 50});
  EXPECT_EQ(a->Position()->X(), 192);  // 193 on the 8-px grid
  (void)b;
}

TEST_F(FrameDesignerTest, MoveClampsIntoTheParent) {
  TControl* a = Place("TqvButton", 40, 40);
  // With the grid off, the expected positions come from clamping alone.
  Designer->SetSnapToGrid(false);
  // The move is -150, 850, which would give -110, 890. Each axis is clamped separately: the left
  // edge to 0 and the top to the surface height less the control's own height, 208.
  Drag({50, 50}, {-100, 900});
  EXPECT_EQ(a->Position()->X(), 0);
  EXPECT_EQ(a->Position()->Y(), 240 - 32);
}

TEST_F(FrameDesignerTest, HandleResizeStopsAtEightPixels) {
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  Frame->RefreshSelection();
  const QRectF h = Frame->HandleAt(4)->BoundsRect();
  // Handles report canvas coordinates, while Drag takes surface coordinates, so the offset is
  // subtracted before the handle's centre is used.
  const QPointF hp = h.center() - OnCanvas({0, 0});
  // Going 300 px back would make both sizes negative. They stop at 8, and the top left corner,
  // which this handle leaves alone, must not be pushed along.
  Drag(hp, hp + QPointF(-300, -300));
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(a->Height(), 8);
  EXPECT_EQ(a->Position()->X(), 40);
  EXPECT_EQ(a->Position()->Y(), 40);
  EXPECT_EQ(Status(), "L=40 T=40 W=8 H=8");
  EXPECT_EQ(Changes, 1);
}

TEST_F(FrameDesignerTest, FormGripsResizeTheFormAndTheText) {
  Frame->SelectForm();
  // Read before the drag. The grip moves with the form's corner, so the second drag has to start
  // at this point plus the first drag's 40, 16.
  const QPointF hp = Frame->HandleAt(4)->BoundsRect().center() - OnCanvas({0, 0});
  Drag(hp, hp + QPointF(40, 16));
  EXPECT_EQ(Designer->Surface()->Width(), 400);
  EXPECT_EQ(Designer->Surface()->Height(), 256);
  EXPECT_EQ(Frame->WidthEdit()->Text(), "400");
  const QString text = Save();
  EXPECT_TRUE(text.contains("ClientWidth = 400")) << text.toStdString();
  // Far past the opposite corner, the form stops at its minimum size instead of going to zero or
  // below.
  Drag(hp + QPointF(40, 16), hp + QPointF(-1000, -1000));
  EXPECT_EQ(Designer->Surface()->Width(), kDesignMinFormWidth);
  EXPECT_EQ(Designer->Surface()->Height(), kDesignMinFormHeight);
}

TEST_F(FrameDesignerTest, MarqueeSelectsAndATinyOneSelectsTheForm) {
  TControl* a = Place("TqvButton", 40, 40);
  TControl* b = Place("TqvButton", 40, 100);
  Place("TqvButton", 220, 180);
  // The rectangle from 20, 20 to 160, 140 holds a and b but not the third button, which starts to
  // the right of it and below it.
  Press({20, 20});
  MoveTo({160, 140});
  ASSERT_TRUE(Frame->Marquee()->Visible());
  EXPECT_EQ(Frame->Marquee()->Fill()->Color(), kDesignMarqueeFill);
  EXPECT_EQ(Frame->Marquee()->BoundsRect(), QRectF(32, 32, 140, 120));
  Release({160, 140});
  EXPECT_FALSE(Frame->Marquee()->Visible());
  EXPECT_EQ(Designer->SelectedCount(), 2);
  EXPECT_TRUE(Designer->IsSelected(a) && Designer->IsSelected(b));
  // Selecting is not an edit, so the change counter stays at zero.
  EXPECT_EQ(Changes, 0);

  // A 3 px square counts as a click on the empty surface rather than a marquee. It drops the two
  // selected buttons and selects the form.
  Drag({20, 20}, {23, 23});
  EXPECT_EQ(Designer->SelectedCount(), 0);
  EXPECT_TRUE(Frame->FormSelected());
}

TEST_F(FrameDesignerTest, DoubleClickSelectsAndAsksForTheDefaultEvent) {
  TControl* a = Place("TqvButton", 40, 40);
  QPoint l;
  // The event is sent to whichever widget really lies at that point, with the point converted into
  // that widget's coordinates in l.
  QWidget* w = WidgetAt(OnCanvas({50, 50}), l);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, l);
  EXPECT_EQ(Designer->Selected(), a);
  EXPECT_EQ(DefaultEvents, 1);
}

// Design controls keep their own values and never react: a HitTest-false label, a disabled
// button and a native edit are picked and dragged like any other control.
TEST_F(FrameDesignerTest, HitTestFalseDisabledAndNativeControlsAreDesigned) {
  // This turns off the grid only; snapping to siblings still works, and the label's expected
  // position depends on it.
  Designer->SetSnapToGrid(false);
  TControl* label = Place("TQvPanel", 20, 20);
  label->SetBounds(16, 16, 80, 40);
  label->SetHitTest(false);
  TControl* button = Place("TqvButton", 20, 80);
  button->SetEnabled(false);
  auto* edit = dynamic_cast<TEdit*>(Place("TqvEdit", 20, 140));
  ASSERT_TRUE(edit);
  edit->SetText("keep");
  int clicks = 0;
  button->OnClick = TNotifyEvent::Make(&clicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  for (TControl* c : {label, static_cast<TControl*>(button), static_cast<TControl*>(edit)}) {
    const QPointF at = c->BoundsRect().topLeft() + QPointF(10, 10);
    // The label would go from 16 to 116, but the button's right edge at 20 + 100 = 120 is 4 px
    // away and pulls it there. The button and the edit start at 20 and reach 120 directly, so one
    // expected value fits them all.
    Drag(at, at + QPointF(100, 3));
    EXPECT_EQ(Designer->Selected(), c) << c->ClassName().toStdString();
    EXPECT_EQ(c->Position()->X(), 120) << c->ClassName().toStdString();
  }
  EXPECT_FALSE(label->HitTest());
  EXPECT_FALSE(button->Enabled());
  EXPECT_EQ(clicks, 0);
  // Keys typed into the design edit's native editor change nothing.
  QLineEdit* le = edit->LineEdit();
  ASSERT_TRUE(le);
  QTest::keyClicks(le, "xyz");
  EXPECT_EQ(edit->Text(), "keep");
  const QString text = Save();
  // Designing must not change these properties to make the controls pickable: the saved text still
  // holds the values that were set.
  EXPECT_TRUE(text.contains("HitTest = False")) << text.toStdString();
  EXPECT_TRUE(text.contains("Enabled = False")) << text.toStdString();
}

TEST_F(FrameDesignerTest, ALostCaptureEndsTheMoveAsARelease) {
  TControl* a = Place("TqvButton", 40, 40);
  Press({50, 50});
  MoveTo({90, 50});
  ASSERT_EQ(Frame->DragKind(), TDesignDragKind::ddkMove);
  // No release is sent. Deactivating the application ends the drag, and the move is kept and
  // reported as one change: 40 + 40 = 80, already on the grid.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_EQ(Frame->DragKind(), TDesignDragKind::ddkNone);
  EXPECT_EQ(a->Position()->X(), 80);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Save().contains("Position.X = 80"));
}

TEST_F(FrameDesignerTest, AControlFreedMidDragIsNeverTouched) {
  TControl* a = Place("TqvButton", 40, 40);
  Place("TqvButton", 40, 120);
  Press({50, 50});
  // The drag has to be under way here, as the rest of the test relies on the designer still
  // tracking this control.
  MoveTo({60, 50});
  // Delete keys and the menu do nothing during a drag.
  EXPECT_TRUE(Key(VirtualKeys::vkDelete));
  // The key is reported as handled, yet the delete event is not raised.
  EXPECT_EQ(Deletes, 0);
  // The selection is emptied before the control is freed, which leaves the running drag as the
  // holder of interest. The move, the release and the chrome update that follow have to cope with
  // the control being gone.
  Designer->ClearSelection();
  TObject::Free(a);
  MoveTo({120, 80});
  Release({120, 80});
  EXPECT_EQ(Frame->DragKind(), TDesignDragKind::ddkNone);
  Frame->UpdateChrome();
}

TEST_F(FrameDesignerTest, LockControlsSelectsWithoutMoving) {
  TControl* a = Place("TqvButton", 40, 40);
  Frame->SetLockControls(true);
  // The lock stops the move but not the press, so the button is still selected and no change is
  // reported.
  Drag({50, 50}, {150, 150});
  EXPECT_EQ(Designer->Selected(), a);
  EXPECT_EQ(Box(a).topLeft(), QPointF(40, 40));
  EXPECT_EQ(Changes, 0);
}

// The palette's drag: into a panel it places, onto a button it is refused.
TEST_F(FrameDesignerTest, PaletteDropIntoAPanelAndRefusedOnAButton) {
  TControl* panel = Place("TQvPanel", 20, 20);
  TControl* button = Place("TqvButton", 200, 150);
  TLayout source;
  // The drag source carries the class name in its tag string, here again with spaces that must be
  // ignored.
  source.SetTagString(" TqvButton ");
  QPointF dropAt;
  bool dropped = false;
  // The runner stands in for the system's drag loop and drops at once, so RunDesignDrag returns
  // with the result already in dropped. It reads dropAt by reference, which lets one runner serve
  // both drops.
  auto old = SetDesignDragRunner([&](TObject*, const QImage&) { dropped = Frame->Router()->DropAt(dropAt); });
  dropAt = OnCanvas({60, 60});
  RunDesignDrag(&source, QImage());
  EXPECT_TRUE(dropped);
  ASSERT_EQ(Designer->SelectedCount(), 1);
  EXPECT_EQ(Designer->Selected()->Parent(), panel);
  EXPECT_EQ(Designer->Selected()->ClassName(), "TqvButton");
  EXPECT_EQ(Frame->PendingClass(), "");

  // A refused drop must leave no component behind, so the count is compared as well as the result.
  const int before = Designer->EditForm()->ComponentCount();
  dropAt = OnCanvas({210, 160});
  RunDesignDrag(&source, QImage());
  EXPECT_FALSE(dropped);
  EXPECT_EQ(Designer->EditForm()->ComponentCount(), before);
  // The source is set only while a drag runs. Once it is cleared, the router refuses a drop even
  // over the panel that accepted one before.
  EXPECT_EQ(DesignDragSource(), nullptr);
  // Nothing is accepted from a drag that is not ours.
  EXPECT_FALSE(Frame->Router()->DropAt(OnCanvas({60, 60})));
  // The runner captures locals of this test, so the previous one has to be put back before they go
  // out of scope.
  SetDesignDragRunner(old);
  (void)button;
}

// Drag highlighting: the container a drop would go into is framed while the drag is over it.
TEST_F(FrameDesignerTest, PaletteDragHighlightsTheContainerUnderIt) {
  TControl* panel = Place("TQvPanel", 20, 20);
  Place("TqvButton", 200, 150);
  TLayout source;
  source.SetTagString("TqvLabel");
  QList<QRectF> shown;
  QList<bool> accepted;
  auto old = SetDesignDragRunner([&](TObject*, const QImage&) {
    // The points lie over the panel, over bare surface and over the button, in that order; the
    // checks below index the results the same way.
    for (QPointF p : {OnCanvas({60, 60}), OnCanvas({300, 200}), OnCanvas({210, 160})}) {
      accepted << Frame->Router()->DragOverAt(p);
      TRectangle* h = Frame->DropHighlight();
      shown << (h && h->Visible() ? h->BoundsRect() : QRectF());
    }
    // The drag ends with a drop that is accepted, which is what must hide the highlight.
    Frame->Router()->DropAt(OnCanvas({300, 200}));
  });
  RunDesignDrag(&source, QImage());
  SetDesignDragRunner(old);
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(accepted, (QList<bool>{true, true, false}));
  EXPECT_EQ(shown[0], Frame->CanvasBoxOf(panel));                 // over the panel: the panel
  EXPECT_EQ(shown[1], Frame->CanvasBoxOf(Designer->Surface()));  // over the form: the surface
  EXPECT_TRUE(shown[2].isNull());                                 // over a button: nothing
  ASSERT_TRUE(Frame->DropHighlight());
  EXPECT_FALSE(Frame->DropHighlight()->Visible());  // gone after the drop
  EXPECT_TRUE(Frame->IsChromeControl(Frame->DropHighlight()));
  // The frame over the panel in a grab: its stroke in the accent.
  Frame->ShowDropHighlight(panel);
  const QImage img = Frame->Canvas()->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRectF box = Frame->CanvasBoxOf(panel);
  // One pixel in from the left edge at half height falls on the stroke itself. The grab is
  // converted to ARGB32 so the pixel can be compared exactly with the colour constant.
  EXPECT_EQ(img.pixel(int(box.left()) + 1, int(box.center().y())), kDesignDropHighlightStroke);
  Frame->HideDropHighlight();
  // Nothing is saved of it.
  EXPECT_FALSE(Designer->ComponentToDfmText(Designer->EditForm()).contains(QStringLiteral("__qvide")));
}

}  // namespace

namespace {

TEST_F(FrameDesignerTest, RightClickKeepsAMultipleSelection) {
  TControl* a = Place("TqvButton", 40, 40);
  TControl* b = Place("TqvButton", 40, 120);
  Place("TqvButton", 200, 120);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  Frame->RefreshSelection();
  // A right press on a control that is already selected leaves the whole selection alone, so the
  // menu's commands apply to both buttons.
  Press({50, 130}, Qt::NoModifier, Qt::RightButton);
  Release({50, 130}, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Designer->SelectedCount(), 2);
  EXPECT_TRUE(Frame->PopupMenu()->IsOpen());
  EXPECT_TRUE(Frame->MenuItem("Align")->Enabled());
  Frame->PopupMenu()->CloseMenu();
  // This button is not part of the selection, so the press replaces the selection with it.
  Press({210, 130}, Qt::NoModifier, Qt::RightButton);
  Release({210, 130}, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Designer->SelectedCount(), 1);
  Frame->PopupMenu()->CloseMenu();
  Press({300, 10}, Qt::NoModifier, Qt::RightButton);  // empty surface
  Release({300, 10}, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(Designer->SelectedCount(), 0);
  Frame->PopupMenu()->CloseMenu();
}

TEST_F(FrameDesignerTest, TheWheelScrollsTheCanvasNotTheControl) {
  auto* memo = Place("TQvMemo", 20, 20);
  // The surface is made much taller than the view, otherwise there would be nothing to scroll.
  Frame->ApplySurfaceSize(360, 2000);
  QPoint l;
  QWidget* w = WidgetAt(OnCanvas({30, 30}), l);
  const QPoint g = w->mapToGlobal(l);
  // An angle delta of -120 is one notch of a usual wheel, turned down. The event goes to the
  // widget under the pointer, over the memo, and must still reach the scroll box.
  QWheelEvent e(QPointF(l), QPointF(g), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
  EXPECT_GT(Frame->ScrollBox()->ViewportPosition().Y, 0);
  // The memo was placed at 20, which is 2.5 grid steps and rounds to the even one, 16. Scrolling
  // moves the view and not this position.
  EXPECT_EQ(memo->Position()->Y(), 16);
}

}  // namespace

namespace {

TEST_F(FrameDesignerTest, AFailedPlacementKeepsTheClassArmed) {
  Frame->SetPendingClass("TNoSuchControl");
  // The class cannot be created, so nothing is placed and no change is reported. Only a successful
  // placement disarms.
  Click({40, 40});
  EXPECT_EQ(Frame->PendingClass(), "TNoSuchControl");
  EXPECT_EQ(Designer->EditForm()->ComponentCount(), 0);
  EXPECT_EQ(Changes, 0);
}

TEST_F(FrameDesignerTest, APressBesideTheSurfaceClearsTheSelection) {
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  Frame->RefreshSelection();
  Click({500, 100});  // right of the 360-wide surface, still on the canvas
  EXPECT_EQ(Designer->SelectedCount(), 0);
  // Unlike a click on empty surface, a press outside it does not select the form either, so no
  // selection frame remains.
  EXPECT_FALSE(Frame->FormSelected());
  EXPECT_FALSE(Frame->SelectionFrame()->Visible());
}

}  // namespace

namespace {

TEST_F(FrameDesignerTest, NoMenuOpensMidDrag) {
  TControl* a = Place("TqvButton", 40, 40);
  TDesignInputRouter* r = Frame->Router();
  // The router is called directly and takes canvas coordinates, so the right button can go down
  // and up while the left one is still held.
  r->Press(OnCanvas({50, 50}), mbLeft, TShiftState());
  r->Move(OnCanvas({70, 50}), TShiftState());
  r->Press(OnCanvas({70, 50}), mbRight, TShiftState());
  r->Release(OnCanvas({70, 50}), mbRight, TShiftState());
  EXPECT_FALSE(Frame->PopupMenu()->IsOpen());
  // Releasing the right button must not end the move; only the left release below does that and
  // reports the change.
  EXPECT_EQ(Frame->DragKind(), TDesignDragKind::ddkMove);
  r->Release(OnCanvas({70, 50}), mbLeft, TShiftState());
  EXPECT_EQ(a->Position()->X(), 64);  // 60 on the 8-px grid, halves to even
  EXPECT_EQ(Changes, 1);
}

}  // namespace
