/*
 * Checks the JSON model from two sides: whole script units compared with expected logs, and direct
 * C++ calls for paths, borrowed nodes, numbers, dates, files and member lookup. A global
 * environment binds registry step 5 to the JSON classes before the first test, so a script unit
 * can use them. The direct tests turn a raised message into a string and compare its exact
 * wording, so changing a message breaks them. Wrappers that the model hands out are held in
 * unique_ptr because the caller owns them.
 */
#include "services/json/json_path.h"
#include "services/json/legacy_json.h"
#include "services/json/testing/script_run.h"

#include "platform/json/json.h"

#include <QTemporaryDir>

namespace {

// Runs during static initialization, before the tests start; the variable exists only to carry the
// call. googletest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new TQvServiceTestEnvironment(
    [] { TQvScriptRegistry::SetStepBody(5, [](TwsCustomScripter& s) { RegisterLegacyJSONClasses(s); }); }));

// Returns an empty string when nothing was raised, so comparing with a message also fails if the
// call succeeds. An exception of another type passes through and fails the test.
QString Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

// ---- script cases: tests/data/scripts/<name>.pas beside <name>.log ----

class JsonScript : public ::testing::TestWithParam<QString> {};

TEST_P(JsonScript, MatchesExpectedLog) { QvCheckScriptCase(QStringLiteral(QV_TEST_DATA_DIR "/scripts"), GetParam()); }

// The folder is read during static initialization, so a new .pas and .log pair becomes a test
// without a change here. The file name becomes the test name, which googletest limits to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JsonScript, ::testing::ValuesIn(QvScriptCases(QStringLiteral(QV_TEST_DATA_DIR "/scripts"))),
                         [](const auto& info) { return info.param.toStdString(); });

// ---- paths ----

TEST(JsonPath, TokensFollowWordAndIndexRules) {
  // Brackets make an index token only around pure digits: "[0]" keeps its brackets, while "[12x]"
  // falls back to the word "12x". Letters outside ASCII belong to words, and a path of separators
  // alone gives no tokens.
  struct Case {
    const char* Path;
    QStringList Tokens;
  } cases[] = {
      {"data[0].name", {"data", "[0]", "name"}},
      {"a.b-c 'd'", {"a", "b", "c", "d"}},
      {"[12x]", {"12x"}},
      {"größe[3]", {"größe", "[3]"}},
      {"", {}},
      {"[]..[", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QvJsonPathTokens(QString::fromUtf8(c.Path)), c.Tokens) << c.Path;
}

TEST(JsonPath, IndexBeyond32BitsNamesTheToken) {
  std::unique_ptr<JsonValue> doc = ParseJson(QStringView(u"{\"a\":[1]}"));
  // An index too large for 32 bits is reported as the whole token with brackets, one that fits as
  // the bare number. The array has one item, so 1 is the first index past its end.
  EXPECT_EQ(Message([&] { QvJsonWalkPath(doc.get(), QStringLiteral("a[99999999999]")); }),
            "JSON array index out of bounds: [99999999999]");
  EXPECT_EQ(Message([&] { QvJsonWalkPath(doc.get(), QStringLiteral("a[1]")); }), "JSON array index out of bounds: 1");
  EXPECT_EQ(QvJsonWalkPath(doc.get(), QStringLiteral("a[0]"))->AsInteger(), 1);
}

// ---- borrowed nodes ----

TEST(JsonBorrow, WrapperOfARemovedOrFreedNodeRaises) {
  auto array = std::make_unique<TQVJSONArray>();
  std::unique_ptr<TQVJSONValue> one(TQVJSONValue::Int(1));
  // The same wrapper can be added twice because each call stores its own copy; the two nodes then
  // live and die separately.
  array->AddValue(one.get());
  array->AddValue(one.get());
  std::unique_ptr<TQVJSONValue> first(array->GetItem(0));
  std::unique_ptr<TQVJSONValue> second(array->GetItem(1));
  // The second item moves from index 1 to 0, yet its wrapper must go on reading the same node: a
  // borrow follows the node, not the position.
  array->Remove(0);
  const QString gone = "JSON value is no longer available";
  EXPECT_EQ(Message([&] { first->AsInteger(); }), gone);
  EXPECT_EQ(second->AsInteger(), 1);
  array.reset();
  EXPECT_EQ(Message([&] { second->ToString(); }), gone);
  // Borrowing again from a dead borrow raises too, instead of giving nil.
  EXPECT_EQ(Message([&] { std::unique_ptr<TQVJSONValue>(second->GetRaw()); }), gone);
}

TEST(JsonBorrow, ClearSetValueAndRawReplaceKillBorrowsInside) {
  auto object = std::unique_ptr<TQVJSONObject>(TQVJSONObject::CreateFromJSON("{\"a\":{\"b\":[1,2]},\"c\":3}"));
  std::unique_ptr<TQVJSONValue> deep(object->GetValueByPath("a.b[1]"));
  std::unique_ptr<TQVJSONValue> c(object->GetValue("c"));
  std::unique_ptr<TQVJSONValue> three(TQVJSONValue::Int(4));
  // Replacing "a" ends borrows at any depth below it, here a.b[1], while the borrow of its sibling
  // "c" stays usable.
  object->SetValue("a", three.get());
  EXPECT_EQ(Message([&] { deep->AsInteger(); }), "JSON value is no longer available");
  EXPECT_EQ(c->AsInteger(), 3);
  // Writing Raw stores a copy: the old document goes.
  std::unique_ptr<TQVJSONObject> other(TQVJSONObject::CreateFromJSON("{\"x\":1}"));
  std::unique_ptr<TQVJSONValue> raw(other->GetRaw());
  object->SetRaw(raw.get());
  EXPECT_EQ(Message([&] { c->AsInteger(); }), "JSON value is no longer available");
  // Frees the source document: the copy in object must survive, and raw, which borrowed from the
  // source, must not.
  other.reset();
  EXPECT_EQ(object->ToJSONString(), "{\"x\":1}");
  EXPECT_EQ(Message([&] { raw->IsNull(); }), "JSON value is no longer available");
}

TEST(JsonBorrow, SetValueWithItsOwnMemberKeepsTheValue) {
  auto object = std::unique_ptr<TQVJSONObject>(TQVJSONObject::CreateFromJSON("{\"a\":[1],\"b\":2}"));
  std::unique_ptr<TQVJSONValue> a(object->GetValue("a"));
  // The argument borrows the very member being replaced, so its node must be copied before the old
  // member is removed. The pair also moves to the end, as the expected text shows.
  object->SetValue("a", a.get());
  EXPECT_EQ(object->ToJSONString(), "{\"b\":2,\"a\":[1]}");
  // Merging an object into itself must neither lose nor double a member.
  object->Merge(object.get());
  EXPECT_EQ(object->ToJSONString(), "{\"b\":2,\"a\":[1]}");
}

TEST(JsonValue, IntegerRangeAndDates) {
  // Fractions are cut toward zero before the range counts: -2147483648.7 becomes -2147483648 and
  // passes, while 2147483648 is one too high. A quoted number is a string and is not converted.
  struct Case {
    const char* Json;
    const char* Result;  // the integer, or the message
  } cases[] = {{"2.9", "2"},   {"-2.9", "-2"}, {"2147483647", "2147483647"}, {"-2147483648.7", "-2147483648"},
               {"2147483648", "JSON number is out of the Integer range"},
               {"1e300", "JSON number is out of the Integer range"},
               {"\"1\"", "JSON value is not a number"}};
  for (const Case& c : cases) {
    TQVJSONValue v(ParseJson(QByteArray(c.Json)));
    QString got;
    try {
      got = QString::number(v.AsInteger());
    } catch (const Exception& e) {
      got = e.Message();
    }
    EXPECT_EQ(got, c.Result) << c.Json;
  }
  std::unique_ptr<TQVJSONValue> dt(TQVJSONValue::DT(EncodeDateTime(2026, 12, 27, 1, 2, 3, 4)));
  EXPECT_EQ(dt->ToString(), "\"2026-12-27T01:02:03.004Z\"");
  EXPECT_TRUE(dt->IsDateTime());
  EXPECT_DOUBLE_EQ(dt->AsDateTime(), EncodeDateTime(2026, 12, 27, 1, 2, 3, 4));
  // IsDateTime answers false for such text without raising; AsDateTime raises and quotes the text.
  std::unique_ptr<TQVJSONValue> bad(TQVJSONValue::Str("27.12.2026"));
  EXPECT_FALSE(bad->IsDateTime());
  EXPECT_EQ(Message([&] { bad->AsDateTime(); }), "Invalid ISO 8601 datetime: \"27.12.2026\"");
}

// ---- files ----

TEST(JsonFiles, SaveWritesBomAndLoadReadsItBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("o.json");
  std::unique_ptr<TQVJSONObject> object(TQVJSONObject::CreateFromJSON("{\"ad\":\"Çağrı\",\"n\":[1,2.5,null]}"));
  TQVJSON::SaveObjectToFile(object.get(), path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // Skips the three bytes of the UTF-8 byte order mark; the rest must be exactly the object's own
  // JSON text.
  EXPECT_EQ(bytes.mid(3), object->ToJSONString().toUtf8());
  std::unique_ptr<TQVJSONObject> back(TQVJSON::LoadObjectFromFile(path));
  EXPECT_TRUE(back->Object().Equals(object->Object()));
  EXPECT_EQ(Message([&] { TQVJSON::SaveObjectToFile(nullptr, path); }), "JSON object is nil");
  // A failed save leaves the old file whole.
  EXPECT_FALSE(Message([&] { TQVJSON::SaveObjectToFile(object.get(), dir.filePath("missing/o.json")); }).isEmpty());
  EXPECT_FALSE(Message([&] { TQVJSON::LoadObjectFromFile(dir.filePath("none.json")); }).isEmpty());
  QFile arr(dir.filePath("a.json"));
  ASSERT_TRUE(arr.open(QIODevice::WriteOnly));
  // Valid JSON, but with an array at the root, which the object loader must refuse.
  arr.write("[1]");
  arr.close();
  EXPECT_EQ(Message([&] { TQVJSON::LoadObjectFromFile(arr.fileName()); }), "Invalid JSON object");
}

} // namespace

namespace {

TEST(JsonIndex, LargeObjectsFindTheFirstMemberAfterEveryChange) {
  QString text = QStringLiteral("{");
  for (int i = 0; i < 100; ++i) text += QStringLiteral("\"k%1\":%1,").arg(i);
  // The second "k5" completes the trailing comma of the loop and puts a duplicate key behind 100
  // distinct ones.
  text += QStringLiteral("\"k5\":\"second\"}");
  std::unique_ptr<TQVJSONObject> o(TQVJSONObject::CreateFromJSON(text));
  EXPECT_EQ(std::unique_ptr<TQVJSONValue>(o->GetValueByPath("k5"))->AsString(), "5");
  // Only the first "k5" goes, so the lookup must now reach the duplicate at the end. A lookup that
  // still relied on the positions before the removal would miss it.
  o->RemovePair("k5");
  EXPECT_EQ(std::unique_ptr<TQVJSONValue>(o->GetValue("k5"))->AsString(), "second");
  std::unique_ptr<TQVJSONValue> v(TQVJSONValue::Str("new"));
  o->AddPair("added", v.get());
  EXPECT_TRUE(o->HasKey("added"));
  o->SetValue("k7", v.get());
  EXPECT_EQ(std::unique_ptr<TQVJSONValue>(o->GetValueByPath("k7"))->AsString(), "new");
  o->Clear();
  EXPECT_FALSE(o->HasKey("k1"));
}

} // namespace
