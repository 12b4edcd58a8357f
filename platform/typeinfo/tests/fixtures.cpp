/*
 * Describes the host types to the type information layer: each chain pairs text names with member
 * pointers, lambdas or default values, and the tests then reach the C++ members through those
 * names. TTestWidget's chain sits on top of TTestBase's and declares Caption again, so a widget
 * reads its caption in upper case while a write stores the text unchanged. Count has just a
 * getter, and Slots and Sink have just setters that leave their trace in FWriteOnlySink: writing 7
 * to Slots 3 stores 307.
 */
#include "fixtures.h"

// Create returns the record by value and so needs no existing one: 5 and 6 give X 5 and Y 6. Sum
// reads a record and Scale changes it in place, so both need the address of one.
QV_RECORD(TTestPoint)
  .Field("X", &TTestPoint::X)
  .Field("Y", &TTestPoint::Y)
  .Method("Sum", &TTestPoint::Sum)
  .Method("Scale", &TTestPoint::Scale).Params({"Factor"})
  .Constructor("Create", [](double x, double y) { return TTestPoint{x, y}; })
QV_END_RECORD

QV_CLASS(TTestBase, TObject)
  .Property("Id", &TTestBase::GetId, &TTestBase::SetId).Published().Default(0)
  .Property("Caption", &TTestBase::FCaption, &TTestBase::FCaption).Published()
  .Field("FId", &TTestBase::FId).Private()
QV_END_CLASS

QV_CLASS(TTestWidget, TTestBase)
  .Factory([](TObject* owner) { return new TTestWidget(owner); })
  .Property("Width", &TTestWidget::FWidth, &TTestWidget::FWidth).Published().Default(10.0)
  .Property("Visible", &TTestWidget::FVisible, &TTestWidget::FVisible).Published().Default(true)
  .Property("Shape", &TTestWidget::FShape, &TTestWidget::FShape).Published()
  .Property("Shapes", &TTestWidget::FShapes, &TTestWidget::FShapes).Published()
  .Property("Color", &TTestWidget::FColor, &TTestWidget::FColor).Published().As("TAlphaColor")
  .Property("When", &TTestWidget::FWhen, &TTestWidget::FWhen).As("TDateTime")
  .Property("Big", &TTestWidget::FBig, &TTestWidget::FBig)
  .Property("Data", &TTestWidget::FData, &TTestWidget::FData).Stored(false)
  .Property("OnClick", &TTestWidget::FOnClick, &TTestWidget::FOnClick).Published()
  .Property("Origin", &TTestWidget::FOrigin, &TTestWidget::FOrigin)
  .Property("Buddy", &TTestWidget::FBuddy, &TTestWidget::FBuddy)
  .Property("Caption", [](const TTestWidget& w) { return w.FCaption.toUpper(); },
            [](TTestWidget& w, const QString& s) { w.FCaption = s; }).Published()
  .Property("Count", [](const TTestWidget& w) { return int(w.FItems.size()); })
  .IndexedProperty("Items", &TTestWidget::GetItem, &TTestWidget::SetItem).Params({"Index"}).DefaultProperty()
  .WriteOnlyIndexedProperty("Slots", [](TTestWidget& w, int i, int v) { w.FWriteOnlySink = i * 100 + v; })
  .WriteOnlyProperty("Sink", [](TTestWidget& w, int v) { w.FWriteOnlySink = v; })
  .Method("Add", qOverload<int>(&TTestWidget::Add))
  .Method("Add", qOverload<int, int>(&TTestWidget::Add)).Params({"A", "B"})
  .Method("Swap", &TTestWidget::Swap).Params({"A", "B"})
  .Method("Split", &TTestWidget::Split).Params({"S", "Head", "Tail"}).Out(2)
  .Method("Fail", &TTestWidget::Fail)
  .ClassMethod("Twice", &TTestWidget::Twice).Params({"X"})
  .Constructor("Create", [](TObject* AOwner) { return new TTestWidget(AOwner); }).Params({"AOwner"})
QV_END_CLASS
