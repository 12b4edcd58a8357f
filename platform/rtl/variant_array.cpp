// Safe-array functions of the Variant.
#include "platform/rtl/safearray.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/variant_internal.h"

using namespace variant_detail;

namespace {

// The array that `v` (or its reference target) holds; EVariantInvalidArgError when none.
const SafeArray& ArrayOf(const Variant& v, Variant& tmp) {
  // The returned reference may point into `tmp`, so the caller owns `tmp` and must keep it alive
  // as long as it uses the array.
  const Variant& s = Resolve(v, tmp);
  if (!(s.VType() & varArray)) RaiseInvalidArg();
  return *VariantAccess::Array(s);
}

// The Variant holding the array `v` refers to, its payload unshared.
SafeArray& WritableArray(Variant& v) {
  Variant& target = VarRefTarget(v);
  if (!(target.VType() & varArray) || target.IsByRef()) RaiseInvalidArg();
  SafeArray* arr = VariantAccess::Array(target);
  // Copy on write: an array that others also hold is duplicated first, so they keep their old
  // elements. References taken from the array before this call may belong to the old block.
  if (arr->RefCount() > 1) {
    auto* copy = new SafeArray(*arr);
    VariantAccess::SetArray(target, copy);
    arr = copy;
  }
  return *arr;
}

// `dim` counts from 1 while DimBound counts from 0, so dimension 1 reads DimBound(0).
const SafeArray::Bound& DimOf(const Variant& v, int dim, Variant& tmp) {
  const SafeArray& arr = ArrayOf(v, tmp);
  if (dim < 1 || dim > arr.DimCount()) RaiseBadIndex();
  return arr.DimBound(dim - 1);
}

}  // namespace

Variant VarArrayCreate(std::span<const qint32> bounds, quint16 elementType) {
  auto* arr = new SafeArray(bounds, elementType);  // raises before anything is owned
  return VariantAccess::Managed(quint16(varArray | elementType), arr);
}

Variant VarArrayCreate(std::initializer_list<qint32> bounds, quint16 elementType) {
  return VarArrayCreate(std::span<const qint32>(bounds.begin(), bounds.size()), elementType);
}

Variant VarArrayOf(std::span<const Variant> values) {
  // The size is checked before it is narrowed to qint32 below. Three values give the bounds 0..2,
  // and an empty list gives 0..-1.
  if (values.size() > size_t(SafeArray::MaxElements)) RaiseArrayCreate();
  const qint32 bounds[2] = {0, qint32(values.size()) - 1};
  Variant result = VarArrayCreate(bounds, varVariant);
  SafeArray* arr = VariantAccess::Array(result);
  // Elements are stored dereferenced, so the array does not depend on variables its inputs
  // referred to.
  for (size_t i = 0; i < values.size(); ++i) arr->At(qint64(i)) = VarDeref(values[i]);
  return result;
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  return VarArrayOf(std::span<const Variant>(values.begin(), values.size()));
}

// Returns 0 for a non-array instead of raising, so it can serve as a test before the other calls.
int VarArrayDimCount(const Variant& v) {
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  if (!(s.VType() & varArray)) return 0;
  return VariantAccess::Array(s)->DimCount();
}

qint32 VarArrayLowBound(const Variant& v, int dim) {
  Variant tmp;
  return DimOf(v, dim, tmp).Low;
}

qint32 VarArrayHighBound(const Variant& v, int dim) {
  Variant tmp;
  const SafeArray::Bound& b = DimOf(v, dim, tmp);
  // A dimension with Low 5 and Count 3 ends at 7; one with Count 0 ends at Low - 1.
  return qint32(b.Low + b.Count - 1);
}

quint16 VarArrayElementType(const Variant& v) {
  Variant tmp;
  return ArrayOf(v, tmp).ElementType();
}

qint64 VarArrayElementCount(const Variant& v) {
  Variant tmp;
  return ArrayOf(v, tmp).ElementCount();
}

Variant VarArrayGet(const Variant& v, std::span<const qint32> indices) {
  Variant tmp;
  const SafeArray& arr = ArrayOf(v, tmp);
  return arr.At(arr.LinearIndex(indices));
}

Variant VarArrayGet(const Variant& v, std::initializer_list<qint32> indices) {
  return VarArrayGet(v, std::span<const qint32>(indices.begin(), indices.size()));
}

void VarArrayPut(Variant& v, const Variant& value, std::span<const qint32> indices) {
  Variant tmp;
  const SafeArray& current = ArrayOf(v, tmp);
  // The linear index stays usable after detaching, because the copy has the same bounds.
  const qint64 linear = current.LinearIndex(indices);  // a bad index fails before anything changes
  const quint16 elem = current.ElementType();
  // Convert before detaching: `value` may be this very array or one of its elements.
  Variant converted = elem == varVariant ? VarDeref(value) : VarAsType(value, elem);
  WritableArray(v).At(linear) = std::move(converted);
}

void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<qint32> indices) {
  VarArrayPut(v, value, std::span<const qint32>(indices.begin(), indices.size()));
}

// Reports every mismatch as null rather than raising: a non-array, a reference, more than one
// dimension, or an index out of bounds. References are not followed.
const Variant* VarArrayElementAt(const Variant& v, qint32 index) noexcept {
  if (!(v.VType() & varArray) || v.IsByRef()) return nullptr;
  const SafeArray* arr = VariantAccess::Array(v);
  if (arr->DimCount() != 1) return nullptr;
  const SafeArray::Bound& b = arr->DimBound(0);
  // Widened to 64 bits because the difference of two qint32 values can overflow 32.
  const qint64 off = qint64(index) - b.Low;
  if (off < 0 || off >= b.Count) return nullptr;
  return &arr->At(off);
}

Variant* VarArrayElementForWrite(Variant& v, qint32 index) {
  // Only arrays of Variants qualify, since a caller writing through the pointer bypasses the
  // element conversion that VarArrayPut does.
  if (v.VType() != (varArray | varVariant)) return nullptr;
  // Checked before detaching, so a bad index never costs a copy. The pointer itself is dropped
  // because WritableArray may replace the block.
  if (!VarArrayElementAt(v, index)) return nullptr;
  SafeArray& arr = WritableArray(v);
  return &arr.At(qint64(index) - arr.DimBound(0).Low);
}

void VarArrayRedim(Variant& v, qint32 highBound) {
  {
    // `tmp` ends with this block, before WritableArray looks at the reference count, so nothing it
    // holds counts as a sharer.
    Variant tmp;
    (void)ArrayOf(v, tmp);
  }
  WritableArray(v).RedimLast(highBound);
}
