// The payload of a Variant array: up to 64 dimensions with a low bound and an element count
// each, and the elements stored as Variants of the element type.
//
// Elements are laid out with the first index varying fastest, so resizing the last dimension
// keeps every element in place. A SafeArray is shared between the Variant copies that hold it;
// writers detach first (see VarArrayPut), so a SafeArray with more than one holder is never
// changed.
#pragma once

#include "platform/rtl/interfaces.h"
#include "platform/rtl/variant.h"

#include <span>
#include <vector>

class SafeArray final : public TInterfacedObject {
public:
  static constexpr int MaxDims = 64;
  // Upper limit of the element count of one array.
  static constexpr qint64 MaxElements = qint64(1) << 27;

  struct Bound {
    qint32 Low = 0;
    qint64 Count = 0;
  };

  // `bounds` as for VarArrayCreate (low, high pairs). EVariantArrayCreateError when invalid.
  SafeArray(std::span<const qint32> bounds, quint16 elementType);
  SafeArray(const SafeArray& other) = default;

  quint16 ElementType() const noexcept { return FElementType; }
  int DimCount() const noexcept { return int(FBounds.size()); }
  // `dim` is 0-based here.
  const Bound& DimBound(int dim) const noexcept { return FBounds[size_t(dim)]; }
  qint64 ElementCount() const noexcept { return qint64(FElements.size()); }

  // Linear position of `indices`: EVariantInvalidArgError for a wrong index count,
  // EVariantBadIndexError for an index out of bounds.
  qint64 LinearIndex(std::span<const qint32> indices) const;

  const Variant& At(qint64 linear) const noexcept { return FElements[size_t(linear)]; }
  Variant& At(qint64 linear) noexcept { return FElements[size_t(linear)]; }
  std::span<const Variant> Elements() const noexcept { return FElements; }

  // A new array with the same bounds whose elements are converted to `elementType` (the
  // standard conversion; varVariant keeps them as they are).
  TIntfPtr<SafeArray> ConvertedTo(quint16 elementType) const;

  // Changes the element count of the last dimension; new elements are the default of the type.
  void RedimLast(qint32 highBound);

private:
  quint16 FElementType;
  std::vector<Bound> FBounds;
  std::vector<Variant> FElements;
};
