// Every class reads from form text and writes back unchanged; bad values are reported.
#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/effect.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"
#include "platform/ui/grid.h"
#include "platform/ui/menus.h"
#include "platform/ui/treeview.h"
#include "platform/ui/testing/ui_test_formtext.h"

#include <gtest/gtest.h>

namespace {
using uitest::Lines;
using uitest::RoundTrip;
}  // namespace

// A form with one of each class and values that are not their defaults.
const QString kForm = Lines({
    "object Form1: TForm",
    "  Position = ScreenCenter",
    "  Caption = 'Script form'",
    "  ClientHeight = 760",
    "  ClientWidth = 707",
    "  object LytTop: TLayout",
    "    Align = MostTop",
    "    Size.Width = 707",
    "    Size.Height = 52",
    "    Size.PlatformDefault = False",
    "    SomethingNew = 12",
    "    object RectBack: TRectangle",
    "      Anchors = [akLeft, akTop, akRight]",
    "      Cursor = crHandPoint",
    "      Margins.Left = 4",
    "      Opacity = 0.5",
    "      Position.X = 8",
    "      Position.Y = 6",
    "      RotationAngle = 45",
    "      Size.Width = 40",
    "      Size.Height = 40",
    "      Size.PlatformDefault = False",
    "      TagString = 'back'",
    "      Fill.Color = xFF1F61B0",
    "      Stroke.Kind = None",
    "      XRadius = 8",
    "      YRadius = 8",
    "      Corners = [TopLeft, BottomRight]",
    "      object Shadow1: TShadowEffect",
    "        Distance = 2",
    "        ShadowColor = claGray",
    "      end",
    "      object Anim1: TFloatAnimation",
    "        Duration = 0.5",
    "        Interpolation = Quadratic",
    "        PropertyName = 'Position.X'",
    "        Trigger = 'IsMouseOver=true'",
    "        StopValue = 100",
    "      end",
    "      object ColorAnim1: TColorAnimation",
    "        PropertyName = 'Fill.Color'",
    "        StartValue = claRed",
    "        StopValue = claBlue",
    "      end",
    "    end",
    "    object Title: TLabel",
    "      Align = Client",
    "      Size.Width = 707",
    "      Size.Height = 52",
    "      Size.PlatformDefault = False",
    "      Text = 'Title'",
    "      TextSettings.Font.Size = 15",
    "      TextSettings.FontColor = xFF111827",
    "      StyledSettings = [Family]",
    "    end",
    "  end",
    "  object LytBody: TLayout",
    "    Align = Client",
    "    Position.Y = 52",
    "    Size.Width = 707",
    "    Size.Height = 708",
    "    Size.PlatformDefault = False",
    "    object Edit1: TEdit",
    "      Align = Top",
    "      Size.Width = 707",
    "      Size.Height = 22",
    "      Size.PlatformDefault = False",
    "      Text = 'hello'",
    "      TextPrompt = 'Name'",
    "      MaxLength = 20",
    "    end",
    "    object Memo1: TMemo",
    "      Align = Top",
    "      Position.Y = 22",
    "      Size.Width = 707",
    "      Size.Height = 100",
    "      Size.PlatformDefault = False",
    "      Lines.Strings = (",
    "        'one'",
    "        'two')",
    "    end",
    "    object Combo1: TComboBox",
    "      Align = Top",
    "      Position.Y = 122",
    "      Size.Width = 707",
    "      Size.Height = 22",
    "      Size.PlatformDefault = False",
    "      ItemIndex = 1",
    "      Items.Strings = (",
    "        'a'",
    "        'b')",
    "    end",
    "    object Text1: TText",
    "      Size.Width = 120",
    "      Size.Height = 50",
    "      Text = 'Caption'",
    "      TextSettings.HorzAlign = Center",
    "      TextSettings.WordWrap = True",
    "    end",
    "    object Check1: TCheckBox",
    "      Size.Width = 120",
    "      Size.Height = 19",
    "      Text = 'Remember'",
    "      IsChecked = True",
    "    end",
    "    object Switch1: TSwitch",
    "      Size.Width = 78",
    "      Size.Height = 35",
    "    end",
    "    object Radio1: TRadioButton",
    "      Size.Width = 120",
    "      Size.Height = 19",
    "      GroupName = 'g'",
    "    end",
    "    object Button1: TButton",
    "      Size.Width = 80",
    "      Size.Height = 22",
    "      Text = 'OK'",
    "      TextSettings.HorzAlign = Center",
    "      ModalResult = 1",
    "      Default = True",
    "    end",
    "    object Speed1: TSpeedButton",
    "      Size.Width = 80",
    "      Size.Height = 22",
    "      TextSettings.HorzAlign = Center",
    "      GroupName = 'tabs'",
    "    end",
    "    object Circle1: TCircle",
    "      Size.Width = 50",
    "      Size.Height = 50",
    "      Fill.Kind = Gradient",
    "    end",
    "    object Arc1: TArc",
    "      Size.Width = 50",
    "      Size.Height = 50",
    "      EndAngle = -180",
    "    end",
    "    object Ellipse1: TEllipse",
    "      Size.Width = 50",
    "      Size.Height = 50",
    "    end",
    "    object Line1: TLine",
    "      Size.Width = 50",
    "      Size.Height = 50",
    "      Stroke.Thickness = 2",
    "      Stroke.Dash = Dash",
    "      LineType = Top",
    "    end",
    "    object Path1: TPath",
    "      Size.Width = 50",
    "      Size.Height = 50",
    "      Data.Data = 'M 0 0 L 10 0 L 10 10 Z'",
    "      WrapMode = Fit",
    "    end",
    "    object Paint1: TPaintBox",
    "      Size.Width = 105",
    "      Size.Height = 105",
    "    end",
    "    object Panel1: TPanel",
    "      Size.Width = 120",
    "      Size.Height = 100",
    "      StyleLookup = 'pushpanel'",
    "    end",
    "    object ToolBar1: TToolBar",
    "      Align = Bottom",
    "      Position.Y = 668",
    "      Size.Width = 707",
    "      Size.Height = 40",
    "      Size.PlatformDefault = False",
    "    end",
    "    object Progress1: TProgressBar",
    "      Size.Width = 100",
    "      Size.Height = 20",
    "      Value = 40",
    "    end",
    "    object Track1: TTrackBar",
    "      Size.Width = 100",
    "      Size.Height = 20",
    "      Max = 10",
    "      Orientation = Vertical",
    "    end",
    "    object Image1: TImage",
    "      Size.Width = 100",
    "      Size.Height = 100",
    "      WrapMode = Stretch",
    "    end",
    "    object Frame1: TFrame",
    "      Size.Width = 320",
    "      Size.Height = 240",
    "    end",
    "  end",
    "  object Timer1: TTimer",
    "    Interval = 250",
    "  end",
    "end",
});

// The comparison is on the whole text, so kForm has to follow the writer's own order and number
// format, for example ClientHeight before ClientWidth. A line added to kForm must stand where the
// writer would put it and hold a value that the writer does not leave out.
TEST(FormText, EveryClassReadsAndWritesBackUnchanged) {
  QStringList errors;
  const QString out = RoundTrip(kForm, &errors);
  // The unknown line is reported and kept.
  ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral("SomethingNew"))) << errors[0].toStdString();
  // Since kForm contains the unknown SomethingNew line, equality also proves that the line comes
  // back in its old place, after the size of LytTop and before its first child.
  EXPECT_EQ(out, kForm) << out.toStdString();
}

// Looks at the objects instead of the text. A round trip alone could not tell a value that was
// applied from one that was merely carried along and written out again.
TEST(FormText, ReadingBuildsTheTreeWithItsValues) {
  TForm form;
  TFormText ft;
  ft.Read(kForm, &form);
  // RectBack lies inside LytTop in the text, yet it is found through the form: components are
  // looked up by name on the form, however deep they are nested, while the nesting itself is kept
  // as the parent, checked next.
  auto* back = dynamic_cast<TRectangle*>(form.FindComponent(QStringLiteral("RectBack")));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Parent(), form.FindComponent(QStringLiteral("LytTop")));
  // The x prefix in the text marks a hexadecimal colour with alpha first, so xFF1F61B0 becomes
  // 0xFF1F61B0.
  EXPECT_EQ(back->Fill()->Color(), 0xFF1F61B0u);
  EXPECT_EQ(back->Cursor(), crHandPoint);
  EXPECT_FLOAT_EQ(back->Width(), 40);
  auto* combo = dynamic_cast<TComboBox*>(form.FindComponent(QStringLiteral("Combo1")));
  ASSERT_NE(combo, nullptr);
  // In the text ItemIndex = 1 stands before Items.Strings, when the list is still empty. An index
  // applied at once would have nothing to select, so the reader must hold it until the items are
  // there. It counts from zero, so 1 selects 'b'.
  EXPECT_EQ(combo->Selected(), QStringLiteral("b"));  // the index waited for its items
  auto* memo = dynamic_cast<TMemo*>(form.FindComponent(QStringLiteral("Memo1")));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // The layout ran once loading had finished.
  auto* body = dynamic_cast<TControl*>(form.FindComponent(QStringLiteral("LytBody")));
  // The client area is 707 by 760. LytTop takes 52 at the top, which leaves y = 52 and a height of
  // 760 - 52 = 708 for the layout aligned to Client.
  EXPECT_EQ(body->BoundsRect(), QRectF(0, 52, 707, 708));
  // On a form, Position in the text is an enumerated value, read back through FormPosition,
  // whereas on a control Position.X and Position.Y are coordinates.
  EXPECT_EQ(form.FormPosition(), poScreenCenter);
}

TEST(FormText, BadValuesAreReportedAndTheRestIsRead) {
  QStringList errors;
  // Three bad values of different kinds: an unknown enum name, an unknown colour name and a string
  // where a number belongs. XRadius = 3 follows them and is valid, so a reader that gave up at the
  // first error, or that reported good lines too, would miss the count of three.
  RoundTrip(Lines({"object Form1: TForm", "  object R: TRectangle", "    Align = Sideways", "    Fill.Color = claNoSuch",
                   "    Opacity = 'half'", "    XRadius = 3", "  end", "end"}),
            &errors);
  // This has to be an ASSERT, since the lines below index into the list and must not run on a
  // shorter one.
  ASSERT_EQ(errors.size(), 3) << errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Line 3: Error reading R.Align"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[1].contains(QStringLiteral("Fill.Color"))) << errors[1].toStdString();
  EXPECT_TRUE(errors[2].contains(QStringLiteral("Opacity"))) << errors[2].toStdString();
}

TEST(FormText, AZeroSizeIsWrittenSoReadingDoesNotFallBackToTheClassSize) {
  // A negative width is stored as 0, which gives the test a zero size that has to be written
  // explicitly. Were the line left out, reading would create the rectangle with the width of its
  // class.
  const QString text = Lines({"object Form1: TForm", "  object R: TRectangle", "    Size.Width = -5", "  end", "end"});
  const QString once = RoundTrip(text);
  EXPECT_TRUE(once.contains(QStringLiteral("Size.Width = 0"))) << once.toStdString();
  // The second pass is compared with the first output, not with the input, because the input says
  // -5 and could never come back unchanged.
  EXPECT_EQ(RoundTrip(once), once);
}

#include "platform/ui/uiclasses.h"

// Every registered class reads from a one-block form text, with the class's defaults, and
// writes back the same text.
TEST(FormText, EachRegisteredClassRoundTripsAlone) {
  // The names come from the registration itself, so a newly registered class is tested here
  // without any change to this loop. The call also comes before FindClass, so the lookup does not
  // depend on which tests ran earlier.
  for (const QString& name : RegisterUiClasses()) {
    // TForm already serves as the root of each text, and TControl is left out as well, so neither
    // is tried as a child block.
    if (name == QLatin1String("TForm") || name == QLatin1String("TControl")) continue;
    TForm form;
    form.SetName(QStringLiteral("F"));
    const TClassInfo* cls = FindClass(name);
    // An ASSERT ends the whole test, so the classes after this one are not tried. The EXPECT at
    // the end of the loop lets the others run, and its message names the class that failed.
    ASSERT_NE(cls, nullptr) << name.toStdString();
    // The instance is created through the class information, with the form as owner, the way a
    // class known just by name has to be built.
    TObject* obj = cls->CreateInstance(&form);
    auto* comp = dynamic_cast<TComponent*>(obj);
    ASSERT_NE(comp, nullptr) << name.toStdString();
    comp->SetName(QStringLiteral("X"));
    // Columns, tree items and menu items are left without the form as parent and are merely owned
    // by it; the same holds for components that are not a TFmxObject, such as those with no place
    // in the visual tree. The writer must therefore find owned components too, not just the form's
    // children.
    if (auto* f = dynamic_cast<TFmxObject*>(comp); f && !dynamic_cast<TColumn*>(f) && !dynamic_cast<TTreeViewItem*>(f) &&
                                                   !dynamic_cast<TMenuItem*>(f))
      f->SetParent(&form);
    TFormText ft;
    const QString once = ft.Write(&form);
    // The first text is written from an object built in code, the second from one built by
    // reading, so a difference shows that reading does not restore what was written. No error list
    // is passed, so a reading error shows here just through a changed text.
    EXPECT_EQ(RoundTrip(once), once) << name.toStdString();
  }
}
