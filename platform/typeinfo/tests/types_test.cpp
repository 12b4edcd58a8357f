// Enumerations, sets, records, the type table and the value conversions.
#include "fixtures.h"

#include "platform/typeinfo/rtti.h"

#include <gtest/gtest.h>

// TTestShape has the ordinals 0 to 2, so 3 and -1 probe just outside both ends. A missing name
// comes back as an empty string and a missing value as -1, without an exception.
TEST(Enumerations, NamesOrdinalsAndBoolean) {
  const TEnumTypeInfo* e = TTypeOf<TTestShape>::Get();
  EXPECT_EQ(e->Kind(), TTypeKind::tkEnumeration);
  EXPECT_EQ(e->MinValue(), 0);
  EXPECT_EQ(e->MaxValue(), 2);
  EXPECT_EQ(GetEnumName(e, 1), "tsSquare");
  EXPECT_EQ(GetEnumName(e, 3), "");
  EXPECT_EQ(GetEnumName(e, -1), "");
  EXPECT_EQ(GetEnumValue(e, "TSTRIANGLE"), 2);
  EXPECT_EQ(GetEnumValue(e, "tsOval"), -1);
  EXPECT_FALSE(IsBooleanType(e));
  EXPECT_TRUE(IsBooleanType(BuiltinTypes::Boolean()));
  EXPECT_EQ(GetEnumName(BuiltinTypes::Boolean(), 1), "True");
  // The type table ignores case as well, and it holds the very object that TTypeOf returns.
  EXPECT_EQ(FindTypeInfo("ttestshape"), e);
}

TEST(Sets, ElementTypeSizeAndText) {
  const TSetTypeInfo* s = TTypeOf<TTestShapes>::Get();
  EXPECT_EQ(s->Name(), "TTestShapes");
  EXPECT_EQ(s->Kind(), TTypeKind::tkSet);
  EXPECT_EQ(s->ElementType(), TTypeOf<TTestShape>::Get());
  EXPECT_EQ(s->Size(), 1);
  // Three elements need three bits, which gives the mask 0b111 and fits in one byte.
  EXPECT_EQ(s->ValidMask(), 0b111u);
  EXPECT_EQ(s->ToString(0), "[]");
  // Brackets and surrounding spaces are optional: tsSquare sets bit 1 and tsCircle bit 0, which
  // makes 0b011.
  EXPECT_EQ(s->FromString(" tsSquare , tsCircle "), 0b011u);
  EXPECT_EQ(s->FromString("[2]"), 0b100u);
  // Ordinal 5 would fit in the 32-bit mask but lies outside the valid mask 0b111, so it is
  // refused.
  EXPECT_THROW(s->FromString("[5]"), ETypeInfoError);
  // A set of a large enumeration takes more bytes.
  static TEnumTypeInfo wide(QStringLiteral("TWideEnumForTest"), [] {
    QStringList n;
    for (int i = 0; i < 20; ++i) n << QStringLiteral("we%1").arg(i);
    return n;
  }());
  // Ordinals 0 to 19 need 20 bits, and the size goes from two bytes straight to four.
  EXPECT_EQ(TSetTypeInfo(QStringLiteral("TWideSet"), &wide).Size(), 4);
}

TEST(Records, FieldsMethodsAndCopies) {
  const TRecordTypeInfo* r = TTypeOf<TTestPoint>::Get();
  EXPECT_EQ(r->Kind(), TTypeKind::tkRecord);
  EXPECT_EQ(r->Size(), qint32(sizeof(TTestPoint)));
  ASSERT_EQ(r->Fields().size(), 2);
  EXPECT_EQ(r->Fields()[0]->Name, "X");
  EXPECT_EQ(r->Fields()[1]->Offset, qint32(offsetof(TTestPoint, Y)));
  EXPECT_EQ(r->FindField("y")->Type, BuiltinTypes::Double());

  // The point starts as {1, 2}; Scale by 10 makes it {10, 20}, which is where the later 10 and the
  // sum of 30 come from.
  TValue v = TTypeOf<TTestPoint>::Box(TTestPoint{1, 2});
  const TMethodInfo* scale = r->FindMethods("Scale").value(0);
  ASSERT_NE(scale, nullptr);
  TValue f[] = {TTypeOf<double>::Box(10)};
  scale->InvokeOnRecord(v.RecordData(), f);  // works on the value's own record
  EXPECT_EQ(r->FindField("X")->GetRecordField(v.RecordData()).AsFloat(), 10);
  TValue copy = v;
  r->FindField("X")->SetRecordField(copy.RecordData(), TTypeOf<double>::Box(-1));
  EXPECT_EQ(TTypeOf<TTestPoint>::Unbox(v).X, 10);  // copies are deep
  EXPECT_EQ(TTypeOf<TTestPoint>::Unbox(copy).X, -1);
  EXPECT_EQ(r->FindMethods("Sum").value(0)->InvokeOnRecord(v.RecordData(), {}).AsFloat(), 30);

  TValue xy[] = {TTypeOf<double>::Box(5), TTypeOf<double>::Box(6)};
  const TMethodInfo* create = r->FindMethods("Create").value(0);
  EXPECT_TRUE(create->IsConstructor);
  // A constructor makes its own record, so the record pointer may be null here.
  EXPECT_EQ(TTypeOf<TTestPoint>::Unbox(create->InvokeOnRecord(nullptr, xy)).Y, 6);
  // Null becomes a zeroed record; other values need the bridge.
  EXPECT_EQ(TTypeOf<TTestPoint>::Unbox(TValue::FromVariant(r, Variant::Null())).X, 0);
  EXPECT_THROW(TValue::FromVariant(r, 5), EInvalidCast);
  EXPECT_THROW(TTypeOf<TTestPoint>::Unbox(TTypeOf<int>::Box(1)), EInvalidCast);
}

TEST(TypeTable, BuiltinsAndAliases) {
  EXPECT_EQ(FindTypeInfo("integer"), BuiltinTypes::Integer());
  EXPECT_EQ(FindTypeInfo("TDateTime")->Kind(), TTypeKind::tkFloat);
  EXPECT_EQ(FindTypeInfo("TAlphaColor")->Kind(), TTypeKind::tkInteger);
  EXPECT_EQ(FindTypeInfo("TNotifyEvent")->Kind(), TTypeKind::tkMethod);
  EXPECT_EQ(FindTypeInfo("NoSuchType"), nullptr);
  // The alias takes over Cardinal's kind and range under a name of its own. The table lasts as
  // long as the process, so the name stays taken for later tests.
  const TTypeInfo* color = RegisterAliasType("TTestColor", BuiltinTypes::Cardinal());
  EXPECT_EQ(color->Name(), "TTestColor");
  EXPECT_EQ(color->Kind(), TTypeKind::tkInteger);
  EXPECT_EQ(RegisterAliasType("TTestColor", BuiltinTypes::Double()), color);  // never replaced
  RegisterTypeInfo(BuiltinTypes::Double());  // a taken name keeps its type
  EXPECT_EQ(TypeKindName(TTypeKind::tkDynArray), "tkDynArray");
}

TEST(ValueConversion, FromVariantTable) {
  const TTypeInfo* boolean = BuiltinTypes::Boolean();
  for (const Variant& t : {Variant(1), Variant(-1), Variant(true), Variant(2.5), Variant("True")})
    EXPECT_TRUE(TValue::FromVariant(boolean, t).AsBoolean()) << VarToStr(t).toStdString();
  for (const Variant& f : {Variant(0), Variant(false), Variant(0.0), Variant("false"), Variant()})
    EXPECT_FALSE(TValue::FromVariant(boolean, f).AsBoolean()) << VarToStr(f).toStdString();

  // 255 is the last value a Byte holds. Negative numbers are not wrapped for Byte and Word, unlike
  // for the 32-bit unsigned types below.
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::Byte(), 255).AsOrdinal(), 255);
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::Byte(), 256), ERangeError);
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::Byte(), -1), ERangeError);
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::Word(), -1), ERangeError);
  // As a qint64 this is 4294901760, above Integer's maximum of 2147483647; the bit pattern is not
  // reinterpreted in this direction.
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::Integer(), qint64(0xFFFF0000u)), ERangeError);
  // An Integer given to an unsigned 32-bit type is its 32-bit pattern, unboxed as well.
  for (const TTypeInfo* u32 : {static_cast<const TTypeInfo*>(BuiltinTypes::Cardinal()), static_cast<const TTypeInfo*>(BuiltinTypes::AlphaColor())}) {
    // -65536 plus 2^32 is 4294901760, which is 0xFFFF0000.
    EXPECT_EQ(TValue::FromVariant(u32, qint32(-65536)).AsOrdinal(), qint64(0xFFFF0000u));
    EXPECT_EQ(TValue::FromVariant(u32, -1).AsOrdinal(), qint64(0xFFFFFFFFu));
    EXPECT_EQ(TValue::FromVariant(u32, qint64(0xFFFF0000u)).AsOrdinal(), qint64(0xFFFF0000u));
    EXPECT_THROW(TValue::FromVariant(u32, qint64(1) << 32), ERangeError);
    try {
      // This is one below the smallest 32-bit signed number, so it has no 32-bit pattern to take
      // over. The message must show the number as it was given.
      TValue::FromVariant(u32, -(qint64(1) << 31) - 1);
      ADD_FAILURE();
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("-2147483649 is out of the range of %1").arg(u32->Name()));
    }
  }
  EXPECT_EQ(TTypeOf<quint32>::Unbox(TValue::Make(BuiltinTypes::Integer(), Variant(qint32(-65536)))), 0xFFFF0000u);
  EXPECT_THROW(TTypeOf<quint32>::Unbox(TValue::Make(BuiltinTypes::Int64(), Variant(qint64(1) << 32))), ERangeError);
  EXPECT_THROW(TTypeOf<quint16>::Unbox(TValue::Make(BuiltinTypes::Integer(), Variant(qint32(-1)))), ERangeError);
  // The dollar sign marks hexadecimal text, so "$10" is 16.
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::Integer(), "$10").AsOrdinal(), 16);
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::WideChar(), "A").AsOrdinal(), 65);
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::String(), Variant::Null()).AsString(), "");
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::String(), 12).AsString(), "12");
  // The wide string kind survives the trip back to a Variant.
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::WideString(), "w").ToVariant().VType(), varOleStr);
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::Double(), "1.5").AsFloat(), 1.5);
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::DateTime(), Variant::FromDate(45000.25)).AsFloat(), 45000.25);
  // 30 December 1899 is day zero of TDateTime, and the text is read as day, month, year.
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::DateTime(), "30.12.1899").AsFloat(), 0.0);
  EXPECT_TRUE(VarIsNull(TValue::FromVariant(BuiltinTypes::Variant(), Variant::Null()).AsVariant()));
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::Class(), "TTestWidget").AsClass(), TTestWidget::StaticClass());
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::Class(), "TNowhere"), EInvalidCast);
  EXPECT_THROW(TValue::FromVariant(BuiltinTypes::NotifyEvent(), 3), EInvalidCast);

  // A by-reference Variant is read through.
  Variant target(7);
  EXPECT_EQ(TValue::FromVariant(BuiltinTypes::Integer(), Variant::MakeRef(&target)).AsOrdinal(), 7);
  // Dynamic arrays convert element by element.
  const TTypeInfo* ints = TTypeOf<QList<int>>::Get();
  EXPECT_EQ(ints->Kind(), TTypeKind::tkDynArray);
  // The text "1" becomes the integer 1 on the way, since the elements are converted to the array's
  // element type.
  TValue arr = TValue::FromVariant(ints, VarArrayOf({Variant("1"), Variant(2)}));
  EXPECT_EQ(TTypeOf<QList<int>>::Unbox(arr), QList<int>({1, 2}));
  EXPECT_THROW(TValue::FromVariant(ints, 5), EInvalidCast);
}

TEST(ValueBridge, InstalledBridgeDecidesObjects) {
  TTestWidget w;
  TValueBridge mine;
  mine.ObjectToVariant = [](TObject*) { return Variant("obj"); };
  // Only "obj" is accepted; for other text the bridge throws, and the caller of FromVariant must
  // see EInvalidCast.
  mine.VariantToObject = [&w](const Variant& v) -> TObject* {
    if (VarToStr(v) == "obj") return &w;
    throw EInvalidCast(QStringLiteral("no"));
  };
  // The bridge is shared state, and this one captures the local w. The previous bridge is kept so
  // that it can be put back before w is gone; an exception that left the test earlier would skip
  // that.
  const TValueBridge old = SetValueBridge(mine);
  EXPECT_EQ(VarToStr(TValue::FromObject(TTestWidget::StaticClass(), &w).ToVariant()), "obj");
  EXPECT_EQ(TValue::FromVariant(TTestWidget::StaticClass(), "obj").AsObject(), &w);
  EXPECT_THROW(TValue::FromVariant(TTestWidget::StaticClass(), "x"), EInvalidCast);
  SetValueBridge(old);
}

TEST(Destruction, HooksRunOnceAndWeakFlagDies) {
  QList<const TObject*> seen;
  const int id = AddDestructionHook([&seen](const TObject* o) { seen.append(o); });
  std::shared_ptr<const std::atomic<bool>> alive;
  const TObject* addr;
  {
    TTestWidget w;
    // Kept as an identity to compare with; it is not dereferenced once the widget is gone.
    addr = &w;
    // The flag is shared, so it can still be read after the widget is destroyed.
    alive = w.AliveFlag();
    EXPECT_TRUE(alive->load());
  }
  // The hook holds a reference to seen, so it has to be removed before seen goes out of scope.
  RemoveDestructionHook(id);
  EXPECT_FALSE(alive->load());
  // One call per object, although its destruction passes through TTestBase and TObject too.
  EXPECT_EQ(seen, QList<const TObject*>({addr}));
  { TTestWidget later; }
  EXPECT_EQ(seen.size(), 1);  // removed hooks are not called
}
