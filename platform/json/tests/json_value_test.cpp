/*
 * Checks how JSON values behave when built and changed in memory: order and duplicates in objects,
 * ownership, index bounds, equality and the fallbacks of the getters. Content is mostly compared
 * as one line of text through Compact, which shows order, duplicates and nulls at once. The reader
 * supplies the starting values of the clone, equality and getter tests, so a change in the reader
 * or the writer can make these tests fail too.
 */
#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"
#include "platform/json/json_writer.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString Compact(const JsonValue& v) { return WriteJson(v, JsonStyle::Raw); }

TEST(JsonObjectTest, KeepsInsertionOrderAndDuplicates) {
  JsonObject o;
  o.AddInteger("b", 1);
  o.AddInteger("a", 2);
  o.AddInteger("b", 3);  // appended although "b" exists
  EXPECT_EQ(o.Count(), 3);
  EXPECT_EQ(Compact(o), "{\"b\":1,\"a\":2,\"b\":3}");
  EXPECT_EQ(o.Find("b")->AsInteger(), 1);  // first match
  EXPECT_EQ(o.IndexOf("a"), 1);
  EXPECT_EQ(o.Find("B"), nullptr);  // exact, case-sensitive
  EXPECT_EQ(o.IndexOf("missing"), -1);

  EXPECT_TRUE(o.Remove("b"));  // removes the first "b" only
  EXPECT_EQ(Compact(o), "{\"a\":2,\"b\":3}");
  EXPECT_TRUE(o.Remove("b"));
  EXPECT_FALSE(o.Remove("b"));
  EXPECT_EQ(Compact(o), "{\"a\":2}");
}

TEST(JsonObjectTest, SetReplacesFirstInPlaceOrAppends) {
  JsonObject o;
  o.AddInteger("x", 1);
  o.AddInteger("y", 2);
  o.AddInteger("x", 3);
  o.Set("x", std::make_unique<JsonString>("new"));
  EXPECT_EQ(Compact(o), "{\"x\":\"new\",\"y\":2,\"x\":3}");
  o.Set("z", std::make_unique<JsonBoolean>(true));
  EXPECT_EQ(Compact(o), "{\"x\":\"new\",\"y\":2,\"x\":3,\"z\":true}");
}

// Add, Set, Insert and Replace each turn a null pointer into a JSON null. The writer relies on
// this: it dereferences the elements and members it visits without a check.
TEST(JsonObjectTest, EmptyValueIsStoredAsNull) {
  JsonObject o;
  o.Add("a", nullptr);
  o.Set("b", nullptr);
  JsonArray a;
  a.Add(nullptr);
  a.Insert(0, nullptr);
  EXPECT_TRUE(a.Replace(1, nullptr));
  EXPECT_EQ(Compact(o), "{\"a\":null,\"b\":null}");
  EXPECT_EQ(Compact(a), "[null,null]");
}

TEST(JsonObjectTest, TakeDetachesFirstMember) {
  JsonObject o;
  o.AddObject("cfg")->AddString("k", "v");
  o.AddInteger("cfg", 2);
  // Take hands over ownership, so the detached object can still be read once it has left o. The
  // second cfg then becomes the first match.
  std::unique_ptr<JsonValue> taken = o.Take("cfg");
  ASSERT_TRUE(taken && taken->IsObject());
  EXPECT_EQ(taken->AsObject()->GetString("k"), "v");
  EXPECT_EQ(Compact(o), "{\"cfg\":2}");
  EXPECT_EQ(o.Take("nothing"), nullptr);
}

TEST(JsonObjectTest, OutOfRangeAccessIsHarmless) {
  JsonObject o;
  o.AddInteger("a", 1);
  EXPECT_EQ(o.NameAt(1), QString());
  EXPECT_EQ(o.ValueAt(-1), nullptr);
  EXPECT_FALSE(o.RemoveAt(5));
  JsonArray a;
  a.AddInteger(1);
  EXPECT_EQ(a.At(1), nullptr);
  EXPECT_EQ(a.At(-1), nullptr);
  EXPECT_FALSE(a.RemoveAt(1));
  EXPECT_EQ(a.TakeAt(3), nullptr);
  EXPECT_FALSE(a.Replace(-1, std::make_unique<JsonNull>()));
  // From [1], index 99 appends 2 and index -5 puts 0 in front. Insert clamps a bad index, where
  // Replace, RemoveAt and TakeAt refuse it.
  a.Insert(99, std::make_unique<JsonNumber>(2));   // clamped to the end
  a.Insert(-5, std::make_unique<JsonNumber>(0));   // clamped to the front
  EXPECT_EQ(Compact(a), "[0,1,2]");
}

TEST(JsonCloneTest, DeepCopyIsIndependent) {
  auto original = ParseJson(QByteArray(R"({"a":[1,{"b":"x"}],"a":2.5,"n":null})"));
  ASSERT_TRUE(original);
  std::unique_ptr<JsonValue> copy = original->Clone();
  EXPECT_TRUE(copy->Equals(*original));
  EXPECT_EQ(Compact(*copy), Compact(*original));

  // GetArray finds the first a, which is the array and not the later 2.5. A change this deep
  // inside the copy is what tells a full copy from one that shares its inner nodes.
  copy->AsObject()->GetArray("a")->At(1)->AsObject()->Set("b", std::make_unique<JsonString>("changed"));
  copy->AsObject()->Remove("n");
  EXPECT_EQ(Compact(*original), R"({"a":[1,{"b":"x"}],"a":2.5,"n":null})");
  EXPECT_FALSE(copy->Equals(*original));
}

TEST(JsonEqualsTest, IsStructuralAndOrderSensitive) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {R"({"a":1,"b":2})", R"({"a":1,"b":2})", true},
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", false},  // member order counts
      {R"({"a":1,"a":1})", R"({"a":1})", false},
      {"1", "1.0", false},  // integer and float kept apart
      {"1.5", "15e-1", true},
      {"[1,[2]]", "[1,[2]]", true},
      {"[]", "{}", false},
      {"\"a\"", "\"a\"", true},
      {"null", "false", false},
  };
  for (const auto& c : cases) {
    auto a = ParseJson(QByteArray(c.a));
    auto b = ParseJson(QByteArray(c.b));
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(a->Equals(*b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(JsonGettersTest, NeverThrowAndFallBackToDefaults) {
  auto doc = ParseJsonObject(QByteArray(
      R"({"i":42,"f":-2.9,"big":1e300,"s":"text","t":true,"n":null,"o":{},"a":[],"i":7})"));
  ASSERT_TRUE(doc);
  const JsonObject& o = *doc;
  EXPECT_EQ(o.GetInteger("i"), 42);         // first of the duplicates
  EXPECT_EQ(o.GetInteger("f"), -2);         // truncated toward zero
  EXPECT_EQ(o.GetInteger("big", -1), -1);   // does not fit
  EXPECT_EQ(o.GetInteger("s", 5), 5);
  EXPECT_EQ(o.GetInteger("missing", 9), 9);
  EXPECT_DOUBLE_EQ(o.GetFloat("i"), 42.0);
  EXPECT_DOUBLE_EQ(o.GetFloat("t", 1.5), 1.5);
  EXPECT_EQ(o.GetString("s"), "text");
  EXPECT_EQ(o.GetString("i", "def"), "def");  // a number is not a string
  EXPECT_EQ(o.GetString("n", "def"), "def");
  EXPECT_TRUE(o.GetBoolean("t"));
  EXPECT_TRUE(o.GetBoolean("i", true));
  EXPECT_NE(o.GetObject("o"), nullptr);
  // The container getters answer null for a member of another kind or a missing one, so a caller
  // must check the result before using it.
  EXPECT_EQ(o.GetObject("a"), nullptr);
  EXPECT_NE(o.GetArray("a"), nullptr);
  EXPECT_EQ(o.GetArray("missing"), nullptr);

  JsonNumber nan(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.AsInteger(3), 3);
  // The largest qint64, 2^63 - 1, has no exact double and rounds up to 2^63, so an upper bound
  // made from it with <= would let this value through.
  JsonNumber edge(9223372036854775808.0);  // 2^63 is just out of range
  EXPECT_EQ(edge.AsInteger(3), 3);
  // -2^63 is exact as a double and is the smallest qint64, so the lower bound is inclusive while
  // the upper one is not.
  JsonNumber low(-9223372036854775808.0);
  EXPECT_EQ(low.AsInteger(), std::numeric_limits<qint64>::min());
}

TEST(JsonNumberTest, KindFollowsTheLastSetter) {
  JsonNumber n(qint64(5));
  EXPECT_TRUE(n.IsInteger());
  n.SetFloat(2.5);
  EXPECT_TRUE(n.IsFloat());
  EXPECT_EQ(n.ToJson(), "2.5");
  n.SetInteger(-7);
  EXPECT_TRUE(n.IsInteger());
  EXPECT_EQ(n.ToJson(), "-7");
}

}  // namespace
