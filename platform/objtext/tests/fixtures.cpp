/*
 * Describes four fixture classes to the reflection layer, so that form text can reach their fields
 * by property name, and builds and frees the sub-objects a button holds. Registration order is
 * also the order in which the properties are written. The declared defaults repeat the field
 * initialisers in the header and must change with them, or a value left out of the text would read
 * back differently. Hidden shares FLeft but is not published, so reading it is reported as an
 * unknown property.
 */
#include "fixtures.h"

// No factory here: the button's constructor makes the font, and the reader fills that existing
// object.
QV_CLASS(TTestFont, TPersistent)
  .Property("Size", &TTestFont::FSize, &TTestFont::FSize).Published().Default(9.0)
  .Property("Family", &TTestFont::FFamily, &TTestFont::FFamily).Published()
QV_END_CLASS

QV_CLASS(TTestItem, TObjCollectionItem)
  .Factory([](TObject*) -> TObject* { return new TTestItem(); })
  .Property("Caption", &TTestItem::FCaption, &TTestItem::FCaption).Published()
  .Property("Width", &TTestItem::FWidth, &TTestItem::FWidth).Published().Default(50)
QV_END_CLASS

QV_CLASS(TTestForm, TComponent)
  .Factory(ComponentFactory<TTestForm>())
  .Property("Caption", &TTestForm::FCaption, &TTestForm::FCaption).Published()
  .Property("ClientWidth", &TTestForm::FClientWidth, &TTestForm::FClientWidth).Published()
QV_END_CLASS

QV_CLASS(TTestButton, TComponent)
  .Factory(ComponentFactory<TTestButton>())
  .Property("Text", &TTestButton::FText, &TTestButton::FText).Published()
  .Property("Big", &TTestButton::FBig, &TTestButton::FBig).Published().Default(qint64(0))
  .Property("Left", &TTestButton::FLeft, &TTestButton::FLeft).Published().Default(0)
  .Property("X", &TTestButton::FX, &TTestButton::FX).Published()
  .Property("Y", &TTestButton::FY, &TTestButton::FY).Published()
  .Property("Enabled", &TTestButton::FEnabled, &TTestButton::FEnabled).Published().Default(true)
  .Property("Align", &TTestButton::FAlign, &TTestButton::FAlign).Published().Default(qint64(alNone))
  .Property("Anchors", &TTestButton::FAnchors, &TTestButton::FAnchors).Published().Default(qint64(3))
  .Property("Value", &TTestButton::FValue, &TTestButton::FValue).Published()
  .Property("Font", [](const TTestButton& b) { return b.FFont; }).Published()
  .Property("Items", [](const TTestButton& b) { return b.FItems; }).Published()
  .Property("Buddy", &TTestButton::FBuddy, &TTestButton::FBuddy).Published()
  .Property("OnClick", &TTestButton::FOnClick, &TTestButton::FOnClick).Published()
  .Property("Hidden", &TTestButton::FLeft, &TTestButton::FLeft)
QV_END_CLASS

TTestButton::TTestButton(TComponent* owner)
    : TComponent(owner), FFont(new TTestFont()), FItems(new TObjCollection(TTestItem::StaticClass())) {}

// The button owns its font and its items; FBuddy is a plain reference and is left alone.
TTestButton::~TTestButton() {
  TObject::Free(FItems);
  TObject::Free(FFont);
}
