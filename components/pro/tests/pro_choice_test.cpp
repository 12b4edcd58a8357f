// The Pro switch and radio group, clicked through Qt events on an offscreen form.
#include "components/pro/pro_choice.h"

#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using uitest::ClickAt;

// The fixed format gives 0xAARRGGBB pixels that compare directly with the colour constants. Form
// coordinates match image pixels only at a device pixel ratio of 1.
QImage Grab(TForm& form) { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Records the order of the events it is attached to.
struct Journal {
  QStringList Lines;
  static void Click(void* d, TObject*) { static_cast<Journal*>(d)->Lines << "click"; }
  static void Switch(void* d, TObject* s) {
    // A wrong sender is logged with a question mark, so comparing the journal lines also checks
    // who raised the event.
    static_cast<Journal*>(d)->Lines << (dynamic_cast<TQvProSwitch*>(s) ? "switch" : "switch?");
  }
  static void Change(void* d, TObject* s) {
    static_cast<Journal*>(d)->Lines << (dynamic_cast<TQvProRadioGroup*>(s) ? "change" : "change?");
  }
};

// Shared fixture. The switch sits at (10, 10) and the group at (10, 60), and the tests add these
// offsets to reach a point inside a control. The handlers hold the journal's address, so the
// fixture must stay where it was built.
struct ChoiceForm {
  TForm form;
  TQvProSwitch* sw = nullptr;
  TQvProRadioGroup* group = nullptr;
  Journal journal;
  ChoiceForm() {
    form.SetBounds(0, 0, 300, 240);
    sw = new TQvProSwitch(&form);
    sw->SetName("Switch1");
    // Without animation the thumb reaches its end position within the call, so tests can check it
    // right after a click.
    sw->SetAnimationsEnabled(false);
    sw->SetParent(&form);
    sw->SetBounds(10, 10, 50, 28);
    sw->ApplySettings();  // the first look, without the fade of a fresh switch
    group = new TQvProRadioGroup(&form);
    group->SetName("Group1");
    group->SetAnimationsEnabled(false);
    group->SetParent(&form);
    group->SetBounds(10, 60, 200, 40);
    sw->OnClick = TNotifyEvent::Make(&journal, &Journal::Click);
    sw->OnSwitch = TNotifyEvent::Make(&journal, &Journal::Switch);
    group->OnChange = TNotifyEvent::Make(&journal, &Journal::Change);
    form.Show();
  }
};

}  // namespace

TEST(ProSwitch, ClickRunsTheScriptClickThenSwitchesAndTheThumbJumps) {
  ChoiceForm f;
  EXPECT_FLOAT_EQ(f.sw->Thumb()->Position()->X(), 3);
  EXPECT_EQ(f.sw->Track()->Fill()->Color(), kQvProMutedColor);
  EXPECT_EQ(f.sw->Thumb()->Owner(), f.sw);
  // The empty journal also shows that building and showing the form raised no event.
  f.sw->SetIsChecked(false);  // its current value: nothing
  EXPECT_TRUE(f.journal.Lines.isEmpty());
  ClickAt(f.form, {20, 20});
  EXPECT_EQ(f.journal.Lines, QStringList({"click", "switch"}));
  EXPECT_TRUE(f.sw->IsChecked());
  // The thumb is 22 wide (its centre is tested at +11 below), so with a gap of 3 it rests at 3
  // when off and at 50 - 22 - 3 = 25 when on.
  EXPECT_FLOAT_EQ(f.sw->Thumb()->Position()->X(), 25);
  EXPECT_EQ(f.sw->Track()->Fill()->Color(), kQvProAccentColor);
  const QImage img = Grab(f.form);
  EXPECT_EQ(img.pixel(10 + 8, 10 + 14), kQvProAccentColor);       // the track, left of the thumb
  EXPECT_EQ(img.pixel(10 + 25 + 11, 10 + 14), 0xFFFFFFFFu);       // the thumb's centre
  ClickAt(f.form, {20, 20});
  EXPECT_FALSE(f.sw->IsChecked());
  EXPECT_FLOAT_EQ(f.sw->Thumb()->Position()->X(), 3);
}

TEST(ProSwitch, TallerSwitchKeepsItsTrackCentred) {
  ChoiceForm f;
  f.sw->SetHeight(40);
  // The track stays 28 high in a 40 high switch, leaving (40 - 28) / 2 = 6 above it.
  EXPECT_FLOAT_EQ(f.sw->Track()->Position()->Y(), 6);
  EXPECT_FLOAT_EQ(f.sw->Track()->Height(), 28);
  EXPECT_FLOAT_EQ(f.sw->Track()->Width(), 50);
}

TEST(ProSwitch, ThumbSlidesWithAnimationsOn) {
  ChoiceForm f;
  f.sw->SetAnimationsEnabled(true);
  f.sw->SetIsChecked(true);
  // Still short of 25 right after the change, which proves that the thumb slides and does not
  // jump. The loop below pumps events so the animation can advance, and its five second limit
  // turns a stuck slide into a failed check instead of a hang.
  EXPECT_LT(f.sw->Thumb()->Position()->X(), 25);
  QElapsedTimer t;
  t.start();
  while (f.sw->Thumb()->Position()->X() < 25 && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FLOAT_EQ(f.sw->Thumb()->Position()->X(), 25);
}

TEST(ProRadioGroup, RowsMarksAndClicks) {
  ChoiceForm f;
  for (const char* s : {"Red", "Green", "Blue"}) f.group->AddItem(s);
  // Adding items grows the group from its initial 40: three rows of 32 make 96, plus 8 gives 104.
  EXPECT_FLOAT_EQ(f.group->Height(), 104);
  EXPECT_EQ(f.group->Row(1)->Owner(), f.group);
  EXPECT_FLOAT_EQ(f.group->Row(1)->Position()->Y(), 32);
  QApplication::processEvents();
  // The point (110, 108) is halfway down the second row and well right of the ring, which ends at
  // 10 + 4 + 18 = 32, so a click beside the mark must select as well.
  ClickAt(f.form, {10 + 100, 60 + 32 + 16});  // the second row
  EXPECT_EQ(f.group->ItemIndex(), 1);
  EXPECT_EQ(f.journal.Lines, QStringList({"change"}));
  // Clicking the row that is already selected must not raise a second change.
  ClickAt(f.form, {10 + 100, 60 + 32 + 16});
  EXPECT_EQ(f.journal.Lines.size(), 1);
  EXPECT_TRUE(f.group->InnerDot(1)->Visible());
  EXPECT_EQ(f.group->OuterRing(1)->Stroke()->Color(), kQvProAccentColor);
  EXPECT_EQ(f.group->OuterRing(0)->Stroke()->Color(), kQvProMutedColor);
  // The marked dot is drawn at the ring's centre: left margin 4, ring 18 wide.
  const QImage img = Grab(f.form);
  EXPECT_EQ(img.pixel(10 + 4 + 9, 60 + 32 + 16), kQvProAccentColor);
  f.group->SetItemIndex(7);  // no range check: stored, nothing marked
  EXPECT_EQ(f.group->ItemIndex(), 7);
  // The out-of-range index still counts as a change and raises the event.
  EXPECT_EQ(f.journal.Lines.size(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.group->InnerDot(i)->Visible());
  // Selecting a real row first gives -1 a mark to remove; otherwise the rings would already be
  // muted after index 7.
  f.group->SetItemIndex(2);
  f.group->SetItemIndex(-1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.group->OuterRing(i)->Stroke()->Color(), kQvProMutedColor);
}
