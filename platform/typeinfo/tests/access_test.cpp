// Reading and writing members by description, with TValue and with Variants.
#include "fixtures.h"

#include "platform/typeinfo/rtti.h"

#include <gtest/gtest.h>

TEST(PropertyAccess, VariantRoundTripByKind) {
  TTestWidget w;
  SetPropValue(&w, "Id", 42);
  EXPECT_EQ(w.FId, 42);
  EXPECT_EQ(VarToInt(GetPropValue(&w, "id")), 42);
  EXPECT_EQ(GetPropValue(&w, "Id").VType(), varInt64);  // ordinals come back as 64-bit integers

  SetPropValue(&w, "Caption", "hello");
  EXPECT_EQ(w.FCaption, "hello");
  EXPECT_EQ(VarToStr(GetPropValue(&w, "Caption")), "HELLO");  // through the lambda getter

  SetPropValue(&w, "Width", "12.5");
  EXPECT_EQ(w.FWidth, 12.5);
  EXPECT_EQ(GetPropValue(&w, "Width").VType(), varDouble);

  SetPropValue(&w, "Visible", 0);
  EXPECT_FALSE(w.FVisible);
  EXPECT_EQ(GetPropValue(&w, "Visible").VType(), varBoolean);

  SetPropValue(&w, "Shape", "tsTriangle");
  EXPECT_EQ(w.FShape, tsTriangle);
  SetPropValue(&w, "Shape", 1);
  EXPECT_EQ(w.FShape, tsSquare);
  EXPECT_EQ(GetEnumProp(&w, "Shape"), "tsSquare");

  SetPropValue(&w, "Color", qint64(0xFFFF0000u));
  EXPECT_EQ(w.FColor, 0xFFFF0000u);
  SetPropValue(&w, "Color", qint32(-16711936));  // $FF00FF00 as a signed Integer
  EXPECT_EQ(w.FColor, 0xFF00FF00u);
  SetPropValue(&w, "Color", -1);
  EXPECT_EQ(w.FColor, 0xFFFFFFFFu);
  SetPropValue(&w, "Color", qint64(0xFF000000u));
  SetPropValue(&w, "Big", qint64(1) << 40);
  EXPECT_EQ(w.FBig, qint64(1) << 40);
  SetPropValue(&w, "Data", Variant::Null());
  EXPECT_TRUE(VarIsNull(w.FData));
}

TEST(PropertyAccess, BadValuesAreErrorsAndChangeNothing) {
  TTestWidget w;
  w.FShape = tsSquare;
  EXPECT_THROW(SetPropValue(&w, "Shape", 7), ERangeError);
  EXPECT_THROW(SetPropValue(&w, "Shape", "tsHexagon"), EConvertError);
  EXPECT_EQ(w.FShape, tsSquare);
  EXPECT_THROW(SetPropValue(&w, "Id", "abc"), EVariantError);
  // An unsigned 32-bit property takes a negative Integer as its 32-bit pattern; beyond both
  // 32-bit ranges a value is out of range and changes nothing.
  EXPECT_THROW(SetPropValue(&w, "Color", qint64(1) << 32), ERangeError);
  EXPECT_THROW(SetPropValue(&w, "Color", -(qint64(1) << 31) - 1), ERangeError);
  EXPECT_EQ(w.FColor, 0xFF000000u);
  EXPECT_THROW(SetPropValue(&w, "Count", 3), ETypeInfoError);  // read-only
  EXPECT_THROW(GetPropValue(&w, "Sink"), ETypeInfoError);      // write-only
  try {
    GetPropValue(&w, "Missing");
    FAIL();
  } catch (const ETypeInfoError& e) {
    EXPECT_EQ(e.Message(), "Unknown property: 'Missing'");
  }
}

TEST(PropertyAccess, SetsAsMasksAndNames) {
  TTestWidget w;
  SetSetProp(&w, "Shapes", "[tsCircle, tsTriangle]");
  EXPECT_TRUE(w.FShapes.Contains(tsCircle));
  EXPECT_FALSE(w.FShapes.Contains(tsSquare));
  EXPECT_EQ(GetSetProp(&w, "Shapes"), "[tsCircle,tsTriangle]");
  EXPECT_EQ(VarToInt(GetPropValue(&w, "Shapes")), 0b101);
  SetPropValue(&w, "Shapes", 0b010);
  EXPECT_EQ(GetSetProp(&w, "Shapes"), "[tsSquare]");
  SetPropValue(&w, "Shapes", VarArrayOf({Variant("tsCircle"), Variant(2)}));
  EXPECT_EQ(w.FShapes.Mask(), 0b101u);
  SetPropValue(&w, "Shapes", "[]");
  EXPECT_TRUE(w.FShapes.IsEmpty());
  EXPECT_THROW(SetSetProp(&w, "Shapes", "[tsOval]"), ETypeInfoError);
}

TEST(PropertyAccess, ClassTypedPropertiesNeverTurnNumbersIntoPointers) {
  TTestWidget a, b;
  const TPropertyInfo* buddy = TTestWidget::StaticClass()->FindProperty("Buddy");
  buddy->SetValue(&a, TValue::FromObject(buddy->Type, &b));
  EXPECT_EQ(a.FBuddy, &b);
  const Variant handedOut = GetPropValue(&a, "Buddy");
  a.FBuddy = nullptr;
  SetPropValue(&a, "Buddy", handedOut);  // a handed-out, live object comes back
  EXPECT_EQ(a.FBuddy, &b);
  SetPropValue(&a, "Buddy", Variant::Null());
  EXPECT_EQ(a.FBuddy, nullptr);
  EXPECT_THROW(SetPropValue(&a, "Buddy", qint64(0x12345678)), EInvalidCast);
  // A base-class object is no TTestWidget.
  TTestBase base;
  EXPECT_THROW(buddy->SetValue(&a, TValue::FromObject(TTestBase::StaticClass(), &base)), EInvalidCast);
  // Once the object is gone its number is refused.
  Variant stale;
  {
    TTestWidget gone;
    stale = TValue::FromObject(TTestWidget::StaticClass(), &gone).ToVariant();
    SetPropValue(&a, "Buddy", stale);
    a.FBuddy = nullptr;
  }
  EXPECT_THROW(SetPropValue(&a, "Buddy", stale), EInvalidCast);
}

TEST(PropertyAccess, EventAndRecordValues) {
  TTestWidget w;
  const TPropertyInfo* onClick = TTestWidget::StaticClass()->FindProperty("OnClick");
  int code = 0;
  onClick->SetValue(&w, TValue::FromMethod(onClick->Type, TMethod{&code, &w}));
  EXPECT_TRUE(w.FOnClick.Assigned());
  EXPECT_EQ(onClick->GetValue(&w).AsMethod().Code, &code);
  EXPECT_TRUE(VarIsNull(GetPropValue(&w, "OnClick")));
  SetPropValue(&w, "OnClick", Variant::Null());  // Null clears an event
  EXPECT_FALSE(w.FOnClick.Assigned());
  w.FOnClick.Invoke(&w);  // unassigned: nothing happens
  // A typed event written through the description can be called.
  int clicks = 0;
  onClick->SetValue(&w, TTypeOf<TNotifyEvent>::Box(TNotifyEvent::Make(&clicks, [](void* data, TObject* sender) {
    ++*static_cast<int*>(data);
    EXPECT_EQ(sender->ClassName(), "TTestWidget");
  })));
  w.FOnClick.Invoke(&w);
  EXPECT_EQ(clicks, 1);

  const TPropertyInfo* origin = TTestWidget::StaticClass()->FindProperty("Origin");
  TTestPoint p{3, 4};
  origin->SetValue(&w, TTypeOf<TTestPoint>::Box(p));
  EXPECT_EQ(w.FOrigin.X, 3);
  TValue read = origin->GetValue(&w);
  static_cast<TTestPoint*>(read.RecordData())->X = 99;  // a copy: the widget keeps its value
  EXPECT_EQ(w.FOrigin.X, 3);
}

TEST(IndexedProperty, ReadWriteAndErrors) {
  TTestWidget w;
  const TPropertyInfo* items = TTestWidget::StaticClass()->FindProperty("Items");
  ASSERT_TRUE(items->IsIndexed);
  ASSERT_EQ(items->IndexParams.size(), 1);
  EXPECT_EQ(items->IndexParams[0].Name, "Index");
  EXPECT_EQ(items->IndexParams[0].Type, BuiltinTypes::Integer());
  const Variant one[] = {Variant(1)};
  EXPECT_EQ(VarToStr(items->GetVariant(&w, one)), "b");
  items->SetVariant(&w, "B!", one);
  EXPECT_EQ(w.FItems[1], "B!");
  EXPECT_THROW(items->GetVariant(&w), ETypeInfoError);  // index count

  const TPropertyInfo* slots = TTestWidget::StaticClass()->FindProperty("Slots");
  EXPECT_FALSE(slots->IsReadable());
  const Variant idx[] = {Variant("3")};
  slots->SetVariant(&w, 7, idx);
  EXPECT_EQ(w.FWriteOnlySink, 307);
  EXPECT_THROW(slots->GetVariant(&w, idx), ETypeInfoError);
}

TEST(Fields, ReadAndWriteClassFields) {
  TTestWidget w;
  const TFieldInfo* f = TTestWidget::StaticClass()->FindField("FId");
  f->SetValue(&w, TValue::FromVariant(f->Type, 9));
  EXPECT_EQ(w.FId, 9);
  EXPECT_EQ(f->GetValue(&w).AsOrdinal(), 9);
  EXPECT_THROW(f->GetValue(nullptr), ETypeInfoError);
}
