/*
 * Checks how a parsed JSON answer is walked by path and read back as text, using one document that
 * holds nesting, a null and a repeated name.
 */
#include "services/network/json_answer.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TJSONValue> Parse(const char* text) { return TJSONValue::MakeRoot(ParseJson(QString::fromUtf8(text))); }

TEST(JsonAnswer, PathsMembersAndElements) {
  auto root = Parse(R"({"a":{"b":[10,"x\u00fc",{"c":true}]},"n":null,"a":2})");
  ASSERT_TRUE(root);
  auto* object = dynamic_cast<TJSONObject*>(root.get());
  ASSERT_TRUE(object);
  // The repeated "a" is counted, though a lookup reaches the first one.
  EXPECT_EQ(object->Count(), 3);
  struct TCase {
    const char* Path;
    const char* Value;  // null: not found
  };
  // A bad or out-of-range index, an unclosed bracket and a step into null must find nothing. The
  // object "a" is found, but its value text is empty.
  for (const TCase& c : {TCase{"a.b[0]", "10"}, TCase{"a.b[1]", "x\u00fc"}, TCase{"a.b[2].c", "true"}, TCase{"n", "null"},
                         TCase{"a.b[3]", nullptr}, TCase{"a.b[-1]", nullptr}, TCase{"a.b[x]", nullptr}, TCase{"a.b[0", nullptr},
                         TCase{"a.c", nullptr}, TCase{"n.x", nullptr}, TCase{"a", ""}}) {
    TJSONValue* v = root->FindValue(QString::fromUtf8(c.Path));
    if (!c.Value) {
      EXPECT_EQ(v, nullptr) << c.Path;
      continue;
    }
    ASSERT_TRUE(v) << c.Path;
    EXPECT_EQ(v->Value(), QString::fromUtf8(c.Value)) << c.Path;
  }
  // One view per node; the first member of a repeated name.
  EXPECT_EQ(root->FindValue(QStringLiteral("a.b")), object->GetValue(QStringLiteral("a"))->FindValue(QStringLiteral("b")));
  EXPECT_EQ(root->FindValue(QString()), root.get());
  auto* array = dynamic_cast<TJSONArray*>(root->FindValue(QStringLiteral("a.b")));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->Count(), 3);
  EXPECT_EQ(array->Get(3), nullptr);
  // ToJSON escapes "ü" to plain ASCII; ToString keeps it as it is.
  EXPECT_EQ(array->Get(1)->ToJSON(), QStringLiteral("\"x\\u00FC\""));
  EXPECT_EQ(array->Get(1)->ToString(), QStringLiteral("\"x\u00fc\""));
  EXPECT_TRUE(root->FindValue(QStringLiteral("n"))->Null());
  EXPECT_EQ(TJSONValue::MakeRoot(nullptr), nullptr);
}

}  // namespace
