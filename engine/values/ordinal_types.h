// What the value conversions need to know of an enumeration or set type of the host.
//
// The reflection layer implements these for its enumeration and set types; the engine only
// asks for names and ordinals.
#pragma once

#include <QString>

class TwsEnumTypeInfo {
public:
  virtual ~TwsEnumTypeInfo() = default;
  virtual QString TypeName() const = 0;
  virtual int MinValue() const = 0;
  virtual int MaxValue() const = 0;
  // Name of the member with `ordinal` (MinValue .. MaxValue).
  virtual QString NameOf(int ordinal) const = 0;
};

class TwsSetTypeInfo {
public:
  virtual ~TwsSetTypeInfo() = default;
  // The member type of the set; may be null.
  virtual const TwsEnumTypeInfo* ElementType() const = 0;
};
