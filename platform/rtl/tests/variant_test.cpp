// Storage, conversions, references and interface slots of the Variant.
#include "platform/rtl/tests/variant_test_util.h"

#include <limits>

namespace {

TEST(Variant, ConstructorsPickTheCodeOfTheirType) {
  // The size is part of the contract: a new member that makes the Variant grow stops the build
  // here.
  static_assert(sizeof(Variant) == 16);
  // The C++ type of the argument alone picks the code: 1 and 1L hold the same number but give
  // varInteger and varInt64. The factories cover codes that share a C++ type with another, such as
  // varDate with varDouble.
  const struct {
    Variant V;
    quint16 Code;
  } cases[] = {
      {Variant(), varEmpty},
      {Variant::Null(), varNull},
      {Variant(true), varBoolean},
      {Variant(qint8(1)), varShortInt},
      {Variant(quint8(1)), varByte},
      {Variant(qint16(1)), varSmallint},
      {Variant(quint16(1)), varWord},
      {Variant(1), varInteger},
      {Variant(1u), varLongWord},
      {Variant(1L), varInt64},
      {Variant(qint64(1)), varInt64},
      {Variant(quint64(1)), varUInt64},
      {Variant(1.0f), varSingle},
      {Variant(1.0), varDouble},
      {Variant(Currency(1)), varCurrency},
      {Variant::FromDate(1.0), varDate},
      {Variant::FromError(5), varError},
      {Variant("x"), varUString},
      {Variant(QStringLiteral("x")), varUString},
      {Variant::FromString(QStringLiteral("x"), varOleStr), varOleStr},
      {Variant::FromString(QStringLiteral("x"), varString), varString},
      {Variant::FromDispatch(nullptr), varDispatch},
      {Variant::FromUnknown(nullptr), varUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(c.V.VType(), c.Code) << VarTypeAsText(c.Code).toStdString();
  // Reading the Boolean slot as a 16-bit integer shows the stored form, all bits set for True.
  EXPECT_EQ(Variant(true).VSmallint(), -1);  // stored as the OLE Boolean
  // FromString takes the code from its caller, so one that is not a text code has to be refused.
  EXPECT_EQ(RaisedClass([] { Variant::FromString(QString(), varInteger); }), "EVariantBadVarTypeError");
}

TEST(Variant, CopiesShareTextAndMovesLeaveEmpty) {
  Variant a(QStringLiteral("hello"));
  Variant b = a;
  EXPECT_EQ(b.VString(), QStringLiteral("hello"));
  // Overwriting a drops only its own hold on the text.
  a = Variant(3);  // the copy keeps its text
  EXPECT_EQ(b.VString(), QStringLiteral("hello"));
  Variant c = std::move(b);
  // A Variant that was moved from has a defined state, Empty, and can be read or assigned again.
  EXPECT_EQ(b.VType(), varEmpty);
  EXPECT_EQ(c.VString(), QStringLiteral("hello"));
  // An assignment that let go of the old value before taking the new one would lose the text here.
  c = c;  // self-assignment
  EXPECT_EQ(c.VString(), QStringLiteral("hello"));
  c.Clear();
  EXPECT_TRUE(VarIsEmpty(c));
}

TEST(Variant, TypeNamesAndTests) {
  EXPECT_EQ(VarTypeAsText(varInteger), QStringLiteral("Integer"));
  EXPECT_EQ(VarTypeAsText(varUString), QStringLiteral("UnicodeString"));
  EXPECT_EQ(VarTypeAsText(varString), QStringLiteral("String"));
  // The array and by-reference bits become a prefix before the name of the element type.
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), QStringLiteral("Array Variant"));
  EXPECT_EQ(VarTypeAsText(varByRef | varInteger), QStringLiteral("ByRef Integer"));
  // A code without a name is shown as a dollar sign and four hex digits.
  EXPECT_EQ(VarTypeAsText(0x0030), QStringLiteral("$0030"));

  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_TRUE(VarIsStr(Variant::FromString(QString(), varOleStr)));
  // Booleans count as ordinal along with the integers, but floating values do not.
  EXPECT_TRUE(VarIsOrdinal(Variant(true)));
  EXPECT_TRUE(VarIsOrdinal(Variant(quint64(1))));
  EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
  // Currency counts as floating although it is stored in whole units; a date does not, although it
  // is stored as a Double.
  EXPECT_TRUE(VarIsFloat(Variant(Currency(1))));
  EXPECT_FALSE(VarIsFloat(Variant::FromDate(1)));
  EXPECT_TRUE(VarIsNumeric(Variant(qint8(1))));
  // The code decides, not the content, so a text made of digits is not numeric.
  EXPECT_FALSE(VarIsNumeric(Variant("1")));
  EXPECT_TRUE(VarIsArray(VarArrayOf({1, 2})));
}

// One conversion with its outcome: Expected is compared only when Raises is nullptr.
struct Conv {
  int Line;
  Variant From;
  // A raw code, so rows can also ask for array bits, by-reference bits and codes that no type has.
  quint16 To;
  Variant Expected;
  const char* Raises;
};

// Like the operator table, this relies on implicit construction, so the C++ type of the first and
// third arguments sets the source code and the expected code.
#define CONV(...) Conv{__LINE__, __VA_ARGS__}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Currency follows the same rule
// on its value, so 25000 units, 2.5, give 2, but -25001 units, -2.5001, are past the half and give
// -3. Text passes through the same rounding: "1.5" gives 2.
TEST(Variant, StandardConversion) {
  // Null converts only to varNull; each other target tried in the table raises a cast error,
  // unlike Empty, which turns into 0, False, an empty text or a nil interface.
  const Variant N = Variant::Null();
  // The largest UInt64 must be read from text digit by digit, since a Double would round it up to
  // 2^64. A Single is printed from its widened value, so 0.1f shows 0.100000001490116. Dates count
  // days, with .5 for noon. A value out of the target's range raises an overflow error, text that
  // is no number a cast error, and a target code that is unknown or by reference a bad type error.
  const Conv rows[] = {
      // banker's rounding to integers
      CONV(2.5, varInteger, 2, nullptr),
      CONV(3.5, varInteger, 4, nullptr),
      CONV(-2.5, varInteger, -2, nullptr),
      CONV(-3.5, varInteger, -4, nullptr),
      CONV(2.6f, varByte, quint8(3), nullptr),
      CONV(Currency(25000), varInteger, 2, nullptr),
      CONV(Currency(35000), varInteger, 4, nullptr),
      CONV(Currency(-25001), varInteger, -3, nullptr),
      CONV(Variant::FromDate(1.75), varInteger, 2, nullptr),
      // range checks
      CONV(300, varByte, Variant(), "EVariantOverflowError"),
      CONV(-1, varWord, Variant(), "EVariantOverflowError"),
      CONV(1e10, varInteger, Variant(), "EVariantOverflowError"),
      CONV(std::nan(""), varInt64, Variant(), "EVariantOverflowError"),
      CONV(1e300, varSingle, Variant(), "EVariantOverflowError"),
      CONV(1e300, varCurrency, Variant(), "EVariantOverflowError"),
      CONV(quint64(1) << 63, varInt64, Variant(), "EVariantOverflowError"),
      CONV(-1, varUInt64, Variant(), "EVariantOverflowError"),
      CONV(1.8e19, varUInt64, quint64(18000000000000000000ull), nullptr),
      CONV(32767, varSmallint, qint16(32767), nullptr),
      CONV(-128, varShortInt, qint8(-128), nullptr),
      // Booleans: True is -1
      CONV(true, varInteger, -1, nullptr),
      CONV(true, varDouble, -1.0, nullptr),
      CONV(true, varCurrency, Currency(-10000), nullptr),
      CONV(2, varBoolean, true, nullptr),
      CONV(0.0, varBoolean, false, nullptr),
      // Empty
      CONV(Variant(), varInteger, 0, nullptr),
      CONV(Variant(), varDouble, 0.0, nullptr),
      CONV(Variant(), varUString, Variant(""), nullptr),
      CONV(Variant(), varBoolean, false, nullptr),
      CONV(Variant(), varDispatch, Variant::FromDispatch(nullptr), nullptr),
      // Null converts to nothing but Null
      CONV(N, varInteger, Variant(), "EVariantTypeCastError"),
      CONV(N, varDouble, Variant(), "EVariantTypeCastError"),
      CONV(N, varUString, Variant(), "EVariantTypeCastError"),
      CONV(N, varBoolean, Variant(), "EVariantTypeCastError"),
      CONV(N, varCurrency, Variant(), "EVariantTypeCastError"),
      CONV(N, varNull, N, nullptr),
      // text to numbers
      CONV(" 42 ", varInteger, 42, nullptr),
      CONV("$FF", varInteger, 255, nullptr),
      CONV("1.5", varInteger, 2, nullptr),
      CONV("18446744073709551615", varUInt64, std::numeric_limits<quint64>::max(), nullptr),
      CONV("99999999999999999999", varUInt64, Variant(), "EVariantOverflowError"),
      CONV("2.25", varDouble, 2.25, nullptr),
      CONV("12.3456", varCurrency, Currency(123456), nullptr),
      CONV("abc", varInteger, Variant(), "EVariantTypeCastError"),
      CONV("", varDouble, Variant(), "EVariantTypeCastError"),
      CONV("true", varBoolean, true, nullptr),
      CONV("FALSE", varBoolean, false, nullptr),
      CONV("0", varBoolean, false, nullptr),
      CONV("yes", varBoolean, Variant(), "EVariantTypeCastError"),
      // numbers to text
      CONV(-17, varUString, Variant("-17"), nullptr),
      CONV(quint64(18446744073709551615ull), varOleStr,
           Variant::FromString(QStringLiteral("18446744073709551615"), varOleStr), nullptr),
      CONV(true, varUString, Variant("True"), nullptr),
      CONV(0.5, varString, Variant::FromString(QStringLiteral("0.5"), varString), nullptr),
      CONV(0.1f, varUString, Variant("0.100000001490116"), nullptr),  // the Single's own digits
      CONV(Currency(-12345678), varUString, Variant("-1234.5678"), nullptr),
      CONV(Variant::FromDate(45000.5), varUString, Variant("15.03.2023 12:00:00"), nullptr),
      CONV("15.03.2023 12:00", varDate, Variant::FromDate(45000.5), nullptr),
      CONV("45000.25", varDate, Variant::FromDate(45000.25), nullptr),  // a number of days
      // other codes
      CONV(0.1, varCurrency, Currency(1000), nullptr),
      CONV(5, varDate, Variant::FromDate(5.0), nullptr),
      CONV(7, varError, Variant::FromError(7), nullptr),
      CONV(3, varVariant, 3, nullptr),
      CONV(3, varEmpty, Variant(), nullptr),
      CONV(Variant::FromDispatch(nullptr), varInteger, Variant(), "EVariantTypeCastError"),
      CONV(VarArrayOf({1}), varInteger, Variant(), "EVariantTypeCastError"),
      CONV(1, varArray | varInteger, Variant(), "EVariantTypeCastError"),
      CONV(1, varByRef | varInteger, Variant(), "EVariantBadVarTypeError"),
      CONV(1, 14, Variant(), "EVariantBadVarTypeError"),
      CONV(1, 0x0777, Variant(), "EVariantBadVarTypeError"),
  };
  for (const Conv& r : rows) {
    // The loop's own line would be the same for each failure, so the trace adds the line of the
    // row.
    SCOPED_TRACE(testing::Message() << "row at line " << r.Line);
    if (r.Raises) {
      // Only the class is compared; the message texts are pinned in ConversionHelpersAndMessages.
      EXPECT_EQ(RaisedClass([&] { VarAsType(r.From, r.To); }), r.Raises);
    } else {
      // Catches an exception that was not expected, so that its class and message are reported and
      // the remaining rows still run.
      try {
        EXPECT_TRUE(SameVariant(VarAsType(r.From, r.To), r.Expected));
      } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.ClassName().toStdString() << ": " << e.Message().toStdString();
      }
    }
  }
}

TEST(Variant, ConversionHelpersAndMessages) {
  EXPECT_EQ(VarToStr(Variant::Null()), QString());  // VarToStr alone lets Null through
  EXPECT_EQ(VarToStr(Variant(12)), QStringLiteral("12"));
  EXPECT_EQ(VarToInt(Variant("-5")), -5);
  // Rounds half to even as VarAsType does, so 2.5 gives 2.
  EXPECT_EQ(VarToInt64(Variant(2.5)), 2);
  EXPECT_EQ(VarToUInt64(Variant("18446744073709551615")), std::numeric_limits<quint64>::max());
  // 12345 units of 1/10000 are 1.2345.
  EXPECT_EQ(VarToDouble(Variant(Currency(12345))), 1.2345);
  EXPECT_TRUE(VarToBool(Variant(-1)));
  // 1.23456 is 12345.6 units, rounded to 12346, so the fifth decimal is lost.
  EXPECT_EQ(VarToCurrency(Variant(1.23456)).Units, 12346);
  EXPECT_EQ(VarToCurrency(Variant(-0.5f)).Units, -5000);
  EXPECT_EQ(Currency::FromDouble(-2.5).Units, -25000);
  EXPECT_EQ(VarToDateTime(Variant(3)), 3.0);

  // The message names the source type first and then the target, using the names VarTypeAsText
  // gives.
  EXPECT_EQ(RaisedMessage([] { VarToInt(Variant::Null()); }),
            QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
  EXPECT_EQ(RaisedMessage([] { VarToDouble(Variant("abc")); }),
            QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
  EXPECT_EQ(RaisedMessage([] { VarAsType(Variant(300), varByte); }),
            QStringLiteral("Overflow while converting variant of type (Integer) into type (Byte)"));
  // 3000000000 fits an unsigned 32-bit value but exceeds 2147483647, the largest Integer.
  EXPECT_EQ(RaisedClass([] { VarToInt(Variant(3000000000u)); }), "EVariantOverflowError");
  EXPECT_EQ(RaisedClass([] { VarToBool(Variant::Null()); }), "EVariantTypeCastError");
}

TEST(Variant, ArrayConvertsElementByElement) {
  Variant a = VarArrayCreate({1, 3}, varVariant);
  VarArrayPut(a, Variant("7"), {1});
  VarArrayPut(a, Variant(2.5), {2});
  // The new array keeps the bounds and changes the element type. The third element was never set,
  // so it is Empty and becomes 0; 2.5 rounds to 2.
  const Variant ints = VarAsType(a, varArray | varInteger);
  EXPECT_EQ(ints.VType(), varArray | varInteger);
  EXPECT_EQ(VarArrayLowBound(ints, 1), 1);
  EXPECT_TRUE(SameVariant(VarArrayGet(ints, {1}), Variant(7)));
  EXPECT_TRUE(SameVariant(VarArrayGet(ints, {2}), Variant(2)));
  EXPECT_TRUE(SameVariant(VarArrayGet(ints, {3}), Variant(0)));
  // A single element that does not convert makes the whole conversion raise.
  VarArrayPut(a, Variant("x"), {3});
  EXPECT_EQ(RaisedClass([&] { VarAsType(a, varArray | varInteger); }), "EVariantTypeCastError");
}

// ---- by reference ----

TEST(VariantRef, ReadsFollowTheChainAndStoresWriteThrough) {
  Variant target(QStringLiteral("abc"));
  Variant r1 = Variant::MakeRef(&target);
  Variant r2 = Variant::MakeRef(&r1);
  // VType gives the code of the Variant itself, while VarType and the VarIs tests follow the
  // references and report on the value at the end.
  EXPECT_EQ(r2.VType(), varByRef | varVariant);
  EXPECT_EQ(VarType(r2), varUString);
  EXPECT_TRUE(VarIsStr(r2));
  EXPECT_EQ(VarToStr(r2), QStringLiteral("abc"));
  // The address is compared, so this shows that the target itself is returned and not a copy.
  EXPECT_EQ(&VarRefTarget(r2), &target);

  // VarMakeRef points at the end of the chain, not at the reference it was given.
  const Variant r3 = VarMakeRef(r2);
  EXPECT_EQ(r3.VRef(), &target);

  // The store runs from r2 through r1 and replaces the text in target with an Integer; a Variant
  // at the end of a chain takes on the type of the new value.
  VarAssignThroughRef(r2, Variant(5));
  EXPECT_TRUE(SameVariant(target, Variant(5)));
  EXPECT_EQ(r1.VRef(), &target);  // the references themselves are untouched

  // Storing a reference stores the value it refers to.
  Variant other(9);
  // Were the reference itself stored, target would turn into a link to other instead of holding 9.
  VarAssignThroughRef(r1, Variant::MakeRef(&other));
  EXPECT_TRUE(SameVariant(target, Variant(9)));

  // A value that is not a reference is simply replaced.
  Variant plain(1);
  VarAssignThroughRef(plain, Variant(2));
  EXPECT_TRUE(SameVariant(plain, Variant(2)));
  // r2 still ends at target, so it sees the 9 that was stored through r1.
  EXPECT_TRUE(SameVariant(VarDeref(r2), Variant(9)));
}

TEST(VariantRef, TypedReferencesReadAndWriteRawStorage) {
  // The typed references below hold the addresses of these variables, so each variable must match
  // the code given with it and outlive its reference.
  qint32 i = 41;
  double d = 0;
  QString s = QStringLiteral("old");
  // An OLE Boolean takes 16 bits, hence a qint16 rather than a bool, and True is stored as -1.
  qint16 b = 0;
  Variant ri = Variant::MakeTypedRef(varInteger, &i);
  Variant rd = Variant::MakeTypedRef(varDouble, &d);
  Variant rs = Variant::MakeTypedRef(varUString, &s);
  Variant rb = Variant::MakeTypedRef(varBoolean, &b);
  EXPECT_EQ(VarToInt(ri), 41);
  EXPECT_EQ(VarType(ri), varInteger);
  // Raw storage cannot change its type as a Variant can, so the value has to be converted before
  // it is written.
  VarAssignThroughRef(ri, Variant("42"));  // converted to the storage's type
  EXPECT_EQ(i, 42);
  VarAssignThroughRef(rd, Variant(3));
  EXPECT_EQ(d, 3.0);
  VarAssignThroughRef(rs, Variant(1.5));
  EXPECT_EQ(s, QStringLiteral("1.5"));
  VarAssignThroughRef(rb, Variant(true));
  EXPECT_EQ(b, -1);
  // The conversion comes before the write, so when it raises nothing has been stored yet.
  EXPECT_EQ(RaisedClass([&] { VarAssignThroughRef(ri, Variant("x")); }), "EVariantTypeCastError");
  EXPECT_EQ(i, 42);  // a failed store leaves the storage as it was
  EXPECT_EQ(RaisedClass([&] { VarAssignThroughRef(ri, Variant(1e20)); }), "EVariantOverflowError");
  // A typed reference to null is refused when it is made, whereas MakeRef accepts null and the
  // error comes on reading.
  EXPECT_EQ(RaisedClass([] { Variant::MakeTypedRef(varInteger, nullptr); }), "EVariantInvalidArgError");
  // Array codes are refused for typed references even when the pointer itself is valid.
  EXPECT_EQ(RaisedClass([] {
              int x = 0;
              Variant::MakeTypedRef(varArray | varInteger, &x);
            }),
            "EVariantBadVarTypeError");

  // A 0x400C chain may end at a typed reference.
  Variant chain = Variant::MakeRef(&ri);
  // Two steps, from chain to ri and from ri to i, with the conversion rules of the typed reference
  // at the end.
  VarAssignThroughRef(chain, Variant(7));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(VarToInt(chain), 7);
}

TEST(VariantRef, BrokenChainsRaiseInsteadOfHanging) {
  Variant a, b;
  a = Variant::MakeRef(&b);
  // From here a leads to b and b back to a, so following the links without a limit or a check
  // would never end.
  b = Variant::MakeRef(&a);  // a loop
  EXPECT_EQ(RaisedClass([&] { VarToStr(a); }), "EVariantInvalidArgError");
  // Even a plain type test has to follow the chain, so it raises here instead of answering False.
  EXPECT_EQ(RaisedClass([&] { VarIsNull(a); }), "EVariantInvalidArgError");
  EXPECT_EQ(RaisedClass([&] { VarAssignThroughRef(a, Variant(1)); }), "EVariantInvalidArgError");
  const Variant dangling = Variant::MakeRef(nullptr);
  EXPECT_EQ(RaisedClass([&] { VarToInt(dangling); }), "EVariantInvalidArgError");
}

// ---- interface slots ----

struct Probe : TInterfacedObject {
  // The flag belongs to the test and must outlive the object, because the destructor writes to it.
  explicit Probe(bool* destroyed) : Destroyed(destroyed) {}
  ~Probe() override { *Destroyed = true; }
  bool* Destroyed;
};

TEST(VariantInterface, CopiesKeepTheObjectAlive) {
  bool destroyed = false;
  auto* p = new Probe(&destroyed);
  {
    Variant a = Variant::FromDispatch(p);
    // A new object has no holder yet, so the Variant's reference is the first one.
    EXPECT_EQ(p->RefCount(), 1);
    {
      Variant b = a;
      // Changing the code from varDispatch to varUnknown keeps the object and adds a counted
      // reference, so a, b and c make three.
      Variant c = VarAsType(a, varUnknown);
      EXPECT_EQ(c.VInterface(), p);
      EXPECT_EQ(p->RefCount(), 3);
    }
    // b and c have gone out of scope and each gave back its reference.
    EXPECT_EQ(p->RefCount(), 1);
    Variant arr = VarArrayOf({a, a});
    a.Clear();
    EXPECT_FALSE(destroyed);  // the array still holds it
    EXPECT_EQ(VarArrayGet(arr, {1}).VInterface(), p);
  }
  // The array went out of scope with the block, and its elements held the last references.
  EXPECT_TRUE(destroyed);

  bool gone = false;
  TIntfPtr<Probe> owner(new Probe(&gone));
  // FromUnknown adds a reference of its own, so the object survives when owner lets go.
  Variant v = Variant::FromUnknown(owner.Get());
  owner.Reset();
  EXPECT_FALSE(gone);
  // Overwriting the Variant releases the last reference, and the object is destroyed at once.
  v = Variant(1);
  EXPECT_TRUE(gone);
}

TEST(VariantInterface, TypedInterfaceReferenceCountsStores) {
  bool d1 = false, d2 = false;
  TIntfPtr<Probe> first(new Probe(&d1));
  TInterfacedObject* slot = first.Get();
  // slot is a bare pointer that counts nothing by itself. The store further down releases whatever
  // the slot held, so the slot must own a reference first.
  slot->AddRef();  // the slot's own reference
  const Variant ref = Variant::MakeTypedRef(varDispatch, &slot);
  EXPECT_EQ(VarDeref(ref).VInterface(), first.Get());
  // Copying a typed reference copies the link and not the object, so a store through copy changes
  // slot.
  Variant copy = ref;
  // The store has to take a reference to the new object before the temporary Variant that holds it
  // is gone, and to release the old object.
  VarAssignThroughRef(copy, Variant::FromDispatch(new Probe(&d2)));
  // Drops the last reference to the first object, which is destroyed only if the store released
  // the one held by the slot.
  first.Reset();
  EXPECT_TRUE(d1);  // the slot let go of the first object
  EXPECT_FALSE(d2);
  // Only the slot holds the second object now: the temporary is gone and copy refers to the slot,
  // not to the object.
  EXPECT_EQ(slot->RefCount(), 1);
  // Nothing releases a bare pointer on its own, so the slot's reference is given back by hand.
  slot->Release();
  EXPECT_TRUE(d2);
}

}  // namespace
