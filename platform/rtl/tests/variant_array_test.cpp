// Safe arrays held by Variants.
#include "platform/rtl/safearray.h"
#include "platform/rtl/tests/variant_test_util.h"

#include <vector>

namespace {

TEST(VariantArray, CreateGivesBoundsAndDefaultElements) {
  // Bounds are low and high pairs, one per dimension: 1..3 has 3 elements and -2..2 has 5, which
  // gives the 15 checked below.
  const Variant a = VarArrayCreate({1, 3, -2, 2}, varInteger);
  EXPECT_EQ(a.VType(), varArray | varInteger);
  EXPECT_EQ(VarArrayDimCount(a), 2);
  EXPECT_EQ(VarArrayLowBound(a, 1), 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  EXPECT_EQ(VarArrayLowBound(a, 2), -2);
  EXPECT_EQ(VarArrayHighBound(a, 2), 2);
  EXPECT_EQ(VarArrayElementCount(a), 15);
  EXPECT_EQ(VarArrayElementType(a), varInteger);
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {3, -2}), Variant(0)));

  // Fresh elements depend on the element type: zero for integers, an empty text that keeps its
  // code for varOleStr, and Empty for varVariant.
  const Variant s = VarArrayCreate({0, 1}, varOleStr);
  EXPECT_TRUE(SameVariant(VarArrayGet(s, {0}), Variant::FromString(QString(), varOleStr)));
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(VarArrayCreate({0, 0}, varVariant), {0})));

  // An empty dimension is allowed; every index is then out of bounds.
  const Variant e = VarArrayCreate({5, 4}, varVariant);
  // High may be one less than low: 4 - 5 + 1 = 0 elements. Even the low bound 5 is then no valid
  // index.
  EXPECT_EQ(VarArrayElementCount(e), 0);
  EXPECT_EQ(VarArrayHighBound(e, 1), 4);
  EXPECT_EQ(RaisedClass([&] { VarArrayGet(e, {5}); }), "EVariantBadIndexError");

  // 64 dimensions is the limit.
  std::vector<qint32> bounds(128, 0);
  // 128 zeros make 64 pairs of 0..0, one element each, so the element count stays 1 and only the
  // number of dimensions is tested. 130 zeros make 65 pairs.
  EXPECT_EQ(VarArrayDimCount(VarArrayCreate(bounds, varByte)), 64);
  bounds.resize(130, 0);
  EXPECT_EQ(RaisedClass([&] { VarArrayCreate(bounds, varByte); }), "EVariantArrayCreateError");
}

TEST(VariantArray, BadCreateArgumentsRaise) {
  // Bounds and type faults all raise the same class. In the last two rows the count is the
  // problem: 0..0x7FFFFFFF holds 2^31 elements, squared 2^62, and the full qint32 range holds
  // 2^32, one more than 32 bits can count.
  const struct {
    std::vector<qint32> Bounds;
    quint16 Type;
  } bad[] = {
      {{}, varInteger},
      {{0}, varInteger},
      {{0, 1, 2}, varInteger},
      {{5, 3}, varInteger},                         // high < low - 1
      {{0, 1}, varEmpty},                           // no element type
      {{0, 1}, varNull},
      {{0, 1}, varArray | varInteger},
      {{0, 1}, 0x0777},
      {{0, 0x7FFFFFFF, 0, 0x7FFFFFFF}, varByte},    // far too many elements
      {{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}, varByte},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::PrintToString(b.Bounds));
    EXPECT_EQ(RaisedClass([&] { VarArrayCreate(b.Bounds, b.Type); }), "EVariantArrayCreateError");
  }
  EXPECT_EQ(RaisedMessage([] { VarArrayCreate({0}, varInteger); }),
            QStringLiteral("Error creating variant or safe array"));
}

TEST(VariantArray, GetAndPutByIndexVector) {
  Variant a = VarArrayCreate({0, 2, 1, 2}, varDouble);
  // Each element gets a value that names its index, i * 10 + j, so {2, 1} holds 21 and {0, 2}
  // holds 2; swapped dimensions would show.
  for (qint32 i = 0; i <= 2; ++i)
    for (qint32 j = 1; j <= 2; ++j) VarArrayPut(a, Variant(i * 10 + j), {i, j});
  // Stored in the element type, read back exactly.
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {2, 1}), Variant(21.0)));
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {0, 2}), Variant(2.0)));
  // Text is converted to the element type when stored, so a Double comes back.
  VarArrayPut(a, Variant("1.5"), {1, 1});
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {1, 1}), Variant(1.5)));

  // An index outside the bounds and a wrong number of indexes raise different classes. {0, 0} is
  // out of bounds because the second dimension starts at 1.
  const struct {
    std::vector<qint32> Index;
    const char* Raises;
  } bad[] = {
      {{3, 1}, "EVariantBadIndexError"},
      {{0, 0}, "EVariantBadIndexError"},
      {{-1, 1}, "EVariantBadIndexError"},
      {{0, 3}, "EVariantBadIndexError"},
      {{0}, "EVariantInvalidArgError"},
      {{0, 1, 1}, "EVariantInvalidArgError"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::PrintToString(b.Index));
    EXPECT_EQ(RaisedClass([&] { VarArrayGet(a, b.Index); }), b.Raises);
    // The value 1 would convert to a Double, so only the index can make this raise.
    EXPECT_EQ(RaisedClass([&] { VarArrayPut(a, Variant(1), b.Index); }), b.Raises);
  }
  // A value that does not convert leaves the element as it was.
  EXPECT_EQ(RaisedClass([&] { VarArrayPut(a, Variant("abc"), {2, 2}); }), "EVariantTypeCastError");
  // 22 is what the filling loop stored at {2, 2}.
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {2, 2}), Variant(22.0)));

  Variant notArray(3);
  // Asking for the dimension count of a plain value gives 0, while the other array functions raise
  // on it.
  EXPECT_EQ(VarArrayDimCount(notArray), 0);
  EXPECT_EQ(RaisedClass([&] { VarArrayGet(notArray, {0}); }), "EVariantInvalidArgError");
  EXPECT_EQ(RaisedClass([&] { VarArrayPut(notArray, Variant(1), {0}); }), "EVariantInvalidArgError");
  EXPECT_EQ(RaisedClass([&] { VarArrayLowBound(notArray, 1); }), "EVariantInvalidArgError");
  // Dimensions are numbered from 1, so for this array of two both 3 and 0 are out of range.
  EXPECT_EQ(RaisedClass([&] { VarArrayHighBound(a, 3); }), "EVariantBadIndexError");
  EXPECT_EQ(RaisedClass([&] { VarArrayLowBound(a, 0); }), "EVariantBadIndexError");
}

TEST(VariantArray, CopiesAreValuesWithCopyOnWrite) {
  Variant a = VarArrayOf({1, 2, 3});
  Variant b = a;
  EXPECT_EQ(a.VArray(), b.VArray());  // shared until a write
  VarArrayPut(b, Variant(20), {1});
  // The write gave b a block of its own, so a still reads 2 at index 1.
  EXPECT_NE(a.VArray(), b.VArray());
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {1}), Variant(2)));
  EXPECT_TRUE(SameVariant(VarArrayGet(b, {1}), Variant(20)));
  const SafeArray* own = b.VArray();
  VarArrayPut(b, Variant(30), {2});  // sole holder: no new copy
  EXPECT_EQ(b.VArray(), own);

  // Storing an array into itself stores the value it had, not a loop.
  VarArrayPut(a, a, {0});
  // The element holds the array as it was before the store, so its own index 0 is still 1.
  const Variant inner = VarArrayGet(a, {0});
  EXPECT_TRUE(VarIsArray(inner));
  EXPECT_TRUE(SameVariant(VarArrayGet(inner, {0}), Variant(1)));
  EXPECT_TRUE(VarIsArray(VarArrayGet(a, {0})));

  // An element read out is a copy too.
  Variant nested = VarArrayOf({VarArrayOf({1})});
  Variant element = VarArrayGet(nested, {0});
  // This write must detach element from the block it shares with the array inside nested.
  VarArrayPut(element, Variant(5), {0});
  EXPECT_TRUE(SameVariant(VarArrayGet(VarArrayGet(nested, {0}), {0}), Variant(1)));
}

TEST(VariantArray, ArraysAreReachedThroughReferences) {
  Variant a = VarArrayCreate({0, 1}, varUString);
  Variant ref = Variant::MakeRef(&a);
  VarArrayPut(ref, Variant(12), {1});
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {1}), Variant("12")));
  EXPECT_EQ(VarArrayHighBound(ref, 1), 1);
  EXPECT_TRUE(VarIsArray(ref));
  // Resizing through the reference changes a itself, not a copy.
  VarArrayRedim(ref, 3);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);

  // Elements of varVariant arrays never keep a reference to a local.
  Variant local(4);
  Variant b = VarArrayCreate({0, 0}, varVariant);
  VarArrayPut(b, Variant::MakeRef(&local), {0});
  local = Variant(5);
  EXPECT_TRUE(SameVariant(VarArrayGet(b, {0}), Variant(4)));
  // The reference is read when VarArrayOf runs, and by then local is 5.
  EXPECT_TRUE(SameVariant(VarArrayGet(VarArrayOf({Variant::MakeRef(&local)}), {0}), Variant(5)));
}

TEST(VariantArray, RedimChangesTheLastDimensionAndKeepsElements) {
  Variant a = VarArrayCreate({0, 1, 1, 2}, varInteger);
  VarArrayPut(a, Variant(11), {0, 1});
  VarArrayPut(a, Variant(12), {1, 2});
  // Shares its block with a, so the resize below has to leave that block alone.
  Variant before = a;
  VarArrayRedim(a, 4);
  EXPECT_EQ(VarArrayHighBound(a, 2), 4);
  EXPECT_EQ(VarArrayHighBound(a, 1), 1);
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {0, 1}), Variant(11)));
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {1, 2}), Variant(12)));
  // Column 4 is new and starts at the default of the element type.
  EXPECT_TRUE(SameVariant(VarArrayGet(a, {1, 4}), Variant(0)));
  EXPECT_EQ(VarArrayHighBound(before, 2), 2);  // the earlier copy keeps its shape
  VarArrayRedim(a, 0);                          // shrink to no element in the last dimension
  EXPECT_EQ(VarArrayElementCount(a), 0);
  // The last dimension starts at 1, so 0 is the lowest high bound it can take; -1 is below low -
  // 1.
  EXPECT_EQ(RaisedClass([&] { VarArrayRedim(a, -1); }), "EVariantArrayCreateError");
  // 2 rows of 0x7FFFFFFF elements would make 4294967294.
  EXPECT_EQ(RaisedClass([&] { VarArrayRedim(a, 0x7FFFFFFF); }), "EVariantArrayCreateError");
  Variant n(1);
  EXPECT_EQ(RaisedClass([&] { VarArrayRedim(n, 3); }), "EVariantInvalidArgError");
}

}  // namespace
