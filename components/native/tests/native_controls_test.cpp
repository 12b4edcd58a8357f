// The wrapped standard controls: typed edit, tags and captions, number box buttons, combo
// values, grid cells, motion directions, date text, image settings and the page control.
#include "components/native/native_controls.h"
#include "components/native/native_edits.h"
#include "components/native/native_kit.h"
#include "components/native/tests/native_test_support.h"
#include "components/pro/pro_settings.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using native_test::Add;
using native_test::Click;
using native_test::Key;

// Keys are sent to the inner LineEdit and so pass the field kind's filter, while SetText assigns
// directly. IsNull is then the judge of whatever text the edit holds, so the two paths are checked
// separately.
TEST(NativeEdit, IntegerFieldTakesOnlyDigitsFromTheKeyboard) {
  TForm form;
  form.Show();
  auto* edit = Add<TqvEdit>(form, &form, QStringLiteral("Edit1"));
  edit->SetQvTypeOfField(taInteger);
  EXPECT_EQ(edit->KeyboardType(), TVirtualKeyboardType::NumberPad);
  edit->SetFocus();
  Key(edit->LineEdit(), Qt::Key_1, QStringLiteral("1"));
  Key(edit->LineEdit(), Qt::Key_2, QStringLiteral("2"));
  Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(edit->Text(), QStringLiteral("12"));
  EXPECT_FALSE(edit->IsNull());
  // Assigned text does not come from the keyboard, so letters can get in this way. IsNull answers
  // true because "12a" is no integer, not because the edit is empty.
  edit->SetText(QStringLiteral("12a"));
  EXPECT_TRUE(edit->IsNull());
  // Read by name through the type information, so this also needs both properties to stay
  // registered.
  EXPECT_TRUE(VarToBool(GetPropValue(edit, QStringLiteral("IsInteger"))));
  EXPECT_FALSE(VarToBool(GetPropValue(edit, QStringLiteral("IsString"))));
  // Back to text: letters type again, and the null test is emptiness.
  edit->SetQvTypeOfField(taString);
  // Emptied first so that the final "a" can only have come from the key press.
  edit->SetText(QString());
  Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(edit->Text(), QStringLiteral("a"));
  EXPECT_EQ(edit->KeyboardType(), TVirtualKeyboardType::Default);
}

TEST(NativeEdit, NullTestFollowsTheFieldKind) {
  // One row per check: the field kind, the text given to it and the expected answer of IsNull. " 7
  // " counts as a number despite its blanks, "31.02.2026" has the shape of a date but names no
  // real day, and blanks alone make a taText field null.
  struct Case {
    TQvTypeOfField kind;
    const char* text;
    bool null;
  } cases[] = {{taFloat, "35", false},     {taFloat, "x", true},        {taForFloat, " 7 ", false},
               {taDate, "27.12.2026", false}, {taDate, "31.02.2026", true}, {taTime, "10:20:30", false},
               {taShortTime, "nope", true},   {taText, "  ", true},       {taImage, "a", false}};
  TqvEdit edit;
  edit.SetQvTypeOfField(taFloat);
  // The separator is taken from the runtime settings, so the text reads as three and a half
  // whatever separator is in force.
  edit.SetText(QStringLiteral("3") + FormatSettings().DecimalSeparator + QStringLiteral("5"));
  EXPECT_FALSE(edit.IsNull());
  for (const Case& c : cases) {
    // The same edit serves every row, so the kind is set before the text and the text is judged
    // under its own kind, not the previous row's.
    edit.SetQvTypeOfField(c.kind);
    edit.SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(edit.IsNull(), c.null) << c.text;
  }
  // SQLText puts the text in single quotes and doubles the apostrophe inside it, as an SQL string
  // literal requires.
  edit.SetText(QStringLiteral("O'Hara"));
  EXPECT_EQ(edit.SQLText(), QStringLiteral("'O''Hara'"));
}

TEST(NativeEdit, TabAndShiftTabMoveAlongTheFormsEdits) {
  TForm form;
  form.Show();
  auto* a = Add<TqvEdit>(form, &form, QStringLiteral("A"));
  auto* b = Add<TqvEdit>(form, &form, QStringLiteral("B"));
  // Without this both edits would sit at the same default position.
  b->Position()->SetY(40);
  a->SetFocus();
  // The tab character travels with the key as its text, so a Tab that was handled as typing would
  // show up in Text().
  Key(a->LineEdit(), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_EQ(form.ActiveControl(), b);
  // Qt reports Shift+Tab as Key_Backtab, so the way back has to be handled under a key code of its
  // own.
  Key(b->LineEdit(), Qt::Key_Backtab, QStringLiteral("\t"), Qt::ShiftModifier);
  EXPECT_EQ(form.ActiveControl(), a);
  EXPECT_EQ(a->Text(), QString());  // the Tab never reached the text
}

TEST(NativeLabelButton, TagPairSharesOneSetterAndCaptionIsTheText) {
  TqvLabel label;
  // Each tag is written under one name and read under the other, which holds only while both names
  // share one value.
  SetPropValue(&label, QStringLiteral("QvTag"), Variant(QStringLiteral("x")));
  EXPECT_EQ(label.KxTag(), QStringLiteral("x"));
  SetPropValue(&label, QStringLiteral("KxTag"), Variant(QStringLiteral("y")));
  EXPECT_EQ(label.QvTag(), QStringLiteral("y"));
  SetPropValue(&label, QStringLiteral("Caption"), Variant(QStringLiteral("Hello")));
  EXPECT_EQ(label.Text(), QStringLiteral("Hello"));
  // The arguments go in as an array of variants in parameter order: 12 becomes the left edge and
  // 34 the top.
  Variant args[] = {Variant(qint32(12)), Variant(qint32(34))};
  InvokeMethod(&label, QStringLiteral("qvSetPosition"), args);
  EXPECT_EQ(VarToDouble(GetPropValue(&label, QStringLiteral("Left"))), 12);
  EXPECT_EQ(label.Position()->Y(), 34);

  TForm form;
  auto* button = Add<TqvButton>(form, &form, QStringLiteral("Btn"));
  Variant text[] = {Variant(QStringLiteral("Go"))};
  InvokeMethod(button, QStringLiteral("SetText"), text);
  EXPECT_EQ(VarToStr(GetPropValue(button, QStringLiteral("Caption"))), QStringLiteral("Go"));
  // Detach takes the button off the form's surface, hides it and clears its name, which frees the
  // name for another component. The owner stays the form, so the form still destroys it.
  button->Detach();
  EXPECT_EQ(button->Parent(), nullptr);
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(button->Name(), QString());
  EXPECT_EQ(button->Owner(), &form);
}

TEST(NativeNumberBox, ButtonsStepWithinTheRange) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  auto* box = Add<TQvNumberBox>(form, &form, QStringLiteral("Num"));
  box->SetBounds(10, 10, 120, 30);
  ASSERT_NE(box->MinusButton(), nullptr);
  EXPECT_EQ(box->MinusButton()->Align(), TAlignLayout::Left);
  EXPECT_EQ(box->PlusButton()->Align(), TAlignLayout::MostRight);
  EXPECT_EQ(box->PlusButton()->Width(), TQvNumberBox::kButtonWidth);
  EXPECT_FALSE(box->PlusButton()->CanFocus());
  // The box is 120 wide and the button sits at its right edge: 120 less a width of 20 gives 100.
  EXPECT_EQ(box->PlusButton()->Position()->X(), 100);
  box->SetMax(10);
  box->SetValue(9);
  // A step of 5 from 9 would reach 14, so the result 10 shows the clamp to Max.
  box->SetHorzIncrement(5);
  Click(box->PlusButton());
  EXPECT_EQ(box->Value(), 10);
  // An increment of zero does not disable the buttons: they step by 1, here from 10 to 9.
  box->SetHorzIncrement(0);
  Click(box->MinusButton());
  EXPECT_EQ(box->Value(), 9);
  box->SetValue(0);
  Click(box->MinusButton());
  EXPECT_EQ(box->Value(), 0);  // clamped to the minimum
  // A style application (the platform applies one when StyleLookup changes) puts both buttons
  // in front again.
  auto* cover = Add<TqvRectangle>(form, box, QStringLiteral("Cover"));
  // Makes sure the cover really lies in front of the buttons first. Otherwise the checks after the
  // style application could pass without anything having moved.
  ASSERT_EQ(box->Children(box->ChildrenCount() - 1), cover);
  box->SetStyleLookup(QStringLiteral("spinboxstyle"));
  // Counted only after the style application, as that may change the number of children. The last
  // child is the front one, so the plus button ends up topmost with the minus button right behind
  // it.
  const int n = box->ChildrenCount();
  EXPECT_EQ(box->Children(n - 2), box->MinusButton());
  EXPECT_EQ(box->Children(n - 1), box->PlusButton());
}

TEST(NativeComboBox, ValuesRunBesideTheItems) {
  TqvComboBox combo;
  combo.AddItem(QStringLiteral("Ankara"), QStringLiteral("06"));
  combo.AddItem(QStringLiteral("Izmir"), QStringLiteral("35"));
  EXPECT_EQ(combo.GetItemIndex(0), QStringLiteral("Ankara"));
  EXPECT_EQ(combo.GetValueIndex(0), QStringLiteral("06"));
  EXPECT_EQ(combo.ValueByIndex(1), QStringLiteral("35"));
  // An index outside the list gives an empty string from both the items and the values, with no
  // exception.
  EXPECT_EQ(combo.GetItemIndex(5), QString());
  EXPECT_EQ(combo.ValueByIndex(-1), QString());
  // Something is selected before the clear, so the ItemIndex of -1 checked below has to come from
  // Clear. Clear must also empty the values, or later items would be paired with old ones.
  combo.SetItemIndex(1);
  InvokeMethod(&combo, QStringLiteral("Clear"), std::span<Variant>());
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_EQ(combo.Values()->Count(), 0);
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(NativeStringGrid, CellValueIsEmptyOutsideTheGridAndNamesKeepTheStandardLook) {
  TqvStringGrid grid;
  grid.AddColumn(QStringLiteral("A"));
  grid.AddColumn(QStringLiteral("B"));
  grid.SetRowCount(2);
  grid.SetCells(1, 1, QStringLiteral("x"));
  EXPECT_EQ(grid.GetCellValue(1, 1), QStringLiteral("x"));
  // Each pair breaks one bound of the 2 by 2 grid: column too low, row too low, column too high,
  // row too high.
  for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) EXPECT_EQ(grid.GetCellValue(c, r), QString());
  EXPECT_EQ(grid.PresentationName(), QStringLiteral("Grid-style"));
  TqvSwitch sw;
  EXPECT_EQ(sw.PresentationName(), QStringLiteral("Switch-style"));
}

TEST(NativeMotionSensor, DirectionsFromTheAccelerationInG) {
  // The same reading goes to both axes, yet the codes are mirrored: a positive one gives 2 for x
  // and 1 for y, a negative one 1 and 2. A tilt of 0.10 still counts as no direction, 0.12 does
  // not.
  struct Case {
    double g;
    qint32 x, y;
  } cases[] = {{0.12, 2, 1}, {-0.12, 1, 2}, {0.10, 0, 0}, {0, 0, 0}};
  TQvMotionSensor sensor;
  for (const Case& c : cases) {
    // Readings go in as metres per second squared and come out in g. Multiplying and dividing by
    // gravity may not give back the exact double, hence the tolerance below.
    sensor.SetReadingsForTest(c.g * TQvMotionSensor::kStandardGravity, c.g * TQvMotionSensor::kStandardGravity, 0);
    EXPECT_NEAR(sensor.SensorAccelerationX(), c.g, 1e-12);
    EXPECT_EQ(sensor.GetDirectionX(), c.x) << c.g;
    EXPECT_EQ(sensor.GetDirectionY(), c.y) << c.g;
  }
}

TEST(NativeDateEdit, DateStrIsTheDateInTheRuntimeFormat) {
  TQvDateEdit edit;
  edit.SetDate(EncodeDate(2026, 12, 27));
  EXPECT_EQ(edit.DateStr(), QStringLiteral("27.12.2026"));
  // The empty flag wins over the date set before, so DateStr gives no text although a date was
  // assigned.
  edit.SetIsEmpty(true);
  EXPECT_EQ(edit.DateStr(), QString());
}

TEST(NativeImage, WrapModeFollowsTheSettings) {
  TQvImage image;
  EXPECT_EQ(image.WrapMode(), TImageWrapMode::Fit);
  image.qvProSettings()->SetPictureAutoFit(false);
  // A null assignment does not drop the image's settings: the mode still follows the switched-off
  // auto fit, and the same accessor is used again below.
  image.SetqvProSettings(nullptr);
  EXPECT_EQ(image.WrapMode(), TImageWrapMode::Original);
  image.qvProSettings()->SetPictureAutoFit(true);
  EXPECT_EQ(image.WrapMode(), TImageWrapMode::Fit);
  TQvProSettings other;
  other.SetPictureStretch(true);
  // The values are taken over but the object is not. `other` is destroyed before `image` at the
  // end of the test, so keeping its pointer would leave the image with a dangling one.
  image.SetqvProSettings(&other);
  EXPECT_EQ(image.WrapMode(), TImageWrapMode::Stretch);
  EXPECT_NE(image.qvProSettings(), &other);
}

TEST(NativePageControl, ContainersAreWrapperPagesWithTheirTabTexts) {
  TForm form;
  auto* pages = Add<TQvPageControl>(form, &form, QStringLiteral("Pages"));
  int changes = 0;
  // The event pairs a data pointer with a plain function, so `changes` must outlive every call of
  // the handler.
  pages->OnChange = TNotifyEvent::Make(&changes, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  EXPECT_EQ(pages->TabTopMargin(), TQvPageControl::kTabTopMargin);
  EXPECT_EQ(pages->TabSet()->TextSpacing(), TQvPageControl::kTabSpacing);
  TQvPageControlContainer* first = pages->AddContainer();
  ASSERT_NE(first, nullptr);
  first->SetText(QStringLiteral("One"));
  TQvPageControlContainer* second = pages->AddContainer();
  ASSERT_NE(second, nullptr);
  SetPropValue(second, QStringLiteral("Text"), Variant(QStringLiteral("Two")));
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->TabSet()->Tabs(0)->Caption(), QStringLiteral("One"));
  EXPECT_EQ(pages->TabSet()->Tabs(1)->Caption(), QStringLiteral("Two"));
  // Adding pages may already have raised the event, so only the growth from here on is checked.
  const int before = changes;
  pages->SetActivePageIndex(1);
  EXPECT_GT(changes, before);
  // A container on no wrapper page control has no text.
  TQvPageControlContainer loose;
  loose.SetText(QStringLiteral("x"));
  EXPECT_EQ(loose.Text(), QString());
  TKitPageControl plain;
  // The kit's own page control now creates wrapper containers, which is what makes the cast below
  // valid. Even with "Kit" passed in, the container has no text, because its page control is not
  // the wrapper.
  plain.SetContainerClass(TQvPageControlContainer::StaticClass());
  auto* foreign = static_cast<TQvPageControlContainer*>(plain.AddContainer(QStringLiteral("Kit")));
  EXPECT_EQ(foreign->Text(), QString());
}

TEST(NativeAnimatedImage, MembersMirrorTheAnimation) {
  TQvAnimatedImage image;
  // Fixed progress switches the animation off, so the 0.5 set below stays put and nothing is
  // running at the end.
  image.SetFixedProgress(true);
  EXPECT_FALSE(image.Animation()->Enabled());
  image.SetLoop(false);
  EXPECT_FALSE(image.Animation()->Loop());
  image.SetProgress(0.5);
  EXPECT_DOUBLE_EQ(image.Progress(), 0.5);
  EXPECT_FALSE(image.RunningAnimation());
}
