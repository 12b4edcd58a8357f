/*
 * Registers a record and a component with the reflection system, so that scripts can reach their
 * members by name. The two registration blocks map each script name to a field, a member function
 * or a lambda, together with its parameter names. Calls on the indexed property Items go through
 * the two accessors defined between the blocks, which check the index before they touch the list.
 */
#include "engine/scripter/tests/test_button.h"

// The constructor's lambda fills the fields in declaration order, so W and H become Width and
// Height while Left and Top start at 0.
QV_RECORD(TTestRect)
  .Field("Left", &TTestRect::Left)
  .Field("Top", &TTestRect::Top)
  .Field("Width", &TTestRect::Width)
  .Field("Height", &TTestRect::Height)
  .Method("Area", &TTestRect::Area)
  .Method("Offset", &TTestRect::Offset).Params({"DX", "DY"})
  .Constructor("Create", [](qint32 w, qint32 h) { return TTestRect{0, 0, w, h}; }).Params({"W", "H"})
QV_END_RECORD

QString TTestButton::GetItem(qint32 index) const {
  // With the three initial items, 0 to 2 are valid, while -1 and 3 raise the error.
  if (index < 0 || index >= Items.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return Items[index];
}

// Replaces an existing item only; an index equal to the size raises an error instead of appending.
void TTestButton::SetItem(qint32 index, const QString& value) {
  if (index < 0 || index >= Items.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  Items[index] = value;
}

// qOverload picks one Add, whose plain address would be ambiguous. The lambdas supply methods the
// class itself lacks; Describe gives "OK:75" for caption "OK" and width 75.
QV_CLASS(TTestButton, TComponent)
  .Factory(ComponentFactory<TTestButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTestButton(AOwner); }).Params({"AOwner"})
  .Property("Caption", &TTestButton::Caption, &TTestButton::Caption).Published()
  .Property("Width", &TTestButton::Width, &TTestButton::Width).Published()
  .Property("Enabled", &TTestButton::Enabled, &TTestButton::Enabled).Published()
  .Property("Kind", &TTestButton::Kind, &TTestButton::Kind).Published()
  .Property("Options", &TTestButton::Options, &TTestButton::Options).Published()
  .Property("OnClick", &TTestButton::OnClick, &TTestButton::OnClick).Published()
  .Property("Bounds", &TTestButton::Bounds, &TTestButton::Bounds)
  .Property("Clicks", &TTestButton::Clicks)
  .IndexedProperty("Items", &TTestButton::GetItem, &TTestButton::SetItem).Params({"Index"}).DefaultProperty()
  .WriteOnlyIndexedProperty("Flags", &TTestButton::SetFlag).Params({"Index"})
  .Field("Counter", &TTestButton::Counter)
  .Method("Click", &TTestButton::Click)
  .ClassMethod("Swap", &TTestButton::Swap).Params({"A", "B"})
  .Method("Add", qOverload<qint32>(&TTestButton::Add)).Params({"A"})
  .Method("Add", qOverload<qint32, qint32>(&TTestButton::Add)).Params({"A", "B"})
  .Method("BoolText", [](const TTestButton&, bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); })
  .Method("ClassNameOf", [](const TTestButton&, const TClassInfo* cls) { return cls ? cls->ClassName() : QStringLiteral("nil"); })
  .Method("Describe", [](const TTestButton& b) { return QStringLiteral("%1:%2").arg(b.Caption).arg(b.Width); })
  .Method("Pick", [](const TTestButton&) { return 0; })
  .Method("Pick", [](const TTestButton&, qint32 a, qint32 b) { return a + b; }).Params({"A", "B"})
  .Method("Secret", [](const TTestButton&) { return 42; }).Private()
  .ClassMethod("DefaultWidth", &TTestButton::DefaultWidth)
QV_END_CLASS
