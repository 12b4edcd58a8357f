// Property paths: "Position.X", "Fill.Color", "Fill.Bitmap.Bitmap" resolved on an object
// through the reflection layer (public and published properties), for animations and
// triggers. A path that does not lead to a property raises EPropertyPathError naming it.
#pragma once

#include "platform/typeinfo/object.h"
#include "platform/typeinfo/members.h"

QV_DECLARE_EXCEPTION(EPropertyPathError, Exception);

struct TPropertyPathTarget {
  TObject* Object = nullptr;               // the object holding the last property
  const TPropertyInfo* Property = nullptr;  // the last property (readable)
  Variant Get() const { return Property->GetVariant(Object); }
  void Set(const Variant& v) const { Property->SetVariant(Object, v); }
  // The object the last property holds (null when it holds none or is no object property).
  TObject* ObjectValue() const;
};

// EPropertyPathError "Property path \"Position.Z\" is not valid for Button1" (the class name
// when the object has no name) when a part is missing, not readable, or an inner part holds
// no object.
TPropertyPathTarget ResolvePropertyPath(TObject* root, const QString& path);
// False instead of raising.
bool TryResolvePropertyPath(TObject* root, const QString& path, TPropertyPathTarget& out);

// Trigger texts: "IsMouseOver=true;IsPressed=false" (conditions joined by ';', blanks ignored,
// values true/false in any case).
// True when the text names `property` (ASCII case-insensitive).
bool TriggerMentions(const QString& trigger, const QString& property);
// True when every condition holds on `instance` (its Boolean properties read by name); an
// empty text, an unknown property or a condition that is not "name=true|false" is false.
bool TriggerMatches(TObject* instance, const QString& trigger);
