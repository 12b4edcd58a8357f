// The Pro control base, panel, label and button on an offscreen form, driven by Qt events.
#include "components/pro/pro_basic.h"
#include "components/pro/pro_picture.h"

#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/effect.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A control as the factories make it: owned by the form, named, parented, animations off.
template <class T>
T* AddPro(TForm& form, TFmxObject* parent, const QString& name) {
  // The form owns the control even when the parent is another control. Tests therefore leave
  // deletion to the form, and FindComponent on the form finds nested controls too.
  auto* c = new T(&form);
  c->SetName(name);
  // With animations off a state change writes its final colour at once, so a test can check it on
  // the next line without running the event loop. Tests of the animations switch them on again
  // themselves.
  c->SetAnimationsEnabled(false);
  c->SetParent(parent);
  return c;
}

// Renders the form's widget into an image without needing a visible screen. The fixed ARGB32
// format keeps pixel comparisons independent of the format the grab delivers.
QImage Grab(TForm& form) { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Delivers the event straight to the control's own widget and returns after it is handled, so the
// new state can be read at once. The position is local to the control. As Qt does it, the held
// buttons include the button during a press and no longer include it on release.
void SendMouse(TControl* c, QEvent::Type type, Qt::MouseButton button, QPointF local = {10, 10}) {
  QWidget* w = c->Peer();
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Hover is simulated by the event alone; the real cursor does not move. The control stays hovered
// until SendLeave is called, also across presses and releases.
void SendEnter(TControl* c) {
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), c->Peer()->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(c->Peer(), &e);
}

void SendLeave(TControl* c) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(c->Peer(), &e);
}

}  // namespace

// The cases sit on the edges of the bands, whose upper end is inclusive: 150 is still Thin and 151
// is UltraLight, 850 is UltraBold and 851 is Black. Changing a comparison from <= to < would break
// these pairs.
TEST(ProFont, MapFontWeightBands) {
  const std::pair<int, TFontWeight> cases[] = {
      {0, TFontWeight::Thin},        {150, TFontWeight::Thin},      {151, TFontWeight::UltraLight},
      {250, TFontWeight::UltraLight}, {325, TFontWeight::Light},    {375, TFontWeight::SemiLight},
      {400, TFontWeight::Regular},   {450, TFontWeight::Regular},   {500, TFontWeight::Medium},
      {600, TFontWeight::Semibold},  {700, TFontWeight::Bold},      {850, TFontWeight::UltraBold},
      {851, TFontWeight::Black},     {1000, TFontWeight::Black}};
  for (const auto& [w, expected] : cases) EXPECT_EQ(MapFontWeight(w), expected) << w;
}

// Two values are special and bypass the bands: 0 leaves the font's weight alone, and 1 adds the
// bold style while the weight stays Light. A value such as 600 goes through MapFontWeight and
// replaces the weight.
TEST(ProFont, WeightOneIsBoldAndZeroLeavesTheWeight) {
  TQvProSettings s;
  TFont font;
  font.SetWeight(TFontWeight::Light);
  s.SetFontWeight(0);
  ApplyFontSettings(&font, &s);
  EXPECT_EQ(font.Weight(), TFontWeight::Light);
  EXPECT_FALSE(font.Style().Contains(fsBold));
  s.SetFontWeight(1);
  ApplyFontSettings(&font, &s);
  EXPECT_TRUE(font.Style().Contains(fsBold));
  EXPECT_EQ(font.Weight(), TFontWeight::Light);
  s.SetFontWeight(600);
  ApplyFontSettings(&font, &s);
  EXPECT_EQ(font.Weight(), TFontWeight::Semibold);
  EXPECT_EQ(font.Family(), QStringLiteral("Segoe UI"));
}

TEST(ProControl, SettingsDriveFillStrokeAndRadius) {
  TForm form;
  auto* p = AddPro<TQvProPanel>(form, &form, "Panel1");
  // A new panel draws neither fill nor border, so the solid kinds checked further down come from
  // the settings and not from defaults.
  EXPECT_EQ(p->Fill()->Kind(), TBrushKind::None);
  EXPECT_EQ(p->Stroke()->Kind(), TBrushKind::None);
  TQvProSettings* s = p->ProSettings();
  s->BeginUpdate();
  s->SetIsTransparent(false);
  s->SetIsFill(true);
  s->SetBackgroundColor(0xFF112233);
  s->SetBorderWidth(2);
  s->SetBorderColor(0xFF445566);
  s->SetIsRound(true);
  // Different values on purpose: with width 4 and height 10 both radii become 10, so the corners
  // stay circular and not elliptical.
  s->SetRoundWidth(4);
  s->SetRoundHeight(10);
  s->EndUpdate();
  EXPECT_EQ(p->Fill()->Kind(), TBrushKind::Solid);
  EXPECT_EQ(p->Fill()->Color(), 0xFF112233u);
  EXPECT_EQ(p->Stroke()->Kind(), TBrushKind::Solid);
  EXPECT_EQ(p->Stroke()->Color(), 0xFF445566u);
  EXPECT_FLOAT_EQ(p->Stroke()->Thickness(), 2);
  EXPECT_FLOAT_EQ(p->XRadius(), 10);
  EXPECT_FLOAT_EQ(p->YRadius(), 10);
  s->SetIsRound(false);
  // With rounding off the corner radius applies instead, and a negative one is limited to 0.
  s->SetCornerRadius(-5);
  EXPECT_FLOAT_EQ(p->XRadius(), 0);
}

TEST(ProControl, ShadowFollowsSettingsIsOffWhileDisabledAndStaysLast) {
  TForm form;
  auto* p = AddPro<TQvProPanel>(form, &form, "Panel1");
  p->ProSettings()->SetShadowEnabled(true);
  EXPECT_TRUE(p->Shadow()->Enabled());
  EXPECT_FLOAT_EQ(p->Shadow()->Direction(), 90);
  // The shadow setting itself stays on; disabling the panel only switches the effect off when the
  // settings are applied again.
  p->SetEnabled(false);
  p->ApplySettings();
  EXPECT_FALSE(p->Shadow()->Enabled());
  EXPECT_EQ(p->Shadow()->Owner(), p);
  // The label is added after the shadow exists, yet the shadow must still be the last child. Code
  // that walks the children by index can rely on that order.
  auto* child = AddPro<TQvProLabel>(form, p, "Label1");
  EXPECT_EQ(p->Children(p->ChildrenCount() - 1), p->Shadow());
  EXPECT_EQ(child->Parent(), p);
}

TEST(ProControl, ErrorStateRecoloursAndShowsTheCaptionBelow) {
  TForm form;
  auto* p = AddPro<TQvProPanel>(form, &form, "Panel1");
  p->SetBounds(10, 10, 120, 40);
  p->ProSettings()->SetBorderWidth(1);
  p->SetErrorText("Required");
  EXPECT_EQ(p->ErrorCaption(), nullptr);  // no error: nothing shown
  // The text is emptied before the error is switched on, so that the border and the caption can be
  // checked apart: the flag alone recolours the border, and the caption needs both the flag and a
  // text.
  p->SetErrorText("");
  p->SetHasError(true);
  EXPECT_EQ(p->Stroke()->Color(), kQvProErrorColor);
  EXPECT_EQ(p->ErrorCaption(), nullptr);  // only the border
  p->SetErrorText("Required");
  ASSERT_NE(p->ErrorCaption(), nullptr);
  TText* cap = p->ErrorCaption();
  EXPECT_TRUE(cap->Visible());
  EXPECT_EQ(cap->Text(), QStringLiteral("Required"));
  // Worked out from the 120 x 40 panel: 2 px in from each side leaves 120 - 4 = 116 wide, and the
  // top is 1 px below the panel's bottom edge, 40 + 1 = 41.
  EXPECT_EQ(cap->BoundsRect(), QRectF(2, 41, 116, 14));
  EXPECT_EQ(cap->TextSettings()->FontColor(), kQvProErrorColor);
  EXPECT_EQ(cap->Owner(), p);
  // The caption object is kept and only hidden, so the pointer taken above stays valid. The border
  // returns to the colour in the settings.
  p->SetHasError(false);
  EXPECT_FALSE(cap->Visible());
  EXPECT_EQ(p->Stroke()->Color(), 0xFF000000u);
}

TEST(ProControl, ColourAnimatesOverTheStateTimeWithAnimationsOn) {
  TForm form;
  auto* p = AddPro<TQvProPanel>(form, &form, "Panel1");
  p->ProSettings()->SetBorderWidth(1);
  p->SetAnimationsEnabled(true);
  p->SetHasError(true);
  EXPECT_NE(p->Stroke()->Color(), kQvProErrorColor);  // not at once
  QElapsedTimer t;
  // The animation needs the event loop to advance, so the loop below pumps it. The five second
  // limit makes a stalled animation fail the next check instead of hanging the test.
  t.start();
  while (p->Stroke()->Color() != kQvProErrorColor && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(p->Stroke()->Color(), kQvProErrorColor);
  // A later change stops the running one: it is not overwritten by the older animation.
  p->ProSettings()->SetBorderColor(0xFF00FF00);
  // Starts an animation back to green, then animations go off while it runs. The two changes that
  // follow are immediate and have to cancel it.
  p->SetHasError(false);
  p->SetAnimationsEnabled(false);
  p->SetHasError(true);
  p->SetHasError(false);
  // Events run for 300 ms to give a leftover animation the chance to write an intermediate colour
  // over the green.
  t.restart();
  while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(p->Stroke()->Color(), 0xFF00FF00u);
}

TEST(ProControl, AlignedSizeWhileUpdatingOverridesOnlyThePublishedReaders) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* outer = AddPro<TQvProPanel>(form, &form, "Outer");
  outer->SetBounds(0, 0, 50, 50);
  outer->Padding()->SetLeft(10);
  outer->Padding()->SetRight(5);
  // The update must begin before the alignment is set. While it is open the panel keeps its stored
  // width of 50, and the published Width works out what the alignment will give.
  outer->BeginUpdate();
  outer->SetAlign(TAlignLayout::Top);
  auto* inner = AddPro<TQvProPanel>(form, outer, "Inner");
  inner->BeginUpdate();
  inner->SetAlign(TAlignLayout::Client);
  inner->Margins()->SetLeft(3);
  inner->Margins()->SetRight(2);
  // The outer panel reads the form's 400; the inner one that less paddings and margins.
  EXPECT_FLOAT_EQ(VarToDouble(GetPropValue(outer, "Width")), 400);
  // The form's 400 less the outer paddings 10 + 5 and the inner margins 3 + 2 leaves 380. It
  // depends on the outer panel's computed width, not its stored 50.
  EXPECT_FLOAT_EQ(VarToDouble(GetPropValue(inner, "Width")), 400 - 15 - 5);
  EXPECT_FLOAT_EQ(inner->Width(), 200);  // the layout keeps the stored size
  // Margins of 1000 + 2 and paddings of 15 exceed the 400 available, so the difference would be
  // below zero and the reader has to stop at 0.
  inner->Margins()->SetLeft(1000);
  EXPECT_FLOAT_EQ(VarToDouble(GetPropValue(inner, "Width")), 0);  // never negative
  // Updates end from the inside out. Once both are closed, the published reader and the stored
  // width must agree again.
  inner->EndUpdate();
  outer->EndUpdate();
  EXPECT_FLOAT_EQ(VarToDouble(GetPropValue(inner, "Width")), inner->Width());
}

TEST(ProPanel, ShowingAHiddenPanelFitsItsTopContentAndRestacks) {
  TForm form;
  form.SetBounds(0, 0, 400, 400);
  auto* first = AddPro<TQvProPanel>(form, &form, "First");
  first->SetAlign(TAlignLayout::Top);
  first->SetHeight(40);
  auto* panel = AddPro<TQvProPanel>(form, &form, "Panel");
  panel->SetAlign(TAlignLayout::Top);
  panel->SetHeight(20);
  panel->SetVisible(false);
  // Three rows of 30 need 90, while the hidden panel is only 20 high. They are added while it is
  // hidden, so the fitting has to happen when it is shown.
  for (int i = 0; i < 3; ++i) {
    auto* c = AddPro<TQvProLabel>(form, panel, QStringLiteral("Row%1").arg(i));
    c->SetAlign(TAlignLayout::Top);
    c->SetHeight(30);
  }
  // Showing goes through the published property, as a script or form text would do it. The panel
  // must then grow to at least 90 and start at 40, just under the first panel.
  SetPropValue(panel, "Visible", true);
  EXPECT_TRUE(panel->Visible());
  EXPECT_GE(panel->Height(), 90);
  EXPECT_FLOAT_EQ(panel->Position()->Y(), 40);
}

TEST(ProLabel, CaptionFollowsTextAndSettings) {
  TForm form;
  auto* l = AddPro<TQvProLabel>(form, &form, "Label1");
  EXPECT_FLOAT_EQ(l->Width(), 200);
  EXPECT_FLOAT_EQ(l->Height(), 25);
  EXPECT_FALSE(l->HitTest());
  // The ampersand must survive as a plain character; treating it as a shortcut mark would drop it
  // from the displayed text.
  SetPropValue(l, "Caption", QStringLiteral("Save & close"));
  EXPECT_EQ(l->Caption()->DisplayText(), QStringLiteral("Save & close"));
  EXPECT_EQ(l->Caption()->TextSettings()->HorzAlign(), TTextAlign::Center);
  l->ProSettings()->SetFontHorzAlign(faTrailing);
  l->ProSettings()->SetFontColor(0xFF336699);
  l->ProSettings()->SetAutoSize(true);
  EXPECT_EQ(l->Caption()->TextSettings()->HorzAlign(), TTextAlign::Trailing);
  EXPECT_EQ(l->Caption()->TextSettings()->FontColor(), 0xFF336699u);
  EXPECT_TRUE(l->Caption()->AutoSize());
  // An aligned label takes its size from the layout, so the caption's auto size is switched off
  // although the setting is still true.
  l->SetAlign(TAlignLayout::Top);
  l->ApplySettings();
  EXPECT_FALSE(l->Caption()->AutoSize());
  // The focus reference is weak: it reads nil once the control is gone.
  auto* target = AddPro<TQvProButton>(form, &form, "Target");
  l->SetKxFocusControl(target);
  EXPECT_EQ(l->KxFocusControl(), target);
  // Deleted by hand while the form still owns it, to show that the label's reference clears itself
  // and does not dangle.
  delete target;
  EXPECT_EQ(l->KxFocusControl(), nullptr);
}

namespace {
// A form with one solid button, shown offscreen.
struct ButtonForm {
  TForm form;
  TQvProButton* b = nullptr;
  // Background, hover and pressed get three different colours, so the fill colour alone tells
  // which state the button is in. The form is shown last, with the button already set up.
  ButtonForm() {
    form.SetBounds(0, 0, 200, 100);
    b = AddPro<TQvProButton>(form, &form, "Button1");
    b->SetBounds(20, 20, 100, 30);
    TQvProButtonSettings* s = b->ButtonSettings();
    s->BeginUpdate();
    s->SetIsTransparent(false);
    s->SetIsFill(true);
    s->SetBackgroundColor(0xFF101010);
    s->SetHoverColor(0xFF202020);
    s->SetPressedColor(0xFF303030);
    s->EndUpdate();
    form.Show();
  }
};
}  // namespace

TEST(ProButton, StateColoursFollowHoverPressAndSelection) {
  ButtonForm f;
  TQvProButton* b = f.b;
  TQvProButtonSettings* s = b->ButtonSettings();
  EXPECT_EQ(b->Fill()->Color(), 0xFF101010u);
  SendEnter(b);
  EXPECT_TRUE(b->MouseOver());
  EXPECT_EQ(b->Fill()->Color(), 0xFF202020u);
  SendMouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
  // Pressed wins over hover while both hold. After the release the pointer is still over the
  // button, so the fill goes back to the hover colour and not to the background.
  EXPECT_EQ(b->Fill()->Color(), 0xFF303030u);
  SendMouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_EQ(b->Fill()->Color(), 0xFF202020u);
  SendMouse(b, QEvent::MouseButtonPress, Qt::RightButton);  // changes nothing
  EXPECT_FALSE(b->MousePressed());
  EXPECT_EQ(b->Fill()->Color(), 0xFF202020u);
  SendMouse(b, QEvent::MouseButtonRelease, Qt::RightButton);
  SendLeave(b);
  // The pointer leaves before the colour changes and enters again afterwards, so the fallback is
  // seen on a fresh hover.
  s->SetHoverColor(0);  // hover 0: the background shows
  SendEnter(b);
  EXPECT_EQ(b->Fill()->Color(), 0xFF101010u);
  b->SetSelected(true);
  // Selection has its own hover colour, so the fallback for a hover of 0 no longer matters here.
  // After the leave the plain selected colour shows.
  EXPECT_EQ(b->Fill()->Color(), s->SelectedHoverColor());
  EXPECT_EQ(b->Caption()->TextSettings()->FontColor(), s->SelectedFontColor());
  SendLeave(b);
  EXPECT_EQ(b->Fill()->Color(), 0xFF2563EBu);
  // Drawn: the inside of the selected button carries the selected colour.
  const QImage img = Grab(f.form);
  // The button covers x 20 to 120 and y 20 to 50, so (70, 35) is its centre. The second point,
  // (150, 80), lies outside it on the form.
  EXPECT_EQ(img.pixel(70, 35), 0xFF2563EBu);
  EXPECT_NE(img.pixel(150, 80), 0xFF2563EBu);
}

TEST(ProButton, DisabledFillsWithTheDisabledColourAndIgnoresPresses) {
  ButtonForm f;
  f.b->SetEnabled(false);
  // The fill is compared only after an explicit refresh, so this test does not show that
  // SetEnabled alone repaints the button.
  f.b->UpdateButtonState();
  EXPECT_EQ(f.b->Fill()->Color(), 0xFF94A3B8u);
  SendMouse(f.b, QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_FALSE(f.b->MousePressed());
}

TEST(ProButton, NoBorderWidthMeansNoBorderEvenWhenSelected) {
  ButtonForm f;
  // The normal border width decides whether there is a border at all, and the selected width only
  // how thick it is. With the normal width at 0 the 2 has no effect; with 1 the selected button is
  // drawn with 2.
  f.b->ButtonSettings()->SetSelectedBorderWidth(2);
  f.b->SetSelected(true);
  EXPECT_EQ(f.b->Stroke()->Kind(), TBrushKind::None);
  f.b->ButtonSettings()->SetBorderWidth(1);
  EXPECT_EQ(f.b->Stroke()->Kind(), TBrushKind::Solid);
  EXPECT_FLOAT_EQ(f.b->Stroke()->Thickness(), 2);
  EXPECT_EQ(f.b->Stroke()->Color(), f.b->ButtonSettings()->SelectedBorderColor());
}

TEST(ProButton, PressScalesWithAnimationsOn) {
  ButtonForm f;
  f.b->SetAnimationsEnabled(true);
  SendMouse(f.b, QEvent::MouseButtonPress, Qt::LeftButton);
  QElapsedTimer t;
  // Waits until the scale is within 0.0001 of 0.985, the tolerance used by the check below. The
  // press is watched on X and the release on Y, so both axes are covered.
  t.start();
  while (f.b->Scale()->X() > 0.9851f && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_NEAR(f.b->Scale()->X(), 0.985, 1e-4);
  SendMouse(f.b, QEvent::MouseButtonRelease, Qt::LeftButton);
  t.restart();
  while (f.b->Scale()->Y() < 0.9999f && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_NEAR(f.b->Scale()->Y(), 1, 1e-4);
}

namespace {
// A folder with a 4 x 2 red PNG, a blue one and a file that is not a picture.
struct PictureFolder {
  QTemporaryDir dir;
  PictureFolder() {
    Write("red.png", Qt::red, 4, 2);
    Write("blue.png", Qt::blue, 3, 3);
    // The name ends in .png but the content is text, so a loader that judged by the extension
    // would be caught. The file is flushed and closed when this object leaves the constructor.
    QFile bad(dir.filePath("bad.png"));
    (void)bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
  }
  // Saving under an existing name replaces the file. Tests use this to change the pixels behind a
  // source string that stays the same.
  void Write(const QString& name, QColor c, int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    img.save(dir.filePath(name));
  }
};
}  // namespace

TEST(ProPicture, LoadsFilesAndFailsWithoutRaising) {
  PictureFolder pics;
  TBitmap bmp;
  // Blanks around the name are trimmed before it is joined to the folder; the untrimmed name
  // matches no file.
  EXPECT_TRUE(LoadBitmapFromSource("  red.png ", pics.dir.path(), &bmp));
  EXPECT_EQ(bmp.Width(), 4);
  EXPECT_FALSE(LoadBitmapFromSource("bad.png", pics.dir.path(), &bmp));  // undecodable: false
  EXPECT_FALSE(LoadBitmapFromSource("", pics.dir.path(), &bmp));
  // A null target is answered with false, even though the file itself could be loaded.
  EXPECT_FALSE(LoadBitmapFromSource("red.png", pics.dir.path(), nullptr));
  EXPECT_FALSE(LoadBitmapFromSource("missing-picture.png", pics.dir.path(), &bmp));
  // Capitals still name a web address; nobody listens on port 1, so the download fails.
  EXPECT_FALSE(LoadBitmapFromSource("HTTPS://127.0.0.1:1/x.png", "", &bmp));
  EXPECT_FALSE(DownloadBitmap("ftp://127.0.0.1/x.png", &bmp));
  EXPECT_EQ(bmp.Width(), 4);  // the old picture stays
}

TEST(ProButton, PictureLoadsOnceAndAFailedSourceWaitsForAChange) {
  PictureFolder pics;
  TForm form;
  auto* b = AddPro<TQvProButton>(form, &form, "Button1");
  b->SetPictureSourcePath(pics.dir.path());
  b->ProSettings()->SetPictureSource("red.png");
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 4);
  EXPECT_EQ(b->LoadedPictureSource(), QStringLiteral("red.png"));
  // A source differing only in case is not loaded again by a settings change.
  pics.Write("red.png", Qt::green, 5, 5);
  // The file on disk is now 5 wide, so a width of 4 proves that it was not read. The comparison
  // with the loaded source ignores case.
  b->ProSettings()->SetPictureSource("RED.png");
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 4);
  // qvSetImage loads now.
  b->qvSetImage("red.png");
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 5);
  // A failing source keeps the picture and is not tried on every settings change.
  b->ProSettings()->SetPictureSource("later.png");
  // The file appears only after the load has failed. The colour change that follows would pick it
  // up if each settings change retried, but the width stays 5 until qvSetImage asks for it.
  pics.Write("later.png", Qt::blue, 7, 7);
  b->ProSettings()->SetFontColor(0xFF010203);
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 5);
  b->qvSetImage("later.png");
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 7);
  // Unlike a source that fails to load, an empty one removes the current picture.
  b->ProSettings()->SetPictureSource("");
  EXPECT_TRUE(b->Image()->Bitmap()->IsEmpty());
}

TEST(ProControls, FormTextRoundTripsWithoutInnerParts) {
  TForm form;
  form.SetName("Form1");
  auto* panel = AddPro<TQvProPanel>(form, &form, "Panel1");
  auto* button = AddPro<TQvProButton>(form, panel, "Button1");
  button->SetText("OK");
  button->ButtonSettings()->SetHoverColor(0xFF123456);
  auto* label = AddPro<TQvProLabel>(form, &form, "Label1");
  label->SetText("Name");
  label->ProSettings()->SetFontSize(14);
  TFormText writer;
  const QString text = writer.Write(&form);
  EXPECT_TRUE(text.contains("TQvProButton")) << text.toStdString();
  // The shadow, caption and image are built by the controls themselves. Written out as well, they
  // would exist twice after reading.
  EXPECT_FALSE(text.contains("TShadowEffect")) << text.toStdString();
  EXPECT_FALSE(text.contains("TText")) << text.toStdString();
  EXPECT_FALSE(text.contains("TImage")) << text.toStdString();
  EXPECT_FALSE(text.contains("qvProSettings")) << text.toStdString();

  TForm copy;
  TFormText reader;
  reader.Read(text, &copy);
  // The reader collects its errors in a list, so the test joins them into the failure message.
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join('\n').toStdString();
  auto* b2 = dynamic_cast<TQvProButton*>(copy.FindComponent("Button1"));
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->Text(), QStringLiteral("OK"));
  // The caption was not in the text, so its value shows that the new button built its own and
  // passed the text on.
  EXPECT_EQ(b2->Caption()->Text(), QStringLiteral("OK"));
  EXPECT_EQ(b2->ButtonSettings()->HoverColor(), 0xFF123456u);
  // Writing the copy must give the identical text. This also covers the panel, the label and the
  // properties not checked one by one.
  EXPECT_EQ(TFormText().Write(&copy), text);
}
