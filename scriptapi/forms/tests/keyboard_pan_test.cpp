// Keyboard panning with keyboard events raised by the test: the scroll-box, padding and shift
// cases give exact offsets and are undone on hide and when switched off; the barcode session
// says the camera reader is not on this platform.
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/tests/ui_test_support.h"
#include "scriptapi/forms/barcode_session.h"
#include "scriptapi/forms/form_event_state.h"
#include "scriptapi/forms/keyboard_pan.h"

#include <gtest/gtest.h>

namespace {
// Fixture with a shown form whose client area is 400 x 600. No real keyboard is involved: Show and
// Hide hand the form the same event by hand, with a rectangle 400 wide and 200 high. Each test
// sets the focus first, then turns panning on and compares positions before and after.
struct Pan : ::testing::Test {
  TForm form;
  Pan() {
    form.SetClientWidth(400);
    form.SetClientHeight(600);
    form.SetFormPosition(poScreenCenter);
    form.Show();
  }
  // The keyboard covers the form from client y = 400 down.
  TRectF Keyboard() const {
    // The event takes screen coordinates, so the client point is converted on each call. That
    // keeps the expected offsets independent of where the centred form ends up.
    const QPointF tl = form.LocalToScreen(QPointF(0, 400));
    return TRectF(float(tl.x()), float(tl.y()), float(tl.x()) + 400, float(tl.y()) + 200);
  }
  void Show() { form.VirtualKeyboardChanged(true, Keyboard()); }
  void Hide() { form.VirtualKeyboardChanged(false, Keyboard()); }
  TEdit* EditAt(TFmxObject* parent, float y) {
    // The form owns the edit whatever its parent is; y counts from the top of the parent, not of
    // the form.
    auto* e = new TEdit(&form);
    e->SetParent(parent);
    e->SetBounds(10, y, 100, 22);
    return e;
  }
};
}  // namespace

TEST_F(Pan, AnEditUnderTheKeyboardInAScrollBoxScrollsToSixteenAboveIt) {
  auto* box = new TVertScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 400, 600);
  TEdit* edit = EditAt(box, 500);
  edit->SetFocus();
  ASSERT_EQ(form.ActiveControl(), edit);
  TQvKeyboardPan::SetEnabled(&form, true);
  Show();
  // The edit ends at 500 + 22 = 522 and has to end 16 above the keyboard, at 400 - 16 = 384, so
  // the box scrolls by 138.
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 522 - 384);
  EXPECT_EQ(VarToBool(TQvFormEventState::GetFormEventState(&form, false)->GetValue("qvVKVisible")), true);
  Hide();
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 0);
  EXPECT_EQ(VarToBool(TQvFormEventState::GetFormEventState(&form, false)->GetValue("qvVKVisible")), false);
}

TEST_F(Pan, AnEditTooCloseToTheBoxTopScrollsToTwelveBelowIt) {
  auto* box = new TVertScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 400, 600);
  EditAt(box, 1000);  // makes the content tall
  TEdit* edit = EditAt(box, 105);
  // The content now reaches 1022 in a box 600 high, so a scroll position of 100 is in range. The
  // assert below proves the position was taken before the pan is judged.
  box->RealignContent();
  box->SetViewportPosition(TPointF(0, 100));
  ASSERT_FLOAT_EQ(box->ViewportPosition().Y, 100);
  edit->SetFocus();
  TQvKeyboardPan::SetEnabled(&form, true);
  Show();
  // At position 100 the edit shows at y = 5, nearer to the top than 12. The position becomes 105 -
  // 12 = 93, and the edit then ends at 34, well clear of the keyboard.
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 93);
  TQvKeyboardPan::SetEnabled(&form, false);  // off while up: restored at once
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 100);
}

TEST_F(Pan, AnAlignedContainerPadsTheFormBottom) {
  auto* bottom = new TLayout(&form);
  bottom->SetParent(&form);
  bottom->SetAlign(TAlignLayout::Bottom);
  bottom->SetHeight(100);
  TEdit* edit = EditAt(bottom, 10);
  edit->SetFocus();
  // A padding other than zero shows that the pan adds to what is there, 5 + 200 = 205, and that
  // hiding restores the old value instead of clearing it.
  form.Padding()->SetBottom(5);
  TQvKeyboardPan::SetEnabled(&form, true);
  Show();
  EXPECT_FLOAT_EQ(form.Padding()->Bottom(), 205);
  Hide();
  EXPECT_FLOAT_EQ(form.Padding()->Bottom(), 5);
}

TEST_F(Pan, AFreeContainerMovesUpAndBackAndDisabledPanDoesNothing) {
  // The edit sits directly on the form with no alignment, so its own position is what the pan
  // changes.
  TEdit* edit = EditAt(&form, 500);
  edit->SetFocus();
  Show();  // panning off: nothing moves
  EXPECT_FLOAT_EQ(edit->Position()->Y(), 500);
  Hide();
  TQvKeyboardPan::SetEnabled(&form, true);
  EXPECT_TRUE(TQvKeyboardPan::GetEnabled(&form));
  Show();
  // The edit's bottom plus the gap of 16 is 538, which is 138 below the keyboard's top at 400, so
  // y goes from 500 to 362.
  EXPECT_FLOAT_EQ(edit->Position()->Y(), 500 - (522 + 16 - 400));
  TQvKeyboardPan::SetEnabled(&form, false);
  EXPECT_FLOAT_EQ(edit->Position()->Y(), 500);
  TQvKeyboardPan::SetEnabled(&form, true);  // the keyboard is still up: applied again at once
  EXPECT_FLOAT_EQ(edit->Position()->Y(), 362);
  Hide();
  EXPECT_FLOAT_EQ(edit->Position()->Y(), 500);
}

TEST_F(Pan, ScriptHandlersRunAfterThePan) {
  TEdit* edit = EditAt(&form, 500);
  edit->SetFocus();
  TQvKeyboardPan::SetEnabled(&form, true);
  // No position in this test is -1, so the value also tells a handler that never ran from one that
  // ran.
  float seen = -1;
  TVirtualKeyboardEvent h;
  struct Probe {
    float* seen;
    TEdit* edit;
  } probe{&seen, edit};
  // The event is filled through its TMethod base with the probe's address as data, so the probe
  // has to live until Show has returned.
  static_cast<TMethod&>(h) = TEventOf<TObject*, bool, TRectF>::Make(
      &probe, [](void* d, TObject*, bool, TRectF) { *static_cast<Probe*>(d)->seen = static_cast<Probe*>(d)->edit->Position()->Y(); });
  TQvKeyboardPan::SetShownHandler(&form, h);
  Show();
  // A handler called before the pan would have seen 500.
  EXPECT_FLOAT_EQ(seen, 362);
}

TEST(Barcode, TheDesktopSaysTheCameraReaderIsMobileOnly) {
  TScriptedAnswerer answers;
  TForm form;
  TQvBarcodeScannerSession::CallBarcodeReader(&form, nullptr);
  // Without a target component the call ends without showing a message.
  EXPECT_TRUE(answers.Shown.isEmpty());
  TQvBarcodeScannerSession::CallBarcodeReader(&form, &form);
  EXPECT_EQ(answers.Shown, QStringList{QString::fromUtf16(TQvBarcodeScannerSession::kDesktopMessage)});
  EXPECT_EQ(form.ComponentCount(), 0);  // the session ended

  scriptertest::Pascal s;
  // The script only has to define Done, so that the name checks below have a procedure to find.
  s.Run("procedure Done;\nbegin\nend;\nbegin\nend.");
  TwsVirtualMachine* m = s.Main()->VirtualMachine();
  // The three calls that throw cover a missing target, a blank name and an unknown name; each
  // gives its own message.
  EXPECT_EQ(scriptertest::Thrown([&] { TQvBarcodeScannerSession::CallBarcodeReaderWithScript(m, &form, nullptr, "Done"); }),
            "EInvalidOperation: CallBarcodeReaderWithScript: hedef metin bileseni bulunamadi.");
  EXPECT_EQ(scriptertest::Thrown([&] { TQvBarcodeScannerSession::CallBarcodeReaderWithScript(m, &form, &form, "  "); }),
            "EInvalidOperation: CallBarcodeReaderWithScript: calistirilacak prosedur adi bos olamaz.");
  EXPECT_EQ(scriptertest::Thrown([&] {
              TQvBarcodeScannerSession::CallBarcodeReaderWithScript(m, &form, &form, "Nowhere.Done");
            }),
            "EInvalidOperation: CallBarcodeReaderWithScript: 'Nowhere.Done' adinda bir prosedur script icinde tanimli "
            "degil. Once 'void Done { ... }' ile tanimlayin.");
  // Spaces around the name are ignored and a unit prefix is accepted. The count of 2 also proves
  // that the three failed calls showed nothing.
  TQvBarcodeScannerSession::CallBarcodeReaderWithScript(m, &form, &form, " Main.Done ");
  EXPECT_EQ(answers.Shown.size(), 2);
}
