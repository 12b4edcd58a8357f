// The data kind of a registered property and the result kind of a registered method.
#pragma once

enum TwsTypeKind : unsigned char {
  tkNone,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
};

inline constexpr int kTypeKindCount = 19;
