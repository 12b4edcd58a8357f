// The script conversions, typed texts, set helpers and object references.
#include "engine/values/conversions.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/object_ref.h"
#include "engine/vm/opcodes.h"
#include "platform/rtl/fpenv.h"

#include <gtest/gtest.h>

namespace {

Variant Ref(Variant& target) { return VarMakeRef(target); }

// Fractions round half to even, so 2.5 gives 2 and 3.5 gives 4. Text goes through the number
// reader first: "1,5" is 1.5 and rounds to 2, "1,234,567" stops at the second comma and leaves
// 1.234, and " -3.5e1x" is -35 with the tail ignored. Currency(25000) carries four decimals, so it
// is 2.5 and gives 2. Values without a number, such as Null or "abc", give 0 instead of raising.
TEST(ScriptConversions, VarToInt32Table) {
  Variant seven(qint32(7));
  const struct {
    Variant In;
    qint32 Out;
  } rows[] = {
      {Variant(2.5), 2},          {Variant(3.5), 4},           {Variant(-2.5), -2},
      {Variant("1,5"), 2},        {Variant("2,5"), 2},         {Variant("1,234,567"), 1},
      {Variant("12abc"), 12},     {Variant("abc"), 0},         {Variant(""), 0},
      {Variant(" -3.5e1x"), -35}, {Variant(true), 1},          {Variant(false), 0},
      {Variant::Null(), 0},       {Variant(), 0},              {Ref(seven), 7},
      {Variant(Currency(25000)), 2}, {Variant(quint8(200)), 200}, {Variant(qint64(-9)), -9},
      {Variant(float(1.5f)), 2},  {Variant::FromDate(0.5), 0},
  };
  // The typed text of the input goes with a failure, since the numbers alone do not tell which row
  // broke.
  for (const auto& row : rows) EXPECT_EQ(VarToInt32(row.In), row.Out) << VarToTypedText(row.In).toStdString();
}

// 1e12 + 0.5 is an exact tie and goes to the even neighbour. True counts as 1 in the unsigned and
// float conversions, not as -1.
TEST(ScriptConversions, WiderTargetsAndFloats) {
  EXPECT_EQ(VarToInt64Value(Variant(1e12 + 0.5)), qint64(1000000000000));
  EXPECT_EQ(VarToInt64Value(Variant("123456789012")), qint64(123456789012));
  EXPECT_EQ(VarToUInt64Value(Variant(true)), 1u);
  EXPECT_DOUBLE_EQ(VarToFloatValue(Variant("2,25")), 2.25);
  EXPECT_DOUBLE_EQ(VarToFloatValue(Variant(true)), 1.0);
  EXPECT_DOUBLE_EQ(VarToFloatValue(Variant::Null()), 0.0);
  // The 32-bit value keeps the low bits of the rounded 64-bit one.
  EXPECT_EQ(VarToInt32(Variant(4294967297.0)), 1);
  EXPECT_THROW(ScriptRound(std::nan("")), EInvalidOp);
  // Wrapping applies after the value fits 64 bits: 4294967297 is 2^32 + 1 and keeps 1, while 1e300
  // has no 64-bit value and raises, as NaN does.
  EXPECT_THROW(VarToInt32(Variant(1e300)), EInvalidOp);
}

TEST(ScriptConversions, RoundingFollowsTheScriptsRoundingMode) {
  // The mode is state that outlasts the test, so the previous one is kept and put back below. A
  // failed EXPECT does not leave the function, so the restore is still reached.
  const TRoundingMode previous = SetRoundMode(TRoundingMode::rmUp);
  EXPECT_EQ(VarToInt32(Variant(2.1)), 3);
  SetRoundMode(TRoundingMode::rmTruncate);
  EXPECT_EQ(VarToInt32(Variant(-2.9)), -2);
  SetRoundMode(previous);
  // A tie going to 2 shows that half-to-even is in force again; rmUp would give 3.
  EXPECT_EQ(VarToInt32(Variant(2.5)), 2);
}

// The word "True" has no leading digits, reads as 0 and so is False; the text "2" is True because
// it is non-zero. 0.6 is True, which rules out truncating it to 0 first.
TEST(ScriptConversions, TextIsReadAsANumberForBooleans) {
  EXPECT_FALSE(VarToBooleanValue(Variant("0")));
  EXPECT_TRUE(VarToBooleanValue(Variant("2")));
  EXPECT_FALSE(VarToBooleanValue(Variant("True")));
  EXPECT_TRUE(VarToBooleanValue(Variant(0.6)));
}

TEST(ScriptConversions, Characters) {
  // The narrow character keeps the low byte, 300 - 256 = 44, while the wide one below holds 300
  // unchanged. Text gives the code of its first character, 65 for "AB", and empty text gives 0.
  EXPECT_EQ(VarToCharValue(Variant(qint32(300))), 44);
  EXPECT_EQ(VarToWideCharValue(Variant(qint32(300))).unicode(), 300);
  EXPECT_EQ(VarToCharValue(Variant("")), 0);
  EXPECT_EQ(VarToWideCharValue(Variant("")).unicode(), 0);
  EXPECT_EQ(VarToCharValue(Variant("AB")), 65);
  EXPECT_EQ(VarToWideCharValue(Variant("AB")).unicode(), 65);
  EXPECT_EQ(VarToCharValue(Variant(qint64(65))), 0);  // codes outside the table give 0
  EXPECT_EQ(VarToCharValue(Variant(true)), 1);
}

// The longest numeric prefix counts. An exponent without digits is dropped, so "1e" and "1e+" are
// both 1; a second separator ends the number, so "1.2.3" is 1.2; a comma works as the decimal
// point. A lone sign, or text with no number in front, is 0.
TEST(ScriptConversions, ScriptStrToFloatReadsUpToTheFirstBadCharacter) {
  const struct {
    const char* In;
    double Out;
  } rows[] = {{"  -1.5e2x", -150}, {"1e", 1},  {"1e+", 1}, {".5", 0.5},     {"+", 0},   {"", 0},
              {"1.2.3", 1.2},     {"7,5", 7.5}, {"1E3", 1000}, {"-", 0}, {"12.", 12}, {"abc1", 0}};
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(ScriptStrToFloat(QString::fromUtf8(row.In)), row.Out) << row.In;
}

class Colors : public TwsEnumTypeInfo {
public:
  QString TypeName() const override { return "TColor"; }
  int MinValue() const override { return 0; }
  int MaxValue() const override { return 2; }
  // An index outside 0..2 yields an empty name, because QStringList::value falls back to a default
  // string instead of asserting.
  QString NameOf(int i) const override { return QStringList{"clRed", "clGreen", "clBlue"}.value(i); }
};

class ColorSet : public TwsSetTypeInfo {
public:
  // The pointer leads to a member of this object, so it is good for as long as the ColorSet lives.
  const TwsEnumTypeInfo* ElementType() const override { return &FColors; }
  Colors FColors;
};

// Names match in any ASCII letter case, with or without the type name in front. An unknown, empty
// or 256-character name gives -1 and does not raise, so callers have to check for it. A number
// skips the name lookup and is rounded: 2.5 becomes 2.
TEST(ScriptConversions, Enumerations) {
  Colors colors;
  EXPECT_EQ(VarToEnumValue(Variant("CLGREEN"), &colors), 1);
  EXPECT_EQ(VarToEnumValue(Variant("tcolor.clBlue"), &colors), 2);
  EXPECT_EQ(VarToEnumValue(Variant("clPink"), &colors), -1);
  EXPECT_EQ(VarToEnumValue(Variant(""), &colors), -1);
  EXPECT_EQ(VarToEnumValue(Variant(QString(256, u'a')), &colors), -1);
  EXPECT_EQ(VarToEnumValue(Variant(2.5), &colors), 2);
  // Only ASCII letters fold.
  EXPECT_EQ(VarToEnumValue(Variant(QString::fromUtf8("clGreEn")), &colors), 1);
}

TEST(ScriptConversions, Sets) {
  ColorSet set;
  // Each element sets the bit of its ordinal: 0 and 3 give 1 + 8 = 9.
  EXPECT_EQ(VarArrayToSet(VarArrayOf({Variant(0), Variant(3)}), nullptr), 9);
  // Ordinals wrap at 32 bits: 33 lands on bit 1 and gives 2.
  EXPECT_EQ(VarArrayToSet(VarArrayOf({Variant(33)}), nullptr), 2);
  EXPECT_EQ(VarArrayToSet(VarArrayOf({Variant("clRed"), Variant("clBlue")}), &set), 5);
  // A plain integer is taken as a finished mask, whereas the single name in the next check is one
  // element: clBlue is ordinal 2, so bit 4.
  EXPECT_EQ(VarArrayToSet(Variant(qint32(6)), &set), 6);
  EXPECT_EQ(VarArrayToSet(Variant("clBlue"), &set), 4);
  // An unknown name raises here, unlike VarToEnumValue, which answers -1.
  EXPECT_THROW(VarArrayToSet(Variant("clPink"), &set), EConvertError);

  // The 0xAA fill shows which bytes a write touches: size 2 stores the low 16 bits of 0x12345, and
  // byte 2 must still hold 0xAA afterwards.
  quint8 bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  IntegerToSet(bytes, 0x12345, 2);
  EXPECT_EQ(SetToInteger(bytes, 2), 0x2345u);
  EXPECT_EQ(bytes[2], 0xAA);
  IntegerToSet(bytes, 0x1FF, 1);
  EXPECT_EQ(SetToInteger(bytes, 1), 0xFFu);
  IntegerToSet(bytes, 0xDEADBEEF, 3);  // any other size is 4 bytes
  EXPECT_EQ(SetToInteger(bytes, 4), 0xDEADBEEFu);
}

// The prefix depends on the variant's type code, so the same "abc" reads UnicodeString or String.
// A 64-bit integer and a reference to a variable print the bare value, and an array prints
// "(unknown)".
TEST(ScriptConversions, TypedText) {
  Variant three(qint32(3));
  const struct {
    Variant In;
    const char* Out;
  } rows[] = {
      {Variant(qint32(3)), "Integer:3"},
      {Variant::Null(), "Null"},
      {Variant(), "Empty"},
      {VarArrayOf({Variant(1)}), "(unknown)"},
      {Variant(qint64(5)), "5"},
      {Variant("abc"), "UnicodeString:abc"},
      {Variant::FromString("abc", varString), "String:abc"},
      {Variant(true), "Boolean:True"},
      {Variant(quint8(9)), "Byte:9"},
      {Ref(three), "3"},
  };
  for (const auto& row : rows) EXPECT_EQ(VarToTypedText(row.In), row.Out);
}

TEST(ScriptConversions, TextLengthAndBounds) {
  EXPECT_EQ(VarLength(Variant("abcd")), 4);
  EXPECT_EQ(VarLength(Variant::Null()), 0);
  // For an array the length is its element count, 5 - 2 + 1 = 4, whatever index it starts at.
  EXPECT_EQ(VarLength(VarArrayCreate({2, 5}, varVariant)), 4);
  EXPECT_EQ(VarLowBound(VarArrayCreate({2, 5}, varVariant)), 2);
  EXPECT_EQ(VarHighBound(VarArrayCreate({2, 5}, varVariant)), 5);
  EXPECT_EQ(VarToScriptStr(Variant::Null()), "");
  EXPECT_TRUE(VarIsString(Variant::FromString("x", varOleStr)));
  EXPECT_FALSE(VarIsString(Variant(1)));
}

// ---- object references ----

TEST(ObjectReferences, NullAndNumbersThatReadAsZero) {
  // A null object is stored as the 64-bit integer 0, not as Null, so its variant type matches that
  // of other references.
  EXPECT_EQ(ObjectToVar(nullptr).VType(), varInt64);
  EXPECT_EQ(ObjectToVar(nullptr).VInt64(), 0);
  // Whatever reads as the number 0 converts to a null object without an error.
  for (const Variant& v : {Variant::Null(), Variant(), Variant("abc"), Variant(false)})
    EXPECT_EQ(VarToObject(v), nullptr);
}

TEST(ObjectReferences, OnlyLiveObjectsOfACompatibleClassConvert) {
  const TwsHostClass base("TBase");
  const TwsHostClass derived("TDerived", &base);
  const TwsHostClass other("TOther");
  int object = 0;
  // No Register call comes first: passing the class to ObjectToVar is enough for the conversions
  // below to accept the address.
  const Variant ref = ObjectToVar(&object, &derived);
  EXPECT_EQ(VarToObject(ref), &object);
  EXPECT_EQ(VarToObject(ref, &base), &object);
  EXPECT_EQ(VarToObject(Variant(VarToStr(ref))), &object);  // numeric text converts too
  EXPECT_THROW(VarToObject(ref, &other), EwsRuntimeError);
  // The int itself is still there and ref still holds its address; being unregistered is what
  // makes the reference invalid.
  TwsLiveObjects::Unregister(&object);
  try {
    VarToObject(ref);
    FAIL();
  } catch (const EwsRuntimeError& e) {
    // The address after the dollar sign differs between runs, so the prefix alone is compared.
    EXPECT_TRUE(e.Message().startsWith("Invalid object reference: $")) << e.Message().toStdString();
  }
  // Starting from a non-null pointer proves that a failed try clears the output.
  void* out = &object;
  EXPECT_FALSE(TryVarToObject(ref, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_THROW(VarToObject(Variant(qint64(0x7fff1234))), EwsRuntimeError);
  EXPECT_THROW(VarToObject(Variant(true)), EwsRuntimeError);  // True reads as 1
  // Untyped addresses are not checked.
  EXPECT_EQ(VarToPointer(PointerToVar(&object)), &object);
}

// ---- exceptions, messages, start-up state, opcodes ----

TEST(EngineErrors, HelpersPrefixTheirMessages) {
  const struct {
    std::function<void()> Raise;
    const char* ClassName;
    const char* Message;
  } rows[] = {
      {[] { RaiseFatalError("m"); }, "EwsScripterFatal", "m"},
      {[] { RaiseScriptInfoError("m"); }, "EwsScriptInfoError", "ScriptInfo ERROR\r\nm"},
      {[] { RaiseRuntimeError("m"); }, "EwsRuntimeError", "m"},
      {[] { RaiseDefinitionError("m"); }, "EwsDefinitionError", "Definition ERROR\r\nm"},
      {[] { RaiseInternalError("m"); }, "EwsInternalError", "INTERNAL ERROR\r\nm"},
      {[] { RaiseNoMachineClassError(); }, "EwsInternalError",
       "INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to the uses "
       "clause of your application"},
      {[] { RaiseNoScriptFormClassError(); }, "EwsInternalError",
       "INTERNAL ERROR\r\nDefaultScriptFormClass class not specified. Please add unit \"ScripterInit\" to the "
       "uses clause of your application"},
  };
  for (const auto& row : rows) {
    try {
      row.Raise();
      // FAIL returns from the test, so a helper that comes back without throwing ends the loop at
      // once.
      FAIL() << row.ClassName;
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), row.ClassName);
      EXPECT_EQ(e.Message(), row.Message);
    }
  }
  // The script may be null here. The position goes into the full message, while OriginalMessage
  // keeps the bare text.
  const EwsScripterRuntime e(nullptr, 3, 7, "boom");
  EXPECT_EQ(e.Message(), "RUNTIME ERROR\r\nboom\r\nPosition: 3, 7");
  EXPECT_EQ(e.OriginalMessage(), "boom");
  EXPECT_TRUE(e.InheritsFrom("ewsscripterruntime"));
  // Row and column share one integer, the row in the low 20 bits and the column above it, both
  // stored one higher than they are reported: 3 gives row 2 and 7 gives column 6.
  EXPECT_EQ(DebugInfoRow((7 << 20) + 3), 2);
  EXPECT_EQ(DebugInfoCol((7 << 20) + 3), 6);
}

TEST(EngineErrors, MessageFormat) {
  // Four arguments serve five value placeholders, so the last %s stays in the text as written. -1
  // prints as eight hex digits because it is a 32-bit argument; the 64-bit one below keeps its
  // ninth digit.
  EXPECT_EQ(FormatMessage("%s|%d|$%X|%x|%%|%s", {"a", -2, -1, 255}), "a|-2|$FFFFFFFF|ff|%|%s");
  EXPECT_EQ(FormatMessage("$%X", {qint64(0x123456789)}), "$123456789");
}

TEST(EngineState, ConstantsLibrariesAndUntypedClass) {
  EXPECT_TRUE(VarSameValue(wsConstant(kConstTrue), Variant(true)));
  EXPECT_TRUE(VarSameValue(wsConstant(kConstFalse), Variant(false)));
  EXPECT_EQ(wsConstant(kConstNull).VType(), varNull);
  EXPECT_EQ(wsConstant(kConstEmpty).VType(), varEmpty);
  EXPECT_EQ(wsConstant(kConstZero).VType(), varByte);
  // A number outside the known constants gives Null instead of an error.
  EXPECT_EQ(wsConstant(99).VType(), varNull);
  EXPECT_EQ(wsNullValue().VType(), varNull);
  // ASSERT, because the indexing below needs both entries.
  ASSERT_GE(wsLibraryClasses().size(), 2);
  EXPECT_EQ(wsLibraryClasses()[0].ClassName, "TwsSystemLibrary");
  EXPECT_FALSE(wsLibraryClasses()[0].ExplicitLoad);
  EXPECT_EQ(wsLibraryClasses()[1].ClassName, "TwsDLL");
  EXPECT_TRUE(wsLibraryClasses()[1].ExplicitLoad);
  // Registering a known name in another letter case returns the index of the existing entry.
  EXPECT_EQ(RegisterLibraryClass("twsdll", nullptr, true), 1);
  EXPECT_NE(wsUntypedClass(), nullptr);
}

TEST(Opcodes, NumbersAndNames) {
  // These numbers pin the instruction order at both ends and in the middle, so inserting or moving
  // an opcode shows up here. The last one is 82, hence a count of 83.
  EXPECT_EQ(kInstructionCount, 83);
  EXPECT_EQ(int(inPrepare), 0);
  EXPECT_EQ(int(inCallProc), 67);
  EXPECT_EQ(int(inCopyGlobalVar), 82);
  EXPECT_EQ(InstructionName(inOperDiv), "inOperDiv");
  EXPECT_EQ(InstructionShortName(inOperDiv), "OperDiv");
  // The lookup ignores letter case and accepts the short name without "in"; an unknown name gives
  // -1.
  EXPECT_EQ(InstructionByName("jumpiffalse"), int(inJumpIfFalse));
  EXPECT_EQ(InstructionByName("inNothing"), -1);
}

}  // namespace

#include "engine/values/const_args.h"

namespace {

// Kinds set through Of are built in lambdas called on the spot, which fill the matching field. An
// ANSI string keeps its own type, varString, while characters and the other text kinds become
// varUString. Currency 12345 prints as 1.2345, and a null object becomes 64-bit 0 as with
// ObjectToVar.
TEST(ConstArgs, VarRecToVarByKind) {
  Variant v(2.5);
  const struct {
    TVarRec In;
    quint16 Type;
    const char* Text;
  } rows[] = {
      {TVarRec(7), varInteger, "7"},
      {TVarRec(true), varBoolean, "True"},
      {[] { TVarRec r = TVarRec::Of(vtChar); r.VChar = u'a'; return r; }(), varUString, "a"},
      {TVarRec(1.5), varDouble, "1.5"},
      {[] { TVarRec r = TVarRec::Of(vtString); r.VString = "s"; return r; }(), varUString, "s"},
      {TVarRec(QChar(u'w')), varUString, "w"},
      {[] { TVarRec r = TVarRec::Of(vtAnsiString); r.VString = "an"; return r; }(), varString, "an"},
      {TVarRec::Currency(12345), varCurrency, "1.2345"},
      {TVarRec(&v), varDouble, "2.5"},
      {TVarRec(qint64(1) << 40), varInt64, "1099511627776"},
      {TVarRec(QStringLiteral("u")), varUString, "u"},
      {TVarRec::Object(nullptr), varInt64, "0"},
  };
  for (const auto& row : rows) {
    const Variant out = VarRecToVar(row.In);
    EXPECT_EQ(out.VType(), row.Type) << int(row.In.VType);
    EXPECT_EQ(VarToStr(out), row.Text) << int(row.In.VType);
  }
  // These kinds raise the fatal error, with the number of the kind in the message.
  for (quint8 kind : {vtPointer, vtPChar, vtClass, vtPWideChar, vtInterface, vtWideString}) {
    try {
      VarRecToVar(TVarRec::Of(kind));
      FAIL() << int(kind);
    } catch (const EwsScripterFatal& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unsupported parameter type in array of const: %1").arg(kind));
    }
  }
}

}  // namespace
