#pragma once
// TqvValue: a box older scripts keep one value in (a number, a text, a Boolean or an object).

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/typeinfo/value.h"

class TqvValue : public TObject {
  QV_OBJECT(TqvValue)
  TqvValue() = default;

  // The box takes the Variant's value; an object reference is kept as that object.
  void SetVariant(const Variant& value);
  // Null when empty, else the value (an object as its script reference).
  Variant AsVariant() const;
  bool IsEmpty() const { return !FHasValue; }
  // True when the box holds an object (also one freed since: it then reads as nil).
  bool HoldsObject() const { return FHoldsObject; }
  // Null when empty; the object (nil once it has been freed); EInvalidCast for anything else.
  TObject* AsObject() const;

  QString ToString() const;
  qint32 AsInteger() const;
  qint64 AsInt64() const;
  bool AsBoolean() const;
  QString AsString() const;

private:
  bool FHasValue = false;
  bool FHoldsObject = false;
  Variant FValue;
  TWeakRef<TObject> FObject;
};
