/*
 * Stores a multi-dimensional array as one flat vector of Variants and maps index lists to
 * positions in it. The constructor validates the bounds and records a low bound and count per
 * dimension; LinearIndex and RedimLast rely on those counts matching the vector's length. Invalid
 * bounds and failed element allocations both end in RaiseArrayCreate.
 */
#include "platform/rtl/safearray.h"

#include "platform/rtl/variant_internal.h"

#include <new>

using namespace variant_detail;

namespace {

std::vector<Variant> MakeElements(qint64 count, quint16 elementType) {
  try {
    return std::vector<Variant>(size_t(count), Variant::DefaultOf(elementType));
  } catch (const std::bad_alloc&) {
    RaiseArrayCreate();
  }
}

}  // namespace

SafeArray::SafeArray(std::span<const qint32> bounds, quint16 elementType) : FElementType(elementType) {
  if (bounds.empty() || bounds.size() % 2 != 0 || bounds.size() / 2 > size_t(MaxDims)) RaiseArrayCreate();
  if (!IsElementCode(elementType)) RaiseArrayCreate();
  qint64 total = 1;
  FBounds.reserve(bounds.size() / 2);
  for (size_t i = 0; i < bounds.size(); i += 2) {
    // A high bound one below the low bound gives count 0, an empty dimension; anything lower is
    // rejected.
    const qint64 count = qint64(bounds[i + 1]) - qint64(bounds[i]) + 1;
    if (count < 0) RaiseArrayCreate();
    FBounds.push_back(Bound{bounds[i], count});
    total *= count;  // both factors stay below 2^32 after the check, so this cannot overflow
    if (total > MaxElements) RaiseArrayCreate();
  }
  FElements = MakeElements(total, elementType);
}

qint64 SafeArray::LinearIndex(std::span<const qint32> indices) const {
  if (indices.size() != FBounds.size()) RaiseInvalidArg();
  qint64 linear = 0;
  qint64 stride = 1;
  for (size_t d = 0; d < FBounds.size(); ++d) {
    const qint64 off = qint64(indices[d]) - FBounds[d].Low;
    if (off < 0 || off >= FBounds[d].Count) RaiseBadIndex();
    // With counts 3 and 4 and low bounds of 0, indices (1, 2) give 1 + 2 * 3 = 7.
    linear += off * stride;
    stride *= FBounds[d].Count;
  }
  return linear;
}

TIntfPtr<SafeArray> SafeArray::ConvertedTo(quint16 elementType) const {
  if (!IsElementCode(elementType)) RaiseBadVarType();
  TIntfPtr<SafeArray> copy(new SafeArray(*this));
  copy->FElementType = elementType;
  // Converts the copy in place, so a conversion that raises leaves this array as it was.
  if (elementType != varVariant)
    for (Variant& e : copy->FElements) e = VarAsType(e, elementType);
  return copy;
}

void SafeArray::RedimLast(qint32 highBound) {
  Bound& last = FBounds.back();
  const qint64 count = qint64(highBound) - last.Low + 1;
  if (count < 0) RaiseArrayCreate();
  qint64 inner = 1;
  for (size_t d = 0; d + 1 < FBounds.size(); ++d) inner *= FBounds[d].Count;
  const qint64 total = inner * count;
  if (total > MaxElements) RaiseArrayCreate();
  try {
    FElements.resize(size_t(total), Variant::DefaultOf(FElementType));
  } catch (const std::bad_alloc&) {
    RaiseArrayCreate();
  }
  // Set only after the resize, so an error raised above leaves the old count in force.
  last.Count = count;
}
