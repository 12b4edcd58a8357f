// Helpers shared by the Variant's source files (not for users of the type).
#pragma once

#include "platform/rtl/safearray.h"
#include "platform/rtl/variant.h"

// Raw field access for the Variant's own code.
struct VariantAccess {
  static quint16& Type(Variant& v) noexcept { return v.FType; }
  static Variant::Payload& Data(Variant& v) noexcept { return v.FData; }
  // A value of `code` whose payload holds a reference to `obj` (not null).
  static Variant Managed(quint16 code, TInterfacedObject* obj) noexcept {
    Variant v;
    v.FType = code;
    obj->AddRef();
    v.FData.Obj = obj;
    v.FManaged = 1;
    return v;
  }
  // Replaces the payload of `v` (an array) by `arr`.
  static void SetArray(Variant& v, SafeArray* arr) noexcept {
    Variant n = Managed(quint16(varArray | arr->ElementType()), arr);
    v = std::move(n);
  }
  static SafeArray* Array(const Variant& v) noexcept { return static_cast<SafeArray*>(v.FData.Obj); }
  static Variant WithType(Variant v, quint16 code) noexcept {
    v.FType = code;
    return v;
  }
};

namespace variant_detail {

// `v` itself when it is not by reference, else the value it refers to (typed references are
// read into `tmp`).
const Variant& ResolveSlow(const Variant& v, Variant& tmp);
inline const Variant& Resolve(const Variant& v, Variant& tmp) {
  if (!(v.VType() & varByRef)) return v;
  return ResolveSlow(v, tmp);
}
// The code of the value `v` refers to, without reading typed storage.
quint16 ResolvedType(const Variant& v);

inline bool IsStringCode(quint16 c) noexcept { return c == varOleStr || c == varString || c == varUString; }
inline bool IsIntegerCode(quint16 c) noexcept {
  return c == varSmallint || c == varInteger || (c >= varShortInt && c <= varUInt64);
}
bool IsElementCode(quint16 c) noexcept;

[[noreturn]] void RaiseCastError(quint16 from, quint16 to);
[[noreturn]] void RaiseOverflow(quint16 from, quint16 to);
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseInvalidArg();
[[noreturn]] void RaiseBadIndex();
[[noreturn]] void RaiseArrayCreate();
[[noreturn]] void RaiseBadVarType();

// Rounds `x` to an integer; EVariantOverflowError (from, to) when it is no finite value in
// the signed 64-bit range.
qint64 RoundToInt64(double x, quint16 from, quint16 to);

// Text to number as the standard conversion reads it; false when it does not parse.
bool TextToDouble(const QString& s, double& out);
bool TextToBool(const QString& s, bool& out);

// Integer value of a resolved scalar for an integer target (Empty 0, Boolean -1/0, floats
// rounded, text parsed); raises the cast or overflow error naming `to`.
__int128 IntegerOf(const Variant& v, quint16 to);
// Double value of a resolved scalar (Empty 0, Boolean -1/0, text parsed).
double DoubleOf(const Variant& v, quint16 to);

}  // namespace variant_detail
