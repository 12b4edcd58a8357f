// The RTTI bridge: argument readers, value conversion, the three reflection fallbacks and
// the member callbacks of standard classes.
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/builder.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/ui/control.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/uitypes.h"
#include "scriptapi/bridge/value_conversion.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/tests/script_api_test_support.h"

namespace {

// Tests access to objects through their type information from two sides. The Conversion cases call
// the converter and the property descriptor directly on a local object, while the script tests add
// host objects to a scripter, run a short body and then read the C++ fields to see what arrived.
// TBridgeFixture supplies one published property for each kind of target type the cases need:
// colour, enumeration, Boolean, float, 64-bit integer, string and integer. A script run yields a
// TScriptRun, whose Error is compared with empty text or searched for a message, and whose Log
// holds what the script printed.
class TBridgeFixture : public TComponent {
  QV_OBJECT(TBridgeFixture)
  explicit TBridgeFixture(TComponent* owner = nullptr) : TComponent(owner) {}
  // Registered below under the explicit type name TAlphaColor; the colour cases depend on text
  // such as '#FF0000' being read as a colour and not as a plain number.
  TAlphaColor FColor = 0;
  TAlignLayout FAlign = TAlignLayout::None;
  bool FFlag = false;
  double FRatio = 0;
  qint64 FBig = 0;
  QString FText;
  int FCount = 0;
  // Has no property registration, so a count of 1 after a script run shows that the call by name
  // reached Bump exactly once.
  int FBumps = 0;
  void Bump() { ++FBumps; }
};

} // namespace

// Each field pointer is given twice, for reading and for writing, so no accessor code stands
// between the converted value and the field the tests inspect.
QV_CLASS(TBridgeFixture, TComponent)
  .Factory(ComponentFactory<TBridgeFixture>())
  .Property("Color", &TBridgeFixture::FColor, &TBridgeFixture::FColor).Published().As("TAlphaColor")
  .Property("Align", &TBridgeFixture::FAlign, &TBridgeFixture::FAlign).Published()
  .Property("Flag", &TBridgeFixture::FFlag, &TBridgeFixture::FFlag).Published()
  .Property("Ratio", &TBridgeFixture::FRatio, &TBridgeFixture::FRatio).Published()
  .Property("Big", &TBridgeFixture::FBig, &TBridgeFixture::FBig).Published()
  .Property("Text", &TBridgeFixture::FText, &TBridgeFixture::FText).Published()
  .Property("Count", &TBridgeFixture::FCount, &TBridgeFixture::FCount).Published()
  .Method("Bump", &TBridgeFixture::Bump)
QV_END_CLASS

namespace {

// The descriptor is dereferenced at once, so the name has to be one that is registered in the
// class block above.
const TTypeInfo* TypeOf(const char* property) {
  return TBridgeFixture::StaticClass()->FindProperty(QLatin1String(property))->Type;
}

// Name becomes part of the googletest name, so it must be unique within the list and consist of
// letters, digits and underscores.
struct ConversionCase {
  const char* Name;
  const char* Property;
  Variant Input;
  Variant Expected;  // the property's value afterwards, as its Variant
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsToThePropertyType) {
  const ConversionCase& c = GetParam();
  TBridgeFixture fx;
  const TPropertyInfo* p = TBridgeFixture::StaticClass()->FindProperty(QLatin1String(c.Property));
  p->SetValue(&fx, QvVariantToTypedValue(p->Type, c.Input));
  const Variant got = p->GetVariant(&fx);
  // Both sides are compared as text, so the integer width of a Variant does not matter: a qint32
  // 21 and a qint64 21 both read "21".
  EXPECT_EQ(VarToStr(got), VarToStr(c.Expected)) << c.Name;
}

// The number -65536 has the 32-bit pattern 0xFFFF0000 and must come back unsigned, as 4294901760.
// '#FF0000' reaches the same colour because six digits get full alpha, whereas '$80102030' brings
// its own alpha 0x80. The int64 case uses 9000000000 because that does not fit into 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(
        ConversionCase{"colour_hash", "Color", Variant(QStringLiteral("#FF0000")), Variant(qint64(0xFFFF0000u))},
        ConversionCase{"colour_dollar", "Color", Variant(QStringLiteral("$80102030")), Variant(qint64(0x80102030u))},
        ConversionCase{"colour_decimal_text", "Color", Variant(QStringLiteral("255")), Variant(qint64(255))},
        ConversionCase{"colour_number", "Color", Variant(qint32(-65536)), Variant(qint64(0xFFFF0000u))},
        ConversionCase{"enum_by_name", "Align", Variant(QStringLiteral("Client")), Variant(qint32(21))},
        ConversionCase{"enum_by_ordinal", "Align", Variant(qint32(21)), Variant(qint32(21))},
        ConversionCase{"enum_ordinal_text", "Align", Variant(QStringLiteral("5")), Variant(qint32(5))},
        ConversionCase{"boolean_true", "Flag", Variant(true), Variant(true)},
        ConversionCase{"boolean_from_number", "Flag", Variant(qint32(1)), Variant(true)},
        ConversionCase{"float_from_text", "Ratio", Variant(QStringLiteral("2.5")), Variant(2.5)},
        ConversionCase{"int64_big", "Big", Variant(QStringLiteral("9000000000")), Variant(qint64(9000000000LL))},
        ConversionCase{"string_from_number", "Text", Variant(qint32(42)), Variant(QStringLiteral("42"))},
        ConversionCase{"integer_from_float", "Count", Variant(3.0), Variant(qint32(3))}),
    [](const auto& info) { return std::string(info.param.Name); });

// The conversion itself has to throw, before any property is written, which is why no fixture
// object is needed. 'Nowhere' is neither an element name nor a number, and 'GG' is no pair of hex
// digits.
TEST(Conversion, TextThatIsNoNumberNorElementRaisesTheVariantError) {
  EXPECT_THROW(QvVariantToTypedValue(TypeOf("Count"), Variant(QStringLiteral("abc"))), Exception);
  EXPECT_THROW(QvVariantToTypedValue(TypeOf("Align"), Variant(QStringLiteral("Nowhere"))), Exception);
  EXPECT_THROW(QvVariantToTypedValue(TypeOf("Color"), Variant(QStringLiteral("#GG0000"))), Exception);
}

// A scripter with the fixture as global object "Fx" and a brush as "Br".
class ReflectionScript : public ::testing::Test {
protected:
  // The body is placed between begin and end, so it can hold statements but no var section. The
  // scripter lasts for one call, while the host objects belong to the test and can still be
  // inspected afterwards.
  TScriptRun Run(const QString& body) {
    TRegisteredScripter s;
    s.Scripter().DefineClassByRTTI(TBridgeFixture::StaticClass());
    s.Scripter().AddObject(QStringLiteral("Fx"), &FFixture, wsHostClassOf(TBridgeFixture::StaticClass()));
    s.Scripter().AddObject(QStringLiteral("Br"), &FBrush, wsHostClassOf(TBrush::StaticClass()));
    return s.Run(QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
  }
  // googletest builds a new fixture object for each test, so both host objects start from their
  // defaults and FBumps from 0.
  TBridgeFixture FFixture;
  TBrush FBrush;
};

// 'align' and 'bump' differ in case from the registered names, so the lookup has to ignore case.
// The two calls on nil must do nothing and raise nothing: Error stays empty and FBumps stays at 1.
TEST_F(ReflectionScript, SetAndGetThroughTypeInformation) {
  TScriptRun run = Run(QStringLiteral(
      "qvRTSetProperty(Fx, 'Color', '#FF0000');\n"
      "qvRTSetProperty(Fx, 'align', 'Client');\n"
      "qvRTSetProperty(Fx, 'Flag', True);\n"
      "qvRTSetProperty(Br, 'Color', '#00FF00');\n"
      "QuorvelLog(VarToStr(qvRTGetProperty(Fx, 'Align')));\n"
      "QuorvelLog(VarToStr(qvRTGetProperty(Fx, 'Flag')));\n"
      "qvRTMethod(Fx, 'bump');\n"
      "qvRTMethod(nil, 'Bump');\n"
      "qvRTSetProperty(nil, 'Text', 'x');"));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(FFixture.FColor, 0xFFFF0000u);
  EXPECT_EQ(FFixture.FAlign, TAlignLayout::Client);
  EXPECT_TRUE(FFixture.FFlag);
  EXPECT_EQ(FBrush.Color(), 0xFF00FF00u);
  EXPECT_EQ(FFixture.FBumps, 1);
  // Align was set by name but is read as its ordinal, 21 for Client; the Boolean keeps its own
  // type and prints as True.
  EXPECT_EQ(run.Log, QStringList({"21", "True"}));
}

struct ReflectionError {
  const char* Name;
  const char* Call;
  const char* Message;
};

// Takes its parameter through WithParamInterface because ReflectionScript already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ReflectionErrors : public ReflectionScript, public ::testing::WithParamInterface<ReflectionError> {};

TEST_P(ReflectionErrors, NameTheMissingMember) {
  TScriptRun run = Run(QString::fromUtf8(GetParam().Call));
  // Searches for the message as a fragment, so text that the engine puts around it does not
  // matter; the whole error is printed on failure.
  EXPECT_NE(run.Error.indexOf(QString::fromUtf8(GetParam().Message)), -1) << run.Error.toStdString();
}

// 'Fill.Color' is reported whole because a dotted path is looked up as one name and not walked.
// The bad_number case finds its property and fails one stage later, in the conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReflectionErrors,
    ::testing::Values(ReflectionError{"dotted_set", "qvRTSetProperty(Fx, 'Fill.Color', 1);",
                                      "RTTI property not found: Fill.Color"},
                      ReflectionError{"get_missing", "qvRTGetProperty(Fx, 'Nope');", "RTTI property not found: Nope"},
                      ReflectionError{"method_missing", "qvRTMethod(Fx, 'Nope');", "RTTI method not found: Nope"},
                      ReflectionError{"bad_number", "qvRTSetProperty(Fx, 'Count', 'abc');", "Could not convert variant"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReflectionScript, VisibleAnswersOnEveryComponent) {
  TControl control;
  // Declared outside the block so that the result is still there once the scripter, which was
  // given the addresses of both objects, has been destroyed.
  TScriptRun run;
  {
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("C"), &control, wsHostClassOf(TControl::StaticClass()));
    s.Scripter().AddObject(QStringLiteral("Fx"), &FFixture, wsHostClassOf(TBridgeFixture::StaticClass()));
    run = s.Run(QStringLiteral(
        "begin\n"
        "  C.Visible := False;\n"
        "  QuorvelLog(VarToStr(C.Visible));\n"
        "  QuorvelLog(VarToStr(TComponent(Fx).Visible));\n"
        "end."));
  }
  EXPECT_EQ(run.Error, "");
  EXPECT_FALSE(control.Visible());
  // TBridgeFixture registers no Visible property, yet the read through TComponent gives True and
  // no error; the control's False is its real state, as the check before this one confirms.
  EXPECT_EQ(run.Log, QStringList({"False", "True"}));
}

// With nullptr as the argument source the readers return null and an empty string, whatever the
// index. The last call has no check after it: it passes by returning, since a null component is to
// be ignored.
TEST(Readers, OmittedAndNonObjectArgumentsReadAsEmpty) {
  EXPECT_EQ(TQuorvelRttiBridge::InputObject(nullptr, 0), nullptr);
  EXPECT_EQ(TQuorvelRttiBridge::InputString(nullptr, 3), QString());
  TBridgeFixture fx;
  TQuorvelRttiBridge::SetComponentName(&fx, QString());
  EXPECT_EQ(fx.Name(), QString());
  TQuorvelRttiBridge::SetComponentName(&fx, QStringLiteral("Named"));
  EXPECT_EQ(fx.Name(), QStringLiteral("Named"));
  TQuorvelRttiBridge::SetComponentName(nullptr, QStringLiteral("X"));
}

} // namespace

#include "platform/ui/graphics/font.h"

namespace {

// Style 5 is bits 0 and 2 (1 + 4) and reads back unchanged. Assigning the text form replaces the
// set and does not add to it: '[fsItalic]' gives 2, bit 1 alone, where adding would have given 7.
TEST(FontStyle, TravelsAsABitMask) {
  TFont font;
  TScriptRun run;
  {
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("F"), &font, wsHostClassOf(TFont::StaticClass()));
    run = s.Run(QStringLiteral(
        "begin\n"
        "  F.Style := 5;\n"
        "  QuorvelLog(IntToStr(F.Style));\n"
        "  F.Style := '[fsItalic]';\n"
        "  QuorvelLog(IntToStr(F.Style));\n"
        "end."));
  }
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, QStringList({"5", "2"}));
  EXPECT_TRUE(font.Style().Contains(fsItalic));
}

} // namespace

#include "platform/ui/form.h"
#include "scriptapi/forms/form_navigation.h"

namespace {

TEST(RTMethod, ShowOnAFormPushesItAndNamesOnOtherObjectsAreMethods) {
  // The navigation stack is static state. A form left there by an earlier test would break the
  // exact comparison with a one-element list below.
  TQvFormNavigation::ClearForTesting();
  int shown = 0;
  const int installer = 0;
  // The address of installer identifies who installed the hook, and Clear is given the same
  // address. The lambda refers to the local shown, so the hook has to be cleared before this
  // function returns.
  GScriptFormShownHook.Install(&installer, [&shown] { ++shown; });
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName(QStringLiteral("FormA"));
  TBridgeFixture fx;
  TScriptRun run;
  {
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("F"), form.get(), wsHostClassOf(TForm::StaticClass()));
    s.Scripter().AddObject(QStringLiteral("Fx"), &fx, wsHostClassOf(TBridgeFixture::StaticClass()));
    run = s.Run(QStringLiteral("begin qvRTMethod(F, 'sHoW'); qvRTMethod(Fx, 'BUMP'); end."));
  }
  GScriptFormShownHook.Clear(&installer);
  EXPECT_EQ(run.Error, "");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(TQvFormNavigation::Stack(), QList<TForm*>({form.get()}));
  EXPECT_EQ(fx.FBumps, 1);
  // The form is hidden and the static stack emptied while the form still exists; it is destroyed
  // at the end of this function, and the stack must not keep a pointer to it.
  form->Hide();
  TQvFormNavigation::ClearForTesting();
}

} // namespace
