// Variant: the tagged value every script computes with.
//
// A Variant is 16 bytes: a 16-bit type code (OLE Automation codes plus the two string codes
// 256 and 258, with the flags varArray and varByRef) and an 8-byte payload. Scalars live in
// the payload and never touch the heap. Strings, safe arrays and interface objects live in
// reference-counted blocks (TInterfacedObject), so a copy costs one atomic increment; safe
// arrays are copied by value with copy-on-write (detached on the first write).
//
// By reference: a value of code varByRef|varVariant (0x400C) points at another Variant,
// which may itself be by reference; every read follows the chain. A typed by-reference value
// (varByRef|varInteger, ...) points at raw storage of that type (native call buffers). The
// pointed-at storage belongs to its owner; a Variant never frees it. `VarAssignThroughRef`
// writes to the end of the chain.
//
// Standard conversion (`VarAsType` and the VarTo* helpers), by source:
//   Empty          -> 0, 0.0, '' (empty text), False; Empty to Null stays an error-free Null.
//   Null           -> Null only; to a number, text, Boolean, date or currency it raises
//                     EVariantTypeCastError (VarToStr is the exception: Null gives '').
//   integers       -> any numeric code, range-checked (EVariantOverflowError when it does
//                     not fit); Boolean: non-zero is True.
//   Single/Double/Date/Currency -> integers by banker's rounding (half to even), range-checked.
//   Boolean        -> True is -1 in every numeric code, "True"/"False" as text.
//   text           -> integers: decimal or $hex, else a float rounded; floats: TryStrToFloat;
//                     Currency: TryStrToCurr; Date: TryStrToDateTime, else a number of days;
//                     Boolean: "True"/"False" (any case) or a number. Text that does not parse
//                     raises EVariantTypeCastError. Leading and trailing blanks are ignored.
//   numbers->text  -> integers in decimal, floats FloatToStr, Currency CurrToStr,
//                     Date DateTimeToStr, Error its code in decimal.
//   Dispatch/Unknown -> only to each other (and to Variant/Empty); Empty converts to a nil slot.
//   arrays         -> only to another array code, converting every element.
//
// Operation profile (VarAdd ... VarCompare; the C++ operators call these):
//   * Any arithmetic, bitwise or logical operation with a Null operand gives Null.
//   * `+` of two texts concatenates them (same string code kept, else UnicodeString); Empty
//     counts as '' there. Text with a non-text operand is converted to a Double first
//     (EVariantTypeCastError when it does not parse).
//   * Operands: Empty counts as Integer 0, Boolean as Integer -1/0, Error as Integer.
//   * `+ - *` of integers: computed exactly; the result is Integer (Int64 when an operand is
//     LongWord or Int64, UInt64 when an operand is UInt64) and widens when it overflows:
//     Integer -> Int64 -> Double (UInt64 -> Int64 -> Double).
//   * Currency with an integer or Currency stays Currency (widening to Double on overflow);
//     Single with Single stays Single; Date +/- a non-date number stays Date; Date - Date is
//     Double; every other mix of floats is Double.
//   * `/` always gives Double. x/0 raises EZeroDivide "Floating point division by zero",
//     0/0 EInvalidOp "Invalid floating point operation".
//   * Floating results follow this thread's emulated floating-point environment (fpenv.h), as
//     the processor's would: a result that overflows from finite operands signals overflow
//     (EOverflow "Floating point overflow"), an invalid one (Inf - Inf, 0 * Inf) invalid
//     operation, x/0 division by zero (0/0 invalid operation). Each sets its sticky flag; when
//     the condition is masked the quiet result (an infinity or NaN) is returned instead. By
//     default overflow, invalid operation and division by zero are unmasked. NaN operands
//     propagate quietly.
//   * `div`, `mod`: operands rounded to integers (banker's), result Integer or Int64 (same
//     widening as above); a zero divisor raises EDivByZero "Division by zero".
//   * `shl`, `shr`: 32-bit for Integer-sized left operands (count and 31), 64-bit otherwise
//     (count and 63); `shr` is logical.
//   * `not`, `and`, `or`, `xor`: Boolean with Boolean stays Boolean; otherwise bitwise on the
//     integers (True = -1); texts "True"/"False" count as Boolean. `not` keeps integer codes.
//   * Arrays, Dispatch and Unknown in arithmetic raise EVariantInvalidOpError.
//   * Comparison: Null = Null is equal; Null against anything else is less (so `=` is False,
//     `<>` True, and Null sorts below everything). Two texts compare ordinally and
//     case-sensitively; text against a number is converted to a number (against a Date to a
//     date, against a Boolean to a Boolean); Booleans and numbers compare numerically with
//     True = -1; Empty is 0 / ''. Interface slots are equal when they hold the same object,
//     else not-equal. A NaN is not-equal to everything. Arrays raise EVariantInvalidOpError.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/interfaces.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <bit>
#include <cmath>
#include <concepts>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>

// Type codes.
enum : quint16 {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varUString = 0x0102,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

// Fixed-point currency: the value times 10^4 in 64 bits.
struct Currency {
  qint64 Units = 0;

  constexpr Currency() noexcept = default;
  constexpr explicit Currency(qint64 units) noexcept : Units(units) {}
  static constexpr Currency FromUnits(qint64 units) noexcept { return Currency(units); }
  // Rounds half to even; EVariantOverflowError when out of range or not a number.
  static Currency FromDouble(double value);
  constexpr double ToDouble() const noexcept { return double(Units) / 10000.0; }
  friend constexpr bool operator==(Currency a, Currency b) noexcept { return a.Units == b.Units; }
  friend constexpr auto operator<=>(Currency a, Currency b) noexcept { return a.Units <=> b.Units; }
};

class SafeArray;
class Variant;

namespace variant_detail {
// Shared text of the three string codes.
struct StringBox final : TInterfacedObject {
  explicit StringBox(QString s) : Value(std::move(s)) {}
  QString Value;
};
}  // namespace variant_detail

class Variant {
public:
  // ---- construction ----
  Variant() noexcept : FType(varEmpty), FManaged(0) { FData.I64 = 0; }
  Variant(bool value) noexcept : FType(varBoolean), FManaged(0) { FData.U64 = value ? 0xFFFFu : 0u; }
  // Every integer type maps to the code of its size and sign (qint32 -> varInteger,
  // quint8 -> varByte, ...). Plain char is refused: say which one you mean.
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  Variant(T value) noexcept : FType(IntegerCode<T>()), FManaged(0) {
    // One 8-byte store with the unused bytes zero (two narrower stores would make the next
    // 8-byte read of the payload wait).
    FData.U64 = quint64(std::make_unsigned_t<T>(value));
  }
  Variant(char) = delete;
  Variant(float value) noexcept : FType(varSingle), FManaged(0) {
    FData.U64 = std::bit_cast<quint32>(value);
  }
  Variant(double value) noexcept : FType(varDouble), FManaged(0) { FData.Double = value; }
  Variant(Currency value) noexcept : FType(varCurrency), FManaged(0) { FData.I64 = value.Units; }
  // Texts are UnicodeString (258); use FromString for 8 or 256.
  Variant(const QString& value);
  Variant(QString&& value);
  Variant(const char* utf8);
  Variant(std::nullptr_t) = delete;

  static Variant Null() noexcept {
    Variant v;
    v.FType = varNull;
    return v;
  }
  static Variant Empty() noexcept { return Variant(); }
  // Days since 1899-12-30, the fraction being the time of day.
  static Variant FromDate(double value) noexcept {
    Variant v(value);
    v.FType = varDate;
    return v;
  }
  static Variant FromError(qint32 code) noexcept {
    Variant v(code);
    v.FType = varError;
    return v;
  }
  // `code` is varOleStr, varString or varUString (else EVariantBadVarTypeError).
  static Variant FromString(const QString& value, quint16 code);
  // Holds a reference to `obj` (may be null).
  static Variant FromDispatch(TInterfacedObject* obj) noexcept { return FromInterface(varDispatch, obj); }
  static Variant FromUnknown(TInterfacedObject* obj) noexcept { return FromInterface(varUnknown, obj); }
  // A 0x400C value pointing exactly at `target` (no chain walk; see VarMakeRef).
  static Variant MakeRef(Variant* target) noexcept {
    Variant v;
    v.FType = varByRef | varVariant;
    v.FData.Ref = target;
    return v;
  }
  // A typed reference to raw storage of `baseCode` (a scalar code, a string code - the storage
  // being a QString - or varDispatch/varUnknown - the storage a TInterfacedObject* holding one
  // reference). EVariantBadVarTypeError for other codes.
  static Variant MakeTypedRef(quint16 baseCode, void* storage);
  // The default element of `code`: 0 of its type, '' of its string code, False, a nil slot,
  // Empty for varVariant. EVariantBadVarTypeError for codes that are no element type.
  static Variant DefaultOf(quint16 code);

  // ---- value semantics ----
  Variant(const Variant& o) noexcept : FType(o.FType), FManaged(o.FManaged), FData(o.FData) {
    if (FManaged) FData.Obj->AddRef();
  }
  Variant(Variant&& o) noexcept : FType(o.FType), FManaged(o.FManaged), FData(o.FData) {
    o.FType = varEmpty;
    o.FManaged = 0;
  }
  ~Variant() {
    if (FManaged) FData.Obj->Release();
  }
  Variant& operator=(const Variant& o) noexcept {
    const quint16 t = o.FType;
    const quint8 m = o.FManaged;
    const Payload d = o.FData;
    if (m) d.Obj->AddRef();
    Release();
    FType = t;
    FManaged = m;
    FData = d;
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    const quint16 t = o.FType;
    const quint8 m = o.FManaged;
    const Payload d = o.FData;
    o.FType = varEmpty;
    o.FManaged = 0;
    Release();
    FType = t;
    FManaged = m;
    FData = d;
    return *this;
  }
  void Swap(Variant& o) noexcept {
    std::swap(FType, o.FType);
    std::swap(FManaged, o.FManaged);
    std::swap(FData, o.FData);
  }
  // Back to Empty.
  void Clear() noexcept {
    Release();
    FType = varEmpty;
    FManaged = 0;
    FData.I64 = 0;
  }

  // ---- in-place stores of plain values (what assigning Variant(value) gives) ----
  void SetInteger(qint32 value) noexcept {
    Release();
    FType = varInteger;
    FManaged = 0;
    FData.U64 = quint32(value);
  }
  void SetInt64(qint64 value) noexcept {
    Release();
    FType = varInt64;
    FManaged = 0;
    FData.I64 = value;
  }
  void SetDouble(double value) noexcept {
    Release();
    FType = varDouble;
    FManaged = 0;
    FData.Double = value;
  }
  void SetBoolean(bool value) noexcept {
    Release();
    FType = varBoolean;
    FManaged = 0;
    FData.U64 = value ? 0xFFFFu : 0u;
  }

  // ---- raw access (the caller has checked VType; by-reference values are not followed) ----
  quint16 VType() const noexcept { return FType; }
  qint16 VSmallint() const noexcept { return FData.I16; }
  qint32 VInteger() const noexcept { return FData.I32; }
  float VSingle() const noexcept { return FData.Single; }
  double VDouble() const noexcept { return FData.Double; }
  Currency VCurrency() const noexcept { return Currency(FData.I64); }
  double VDate() const noexcept { return FData.Double; }
  bool VBoolean() const noexcept { return FData.I16 != 0; }
  qint32 VError() const noexcept { return FData.I32; }
  qint8 VShortInt() const noexcept { return FData.I8; }
  quint8 VByte() const noexcept { return FData.U8; }
  quint16 VWord() const noexcept { return FData.U16; }
  quint32 VLongWord() const noexcept { return FData.U32; }
  qint64 VInt64() const noexcept { return FData.I64; }
  quint64 VUInt64() const noexcept { return FData.U64; }
  // Text of varOleStr, varString or varUString.
  const QString& VString() const noexcept { return static_cast<variant_detail::StringBox*>(FData.Obj)->Value; }
  // Object of varDispatch or varUnknown (may be null).
  TInterfacedObject* VInterface() const noexcept { return FData.Obj; }
  // Payload of an array value.
  const SafeArray* VArray() const noexcept;
  // Target of a 0x400C value.
  Variant* VRef() const noexcept { return FData.Ref; }
  // Storage of any by-reference value.
  void* VPointer() const noexcept { return FData.Ptr; }

  bool IsByRef() const noexcept { return (FType & varByRef) != 0; }

  // ---- in-place growth of texts ----
  // True when both are texts of one shared storage.
  bool SharesTextWith(const Variant& o) const noexcept {
    return FType == varUString && o.FType == varUString && FData.Obj == o.FData.Obj;
  }
  // When this is a text whose storage no other value holds: appends `tail` in place (the
  // storage grows geometrically, so repeated appends take amortised constant time) and
  // returns true. Otherwise changes nothing and returns false.
  bool AppendToUnsharedText(const QString& tail);

private:
  friend struct VariantAccess;
  union Payload {
    qint8 I8;
    quint8 U8;
    qint16 I16;
    quint16 U16;
    qint32 I32;
    quint32 U32;
    qint64 I64;
    quint64 U64;
    float Single;
    double Double;
    TInterfacedObject* Obj;
    Variant* Ref;
    void* Ptr;
  };

  template <class T>
  static constexpr quint16 IntegerCode() noexcept {
    if constexpr (std::is_signed_v<T>)
      return sizeof(T) == 1 ? varShortInt : sizeof(T) == 2 ? varSmallint : sizeof(T) == 4 ? varInteger : varInt64;
    else
      return sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : sizeof(T) == 4 ? varLongWord : varUInt64;
  }
  static Variant FromInterface(quint16 code, TInterfacedObject* obj) noexcept {
    Variant v;
    v.FType = code;
    v.FData.Obj = obj;
    if (obj) {
      obj->AddRef();
      v.FManaged = 1;
    }
    return v;
  }
  void Release() noexcept {
    if (FManaged) FData.Obj->Release();
  }

  quint16 FType;
  quint8 FManaged;  // FData.Obj holds a reference
  Payload FData;
};

static_assert(sizeof(Variant) == 16);

// ---- type tests (all read through by-reference values) ----
quint16 VarType(const Variant& v);          // the full code, flags included, of the target
bool VarIsByRef(const Variant& v) noexcept;  // the value itself is by reference
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsArray(const Variant& v);
bool VarIsStr(const Variant& v);      // 8, 256, 258
bool VarIsOrdinal(const Variant& v);  // integer codes and Boolean
bool VarIsFloat(const Variant& v);    // Single, Double, Currency
bool VarIsNumeric(const Variant& v);  // ordinal or float
// "Empty", "Integer", "UnicodeString", "Array Integer", "ByRef Variant", ... (the names of the
// type-cast error message).
QString VarTypeAsText(quint16 code);

// ---- by reference ----
// Follows the chain to the first value that is not by reference and returns a 0x400C value
// pointing at it.
Variant VarMakeRef(Variant& v);
// The end of the 0x400C chain (a typed by-reference value ends it too). EVariantInvalidArgError
// for a chain that loops or is absurdly deep, or a null target.
const Variant& VarRefTarget(const Variant& v);
Variant& VarRefTarget(Variant& v);
// A copy of the value that `v` refers to (typed references read their storage); `v` itself
// when it is not by reference.
Variant VarDeref(const Variant& v);
// Stores the (dereferenced) value at the end of dest's chain: a 0x400C chain ends at a Variant
// that takes the value, a typed reference converts the value to its type and writes the
// storage; a value that is not by reference is simply replaced.
void VarAssignThroughRef(Variant& dest, const Variant& value);

// ---- standard conversions ----
Variant VarAsType(const Variant& v, quint16 code);
QString VarToStr(const Variant& v);  // Null gives ''
qint32 VarToInt(const Variant& v);
qint64 VarToInt64(const Variant& v);
quint64 VarToUInt64(const Variant& v);
double VarToDouble(const Variant& v);
bool VarToBool(const Variant& v);
Currency VarToCurrency(const Variant& v);
double VarToDateTime(const Variant& v);

// ---- safe arrays (up to 64 dimensions) ----
// `bounds` holds low and high bound of each dimension in turn ({0, 9} or {1, 3, 0, 4});
// a dimension may be empty (high = low - 1). EVariantArrayCreateError for an odd or empty
// bound list, more than 64 dimensions, a bad element code or too many elements.
Variant VarArrayCreate(std::span<const qint32> bounds, quint16 elementType);
Variant VarArrayCreate(std::initializer_list<qint32> bounds, quint16 elementType);
// A one-dimensional, 0-based array of varVariant holding copies of `values`.
Variant VarArrayOf(std::span<const Variant> values);
Variant VarArrayOf(std::initializer_list<Variant> values);
// 0 when `v` is no array.
int VarArrayDimCount(const Variant& v);
// `dim` is 1-based. EVariantInvalidArgError when `v` is no array, EVariantBadIndexError for a
// bad dimension.
qint32 VarArrayLowBound(const Variant& v, int dim);
qint32 VarArrayHighBound(const Variant& v, int dim);
quint16 VarArrayElementType(const Variant& v);  // EVariantInvalidArgError when no array
qint64 VarArrayElementCount(const Variant& v);  // EVariantInvalidArgError when no array
// One index per dimension (EVariantInvalidArgError when the count differs, or `v` is no array);
// EVariantBadIndexError when an index lies outside its bounds.
Variant VarArrayGet(const Variant& v, std::span<const qint32> indices);
Variant VarArrayGet(const Variant& v, std::initializer_list<qint32> indices);
// Converts `value` to the element type (varVariant elements take a dereferenced copy) and
// stores it; detaches a shared payload first. Follows by-reference values to the array.
void VarArrayPut(Variant& v, const Variant& value, std::span<const qint32> indices);
void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<qint32> indices);
// Direct element access for the common case of a one-dimensional array held directly (not
// through a reference) with an index inside its bounds; null in every other case, which the
// caller leaves to VarArrayGet and VarArrayPut. The element for writing exists only for arrays
// of Variant elements, and its array is unshared first as VarArrayPut unshares it.
const Variant* VarArrayElementAt(const Variant& v, qint32 index) noexcept;
Variant* VarArrayElementForWrite(Variant& v, qint32 index);
// New high bound of the last dimension; elements kept, new ones default.
void VarArrayRedim(Variant& v, qint32 highBound);

// ---- operations (see the profile at the top) ----
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// VarAdd, VarSub, VarMul and VarCompare are defined inline further down.
Variant VarDiv(const Variant& a, const Variant& b);  // always floating
Variant VarIntDiv(const Variant& a, const Variant& b);
Variant VarMod(const Variant& a, const Variant& b);
Variant VarNeg(const Variant& a);
Variant VarNot(const Variant& a);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarShl(const Variant& a, const Variant& b);
Variant VarShr(const Variant& a, const Variant& b);
// VarCompare(a, b) == vrEqual.
bool VarEquals(const Variant& a, const Variant& b);
// Empty only equals Empty and Null only Null; otherwise VarEquals.
bool VarSameValue(const Variant& a, const Variant& b);

namespace variant_detail {
Variant AddSlow(const Variant& a, const Variant& b);
Variant SubSlow(const Variant& a, const Variant& b);
Variant MulSlow(const Variant& a, const Variant& b);
TVariantRelationship CompareSlow(const Variant& a, const Variant& b);
// Reports the floating-point condition of a result `r` of operands `x` and `y` that is not
// finite, and returns it as a Double when the condition is masked.
Variant NonFiniteResult(double r, double x, double y);
// `r` as a Double; only results that are not finite take the long way.
inline Variant DoubleResult(double r, double x, double y) {
  if (std::isfinite(r)) [[likely]] return Variant(r);
  return NonFiniteResult(r, x, y);
}
}  // namespace variant_detail

// The common Integer and Double cases stay inline; everything else goes the long way.
inline Variant VarAdd(const Variant& a, const Variant& b) {
  if (a.VType() == varInteger && b.VType() == varInteger) {
    const qint64 r = qint64(a.VInteger()) + b.VInteger();
    return r == qint32(r) ? Variant(qint32(r)) : Variant(r);
  }
  if (a.VType() == varDouble && b.VType() == varDouble) {
    const double x = a.VDouble(), y = b.VDouble();
    return variant_detail::DoubleResult(x + y, x, y);
  }
  return variant_detail::AddSlow(a, b);
}
inline Variant VarSub(const Variant& a, const Variant& b) {
  if (a.VType() == varInteger && b.VType() == varInteger) {
    const qint64 r = qint64(a.VInteger()) - b.VInteger();
    return r == qint32(r) ? Variant(qint32(r)) : Variant(r);
  }
  if (a.VType() == varDouble && b.VType() == varDouble) {
    const double x = a.VDouble(), y = b.VDouble();
    return variant_detail::DoubleResult(x - y, x, y);
  }
  return variant_detail::SubSlow(a, b);
}
inline Variant VarMul(const Variant& a, const Variant& b) {
  if (a.VType() == varInteger && b.VType() == varInteger) {
    const qint64 r = qint64(a.VInteger()) * b.VInteger();
    return r == qint32(r) ? Variant(qint32(r)) : Variant(r);
  }
  if (a.VType() == varDouble && b.VType() == varDouble) {
    const double x = a.VDouble(), y = b.VDouble();
    return variant_detail::DoubleResult(x * y, x, y);
  }
  return variant_detail::MulSlow(a, b);
}
inline TVariantRelationship VarCompare(const Variant& a, const Variant& b) {
  if (a.VType() == varInteger && b.VType() == varInteger)
    return a.VInteger() < b.VInteger() ? vrLessThan : a.VInteger() == b.VInteger() ? vrEqual : vrGreaterThan;
  return variant_detail::CompareSlow(a, b);
}

// C++ operators over the functions above.
inline Variant operator+(const Variant& a, const Variant& b) { return VarAdd(a, b); }
inline Variant operator-(const Variant& a, const Variant& b) { return VarSub(a, b); }
inline Variant operator*(const Variant& a, const Variant& b) { return VarMul(a, b); }
inline Variant operator/(const Variant& a, const Variant& b) { return VarDiv(a, b); }
inline Variant operator%(const Variant& a, const Variant& b) { return VarMod(a, b); }
inline Variant operator-(const Variant& a) { return VarNeg(a); }
inline bool operator==(const Variant& a, const Variant& b) { return VarCompare(a, b) == vrEqual; }
inline bool operator!=(const Variant& a, const Variant& b) { return VarCompare(a, b) != vrEqual; }
inline bool operator<(const Variant& a, const Variant& b) { return VarCompare(a, b) == vrLessThan; }
inline bool operator>(const Variant& a, const Variant& b) { return VarCompare(a, b) == vrGreaterThan; }
inline bool operator<=(const Variant& a, const Variant& b) {
  const auto r = VarCompare(a, b);
  return r == vrLessThan || r == vrEqual;
}
inline bool operator>=(const Variant& a, const Variant& b) {
  const auto r = VarCompare(a, b);
  return r == vrGreaterThan || r == vrEqual;
}
