// Record wrappers: the copy they hold, how script values find them, and the pool that owns
// and frees them.
#include "engine/registry/record_wrapper.h"
#include "engine/registry/tests/reflection_fixtures.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"

#include <gtest/gtest.h>

namespace {

TValue Point(double x, double y) { return TTypeOf<TRvPoint>::Box(TRvPoint{x, y}); }

// The cast is unchecked, so the wrapper must hold a TRvPoint.
const TRvPoint& PointOf(const TGenericRecordWrapper& w) { return *static_cast<const TRvPoint*>(w.Rec()); }

// The value is made from the address of the base part, and FromVar is expected to get back from it
// to the full wrapper.
Variant RefOf(const TGenericRecordWrapper* w) { return ObjectToVar(static_cast<const TwsRecordWrapper*>(w)); }

TEST(RecordWrapper, HoldsItsOwnCopyOfTheRecord) {
  const TValue value = Point(1.5, 2);
  TGenericRecordWrapper a(value), b(value);
  // Writes into the storage of a alone. The checks below show that neither b nor the source value
  // shares it.
  static_cast<TRvPoint*>(a.Rec())->X = 9;
  EXPECT_EQ(PointOf(a).X, 9);
  EXPECT_EQ(PointOf(b).X, 1.5);
  EXPECT_EQ(TTypeOf<TRvPoint>::Unbox(value).X, 1.5);
  EXPECT_EQ(a.RecordType(), TTypeOf<TRvPoint>::Get());
  EXPECT_EQ(a.RecordTypeName(), "TRvPoint");
  EXPECT_EQ(a.RecordValue().TypeInfo(), TTypeOf<TRvPoint>::Get());
  EXPECT_EQ(a.FieldValue("x").AsFloat(), 9);  // field names ignore case
  EXPECT_EQ(b.FieldValue("Y").AsFloat(), 2);
  EXPECT_THROW(a.FieldValue("Z"), EwsRuntimeError);

  // Built from the type alone, without a value, the record starts with both fields at 0.
  TGenericRecordWrapper zero(TTypeOf<TRvPoint>::Get());
  EXPECT_EQ(PointOf(zero).X, 0);
  EXPECT_EQ(PointOf(zero).Y, 0);
}

// A value of another type, an empty value and a null record type each raise the internal error, so
// a wrapper without a record cannot come into being.
TEST(RecordWrapper, RefusesWhatIsNoRecord) {
  EXPECT_THROW(TGenericRecordWrapper(TTypeOf<int>::Box(3)), EwsInternalError);
  EXPECT_THROW(TGenericRecordWrapper{TValue{}}, EwsInternalError);
  EXPECT_THROW(TGenericRecordWrapper(static_cast<const TRecordTypeInfo*>(nullptr)), EwsInternalError);
}

TEST(RecordWrapper, ScriptValuesFindOnlyLiveWrappers) {
  // The live-object table is shared by the process, so the test compares with the count at its
  // start instead of with 0.
  const int before = TwsLiveObjects::Count();
  auto* w = new TGenericRecordWrapper(Point(1, 2));
  EXPECT_EQ(TwsLiveObjects::Count(), before + 1);
  EXPECT_TRUE(TwsLiveObjects::ClassOf(w)->InheritsFrom(TwsRecordWrapper::HostClass()));
  EXPECT_EQ(TwsLiveObjects::ClassOf(w)->ClassName(), "TGenericRecordWrapper");
  const Variant ref = RefOf(w);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(ref), w);
  EXPECT_EQ(w->GetObjectReference(), static_cast<void*>(w));

  // Another live object, a number and the null reference are no wrappers.
  const TwsHostClass other("TOther");
  int plain = 0;
  // Makes the address live under an unrelated class, which shows that being live is not enough:
  // the class has to match as well.
  TwsLiveObjects::Register(&plain, &other);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(ObjectToVar(&plain)), nullptr);
  // The address belongs to a local variable and must leave the table before the test ends.
  TwsLiveObjects::Unregister(&plain);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(Variant(qint64(12345))), nullptr);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(Variant(qint64(0))), nullptr);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(Variant("abc")), nullptr);

  TwsRecordWrapper::Free(w);
  // The variant still holds the old address. It has to be looked up among the live objects and not
  // dereferenced, since the wrapper is gone.
  EXPECT_EQ(TGenericRecordWrapper::FromVar(ref), nullptr);
  EXPECT_THROW(VarToObject(ref), EwsRuntimeError);
  EXPECT_EQ(TwsLiveObjects::Count(), before);
  TwsRecordWrapper::Free(nullptr);
}

// What a collection keeps: each kind of root, and whether it keeps the wrapper it names.
TEST(RecordWrappers, SweepFreesWhatNoMarkedValueRefersTo) {
  struct Case {
    const char* Name;
    // Builds the value to be marked from a reference to the wrapper. The cases that make a
    // by-reference variant store their target in holder.
    std::function<Variant(const Variant& ref, Variant& holder)> Root;
    bool Follow;
    bool Kept;
  };
  const std::vector<Case> cases = {
      {"the object value itself", [](const Variant& r, Variant&) { return r; }, false, true},
      {"an element of an array", [](const Variant& r, Variant&) { return VarArrayOf({Variant(1), r}); }, false, true},
      {"an element of a nested array",
       [](const Variant& r, Variant&) { return VarArrayOf({VarArrayOf({r}), Variant("x")}); }, false, true},
      {"a followed reference", [](const Variant& r, Variant& h) { h = r; return Variant::MakeRef(&h); }, true, true},
      {"a reference not followed", [](const Variant& r, Variant& h) { h = r; return Variant::MakeRef(&h); }, false,
       false},
      {"another number", [](const Variant& r, Variant&) { return Variant(qint64(r.VInt64() + 8)); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int before = TwsLiveObjects::Count();
    TwsRecordWrappers pool;
    TGenericRecordWrapper* kept = pool.Adopt(std::make_unique<TGenericRecordWrapper>(Point(1, 2)));
    TGenericRecordWrapper* loose = pool.Adopt(std::make_unique<TGenericRecordWrapper>(Point(3, 4)));
    const Variant ref = RefOf(kept);
    // Lives outside the root function so that a reference to it still has a target when Mark reads
    // it.
    Variant holder;
    pool.Mark(c.Root(ref, holder), c.Follow);
    // The loose wrapper is never marked and is freed each time. The count is 1 when the other one
    // survives and 2 when both go.
    EXPECT_EQ(pool.Sweep(), c.Kept ? 1 : 2);
    EXPECT_EQ(pool.Count(), c.Kept ? 1 : 0);
    // Either pointer may already be dangling here, so it serves only as an address to look up.
    EXPECT_EQ(pool.Owns(kept), c.Kept);
    EXPECT_FALSE(pool.Owns(loose));
    EXPECT_EQ(TGenericRecordWrapper::FromVar(ref) != nullptr, c.Kept);
    // The marks last for one sweep only.
    EXPECT_EQ(pool.Sweep(), c.Kept ? 1 : 0);
    // By now both wrappers are freed in each case, although the pool itself still exists.
    EXPECT_EQ(TwsLiveObjects::Count(), before);
  }
}

TEST(RecordWrappers, OwnershipMovesAndEndsWithThePool) {
  const int before = TwsLiveObjects::Count();
  {
    TwsRecordWrappers first, second;
    TGenericRecordWrapper* w = first.Adopt(std::make_unique<TGenericRecordWrapper>(Point(1, 2)));
    TGenericRecordWrapper* v = first.Adopt(std::make_unique<TGenericRecordWrapper>(Point(5, 6)));
    EXPECT_EQ(w->Owner(), &first);
    // The wrapper still belongs to first while this unique_ptr is made. Adopt has to take it out
    // of the old pool, or both pools would free it.
    second.Adopt(std::unique_ptr<TGenericRecordWrapper>(w));
    EXPECT_EQ(w->Owner(), &second);
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.Count(), 1);
    // A script's Free takes the wrapper out of its pool.
    TwsRecordWrapper::Free(v);
    EXPECT_EQ(first.Count(), 0);
    // Nothing is left to free, so the wrapper released by the script is not deleted a second time.
    EXPECT_EQ(first.Sweep(), 0);
    EXPECT_EQ(TwsLiveObjects::Count(), before + 1);
  }
  // The one wrapper still live, w, was freed when second went out of scope.
  EXPECT_EQ(TwsLiveObjects::Count(), before);
}

}  // namespace
