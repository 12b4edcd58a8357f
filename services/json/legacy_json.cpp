/*
 * Gives scripts JSON values, arrays, objects and pairs as wrappers around a shared TQvJsonTree.
 * Data put into a container is copied, so a node belongs to one document only, while GetItem,
 * GetValue and GetValueByPath lend out nodes of the document itself. Such a lent wrapper doesn't
 * keep the document alive and raises once its node is gone. The containers therefore call Forget
 * before they free a node, and the object calls Changed when it gains a member, so that no index
 * goes stale.
 */
#include "services/json/legacy_json.h"

#include "engine/scripter/scripter.h"
#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "services/json/json_path.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

// The quoted names are the ones bound for scripts, so changing one affects scripts, while the C++
// method behind it can be renamed freely.
QV_CLASS(TQVJSONValue, TPersistent)
  .Constructor("Create", [](TQVJSONValue* AValue) { return new TQVJSONValue(AValue); }).Params({"AValue"})
  .Property("Raw", &TQVJSONValue::GetRaw, &TQVJSONValue::SetRaw).Public()
  .Method("AsString", &TQVJSONValue::AsString)
  .Method("AsInteger", &TQVJSONValue::AsInteger)
  .Method("AsFloat", &TQVJSONValue::AsFloat)
  .Method("AsBoolean", &TQVJSONValue::AsBoolean)
  .Method("AsDateTime", &TQVJSONValue::AsDateTime)
  .Method("IsNull", &TQVJSONValue::IsNull)
  .Method("IsString", &TQVJSONValue::IsString)
  .Method("IsNumber", &TQVJSONValue::IsNumber)
  .Method("IsBoolean", &TQVJSONValue::IsBoolean)
  .Method("IsDateTime", &TQVJSONValue::IsDateTime)
  .Method("ToString", &TQVJSONValue::ToString)
  .Method("GetValueByPath", &TQVJSONValue::GetValueByPath).Params({"APath"})
  .ClassMethod("Str", &TQVJSONValue::Str).Params({"AValue"})
  .ClassMethod("Num", &TQVJSONValue::Num).Params({"AValue"})
  .ClassMethod("Int", &TQVJSONValue::Int).Params({"AValue"})
  .ClassMethod("Bool", &TQVJSONValue::Bool).Params({"AValue"})
  .ClassMethod("DT", &TQVJSONValue::DT).Params({"AValue"})
  .ClassMethod("Null", &TQVJSONValue::Null)
QV_END_CLASS

QV_CLASS(TQVJSONArray, TPersistent)
  .Constructor("Create", [] { return new TQVJSONArray(); })
  .Constructor("CreateFromJSON", &TQVJSONArray::CreateFromJSON).Params({"AJSON"})
  .Property("Raw", &TQVJSONArray::GetRaw, &TQVJSONArray::SetRaw).Public()
  .Method("AddValue", &TQVJSONArray::AddValue).Params({"AValue"})
  .Method("AddObject", &TQVJSONArray::AddObject).Params({"AObject"})
  .Method("AddArray", &TQVJSONArray::AddArray).Params({"AArray"})
  .Method("GetItem", &TQVJSONArray::GetItem).Params({"Index"})
  .Method("Count", &TQVJSONArray::Count)
  .Method("Remove", &TQVJSONArray::Remove).Params({"Index"})
  .Method("RemoveValue", &TQVJSONArray::RemoveValue).Params({"AValue"})
  .Method("Clone", &TQVJSONArray::Clone)
  .Method("Merge", &TQVJSONArray::Merge).Params({"AOther"})
  .Method("ToJSONString", &TQVJSONArray::ToJSONString)
  .Method("Clear", &TQVJSONArray::Clear)
QV_END_CLASS

QV_CLASS(TQVJSONObject, TPersistent)
  .Constructor("Create", [] { return new TQVJSONObject(); })
  .Constructor("CreateFromJSON", &TQVJSONObject::CreateFromJSON).Params({"AJSON"})
  .Property("Raw", &TQVJSONObject::GetRaw, &TQVJSONObject::SetRaw).Public()
  .Method("AddPair", &TQVJSONObject::AddPair).Params({"AKey", "AValue"})
  .Method("AddJsonPair", &TQVJSONObject::AddJsonPair).Params({"APair"})
  .Method("AddObject", &TQVJSONObject::AddObject).Params({"AKey", "AObject"})
  .Method("AddArray", &TQVJSONObject::AddArray).Params({"AKey", "AArray"})
  .Method("RemovePair", &TQVJSONObject::RemovePair).Params({"AKey"})
  .Method("GetValue", &TQVJSONObject::GetValue).Params({"AKey"})
  .Method("SetValue", &TQVJSONObject::SetValue).Params({"AKey", "AValue"})
  .Method("GetValueAsPair", &TQVJSONObject::GetValueAsPair).Params({"APairIndex"})
  .Method("Count", &TQVJSONObject::Count)
  .Method("ToJSONString", &TQVJSONObject::ToJSONString)
  .Method("HasKey", &TQVJSONObject::HasKey).Params({"AKey"})
  .Method("Clone", &TQVJSONObject::Clone)
  .Method("Merge", &TQVJSONObject::Merge).Params({"AOther"})
  .Method("GetValueByPath", &TQVJSONObject::GetValueByPath).Params({"APath"})
  .Method("Clear", &TQVJSONObject::Clear)
QV_END_CLASS

QV_CLASS(TQVJSONPair, TPersistent)
  .Constructor("Create", [](const QString& AKey, TQVJSONValue* AValue) { return new TQVJSONPair(AKey, AValue); })
      .Params({"AKey", "AValue"})
  .Property("Raw", &TQVJSONPair::GetRaw, &TQVJSONPair::SetRaw).Public()
  .Method("Key", &TQVJSONPair::Key)
  .Method("Value", &TQVJSONPair::Value)
QV_END_CLASS

QV_CLASS(TQVJSON, TObject)
  .ClassMethod("LoadObjectFromFile", &TQVJSON::LoadObjectFromFile).Params({"AFilePath"})
  .ClassMethod("SaveObjectToFile", &TQVJSON::SaveObjectToFile).Params({"AObject", "AFilePath"})
  .ClassMethod("IsValidJSON", &TQVJSON::IsValidJSON).Params({"AJSON"})
  .ClassMethod("ParseToJSONObject", &TQVJSON::ParseToJSONObject).Params({"AJSON"})
  .ClassMethod("ParseObjectToString", &TQVJSON::ParseObjectToString).Params({"AObject"})
  .ClassMethod("ParseToJSONArray", &TQVJSON::ParseToJSONArray).Params({"AJSON"})
  .ClassMethod("ParseArrayToString", &TQVJSON::ParseArrayToString).Params({"AArray"})
QV_END_CLASS

namespace {

[[noreturn]] void Raise(const QString& message) { throw Exception(message); }

std::unique_ptr<JsonValue> NullNode() { return std::make_unique<JsonNull>(); }

// A nil wrapper counts as JSON null, so adding nil to a container stores a null instead of
// failing.
std::unique_ptr<JsonValue> CopyOf(const TQVJSONValue* value) { return value ? value->CopyNode() : NullNode(); }

QString CompactText(const JsonValue& node) { return WriteJson(node, JsonStyle::Raw); }

} // namespace

// ---- TQVJSONValue ----

TQVJSONValue::TQVJSONValue(TQVJSONValue* source) {
  // A nil or empty source gives an empty wrapper: the Is tests answer false, ToString gives "null"
  // and the As methods raise.
  if (!source) return;
  JsonValue* node = source->Node();
  if (!node) return;
  // Lends the same node and doesn't copy it, so the new wrapper depends on the document of the
  // source and goes dead with it.
  if (std::shared_ptr<TQvJsonTree> tree = source->TreeOfNode()) FBorrow = tree->Lend(node);
}

TQVJSONValue::TQVJSONValue(std::unique_ptr<JsonValue> node) {
  // The wrapper becomes the owner of a document whose root is this node.
  if (node) FOwned = TQvJsonTree::Make(std::move(node));
}

TQVJSONValue::TQVJSONValue(const std::shared_ptr<TQvJsonTree>& tree, JsonValue* node) {
  if (tree && node) FBorrow = tree->Lend(node);
}

TQVJSONValue::~TQVJSONValue() = default;

// The gate for all reads. An owned document gives its root, an empty wrapper gives null, and a
// borrow whose node or document is gone raises before the stale pointer can be used.
JsonValue* TQVJSONValue::Node() const {
  if (FOwned) return FOwned->Root();
  if (!FBorrow) return nullptr;
  if (!FBorrow->Alive || FBorrow->Tree.expired()) QvJsonRaiseGone();
  return FBorrow->Node;
}

// The result is null for an empty wrapper and also for a borrow whose document was freed, so
// callers go through Node() first, which raises in the second case.
std::shared_ptr<TQvJsonTree> TQVJSONValue::TreeOfNode() const {
  if (FOwned) return FOwned;
  return FBorrow ? FBorrow->Tree.lock() : nullptr;
}

std::unique_ptr<JsonValue> TQVJSONValue::CopyNode() const {
  const JsonValue* node = Node();
  return node ? node->Clone() : NullNode();
}

TQVJSONValue* TQVJSONValue::GetRaw() const {
  JsonValue* node = Node();
  // Returns a new wrapper that borrows the same node, or nil when there is none.
  return node ? new TQVJSONValue(TreeOfNode(), node) : nullptr;
}

void TQVJSONValue::SetRaw(TQVJSONValue* value) {
  std::unique_ptr<JsonValue> copy;
  // Copied before anything is released: the value may be this very wrapper or borrow from the
  // document that is dropped below.
  if (value && value->Node()) copy = value->Node()->Clone();
  FBorrow.reset();
  // Dropping an owned document ends the borrows it lent, so wrappers obtained from the old content
  // raise from now on.
  FOwned = copy ? TQvJsonTree::Make(std::move(copy)) : nullptr;
}

// Scalars are converted and not only strings: a number gives its JSON text, a boolean "True" or
// "False", and null an empty string. Arrays, objects and an empty wrapper raise.
QString TQVJSONValue::AsString() const {
  const JsonValue* node = Node();
  if (node) {
    switch (node->Kind()) {
    case JsonKind::String: return node->AsString();
    case JsonKind::Number: return CompactText(*node);
    case JsonKind::Boolean: return node->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case JsonKind::Null: return QString();
    default: break;
    }
  }
  Raise(QStringLiteral("JSON value is not a string"));
}

qint32 TQVJSONValue::AsInteger() const {
  const JsonValue* node = Node();
  if (!node || !node->IsNumber()) Raise(QStringLiteral("JSON value is not a number"));
  const double limitLow = -2147483648.0, limitHigh = 2147483647.0;
  // Integers are checked as qint64 without passing through double, so 2147483648 is rejected
  // exactly.
  if (node->IsInteger()) {
    const qint64 v = node->AsInteger();
    if (v < qint64(limitLow) || v > qint64(limitHigh)) Raise(QStringLiteral("JSON number is out of the Integer range"));
    return qint32(v);
  }
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. The range is checked after
  // cutting, so 2147483647.5 still fits.
  const double t = std::trunc(node->AsFloat());
  // Written as a negated range test so that NaN, which fails every comparison, raises too.
  if (!(t >= limitLow && t <= limitHigh)) Raise(QStringLiteral("JSON number is out of the Integer range"));
  return qint32(t);
}

double TQVJSONValue::AsFloat() const {
  const JsonValue* node = Node();
  if (!node || !node->IsNumber()) Raise(QStringLiteral("JSON value is not a number"));
  return node->AsFloat();
}

bool TQVJSONValue::AsBoolean() const {
  const JsonValue* node = Node();
  if (!node || !node->IsBoolean()) Raise(QStringLiteral("JSON value is not a boolean"));
  return node->AsBoolean();
}

// Dates are held as ISO 8601 strings, so a number never converts. The flag passed here matches the
// one DT writes with.
TDateTime TQVJSONValue::AsDateTime() const {
  const JsonValue* node = Node();
  if (!node || !node->IsString()) Raise(QStringLiteral("JSON value is not a string"));
  TDateTime v = 0;
  if (!TryISO8601ToDate(node->AsString(), v, true))
    Raise(QStringLiteral("Invalid ISO 8601 datetime: \"%1\"").arg(node->AsString()));
  return v;
}

// These tests still raise on a dead borrow. A wrapper without a node is not JSON null: IsNull is
// false for it, although ToString writes "null".
bool TQVJSONValue::IsNull() const { return Node() && Node()->IsNull(); }
bool TQVJSONValue::IsString() const { return Node() && Node()->IsString(); }
bool TQVJSONValue::IsNumber() const { return Node() && Node()->IsNumber(); }
bool TQVJSONValue::IsBoolean() const { return Node() && Node()->IsBoolean(); }

bool TQVJSONValue::IsDateTime() const {
  const JsonValue* node = Node();
  TDateTime v = 0;
  return node && node->IsString() && TryISO8601ToDate(node->AsString(), v, true);
}

QString TQVJSONValue::ToString() const {
  const JsonValue* node = Node();
  return node ? CompactText(*node) : QStringLiteral("null");
}

TQVJSONValue* TQVJSONValue::GetValueByPath(const QString& path) const {
  JsonValue* start = Node();
  // Holds the document during the walk. It is null only for an empty wrapper, because Node() above
  // has already raised for a dead borrow.
  const std::shared_ptr<TQvJsonTree> tree = TreeOfNode();
  JsonValue* found = QvJsonWalkPath(start, path, [&tree](JsonObject* o, const QString& name) {
    return tree ? tree->FindMember(o, name) : o->Find(name);
  });
  // The result borrows from the same document. A path without tokens gives another wrapper on the
  // start node, while a step that fails has already raised.
  return new TQVJSONValue(tree, found);
}

// This and the next factories return a wrapper that owns a document of a single node, so it
// depends on no container.
TQVJSONValue* TQVJSONValue::Str(const QString& value) { return new TQVJSONValue(std::make_unique<JsonString>(value)); }
TQVJSONValue* TQVJSONValue::Num(double value) { return new TQVJSONValue(std::make_unique<JsonNumber>(value)); }
// Widened to qint64 so that the number is handed over as an integer, where Num hands over a
// double.
TQVJSONValue* TQVJSONValue::Int(qint32 value) { return new TQVJSONValue(std::make_unique<JsonNumber>(qint64(value))); }
TQVJSONValue* TQVJSONValue::Bool(bool value) { return new TQVJSONValue(std::make_unique<JsonBoolean>(value)); }
// JSON has no date type, so the result is a string node: IsString is true for it as well as
// IsDateTime.
TQVJSONValue* TQVJSONValue::DT(TDateTime value) {
  return new TQVJSONValue(std::make_unique<JsonString>(DateToISO8601(value, true)));
}
TQVJSONValue* TQVJSONValue::Null() { return new TQVJSONValue(NullNode()); }

// ---- TQVJSONArray ----

TQVJSONArray::TQVJSONArray() : FTree(TQvJsonTree::Make(std::make_unique<JsonArray>())) {}

// A null array is replaced by an empty one, because the other methods count on an array at the
// root.
TQVJSONArray::TQVJSONArray(std::unique_ptr<JsonArray> array)
    : FTree(TQvJsonTree::Make(array ? std::move(array) : std::make_unique<JsonArray>())) {}

TQVJSONArray::~TQVJSONArray() = default;

TQVJSONArray* TQVJSONArray::CreateFromJSON(const QString& json) {
  std::unique_ptr<JsonArray> array = ParseJsonArray(QStringView(json));
  if (!array) Raise(QStringLiteral("Invalid JSON array"));
  return new TQVJSONArray(std::move(array));
}

// Dereferences without a check. That holds because the constructors and SetRaw put nothing but an
// array at the root.
JsonArray& TQVJSONArray::Array() const { return *FTree->Root()->AsArray(); }

// Lends the root and doesn't copy it, so the wrapper shows later additions to this array.
TQVJSONValue* TQVJSONArray::GetRaw() const { return new TQVJSONValue(FTree, FTree->Root()); }

void TQVJSONArray::SetRaw(TQVJSONValue* value) {
  const JsonValue* node = value ? value->Node() : nullptr;
  if (!node || !node->IsArray()) Raise(QStringLiteral("Invalid JSON array"));
  // Assigning the array's own raw value changes nothing; going on would replace the document and
  // end the borrows lent so far.
  if (node == FTree->Root()) return;
  // The clone is finished before the old document is released, so the value may be an array nested
  // in this one. Wrappers lent from the old content go dead.
  FTree = TQvJsonTree::Make(node->Clone());
}

// No Changed() is needed here, since the tree's indexes describe objects and appending to the root
// array alters none of them.
void TQVJSONArray::AddValue(TQVJSONValue* value) { Array().Add(CopyOf(value)); }

void TQVJSONArray::AddObject(TQVJSONObject* object) {
  Array().Add(object ? object->Object().Clone() : NullNode());
}

// The copy is complete before it is added, so an array can be added to itself: [1] becomes
// [1,[1]].
void TQVJSONArray::AddArray(TQVJSONArray* array) { Array().Add(array ? array->Array().Clone() : NullNode()); }

void TQVJSONArray::CheckIndex(qint32 index) const {
  if (index < 0 || index >= Array().Count()) Raise(QStringLiteral("Index %1 is out of bounds").arg(index));
}

TQVJSONValue* TQVJSONArray::GetItem(qint32 index) const {
  CheckIndex(index);
  // The wrapper refers to the element itself, so it raises once that element is removed or the
  // array is freed.
  return new TQVJSONValue(FTree, Array().At(index));
}

qint32 TQVJSONArray::Count() const { return qint32(Array().Count()); }

void TQVJSONArray::Remove(qint32 index) {
  CheckIndex(index);
  // Forget walks the element to find the borrows inside it, so it has to run while the element
  // still exists.
  FTree->Forget(Array().At(index));
  Array().RemoveAt(index);
}

// Compares by compact JSON text, so the number 1 doesn't match the string "1". The search runs
// from the end and removes one match: taking 1 out of [1,2,1] leaves [1,2]. A nil or empty value
// raises like one that isn't found.
void TQVJSONArray::RemoveValue(TQVJSONValue* value) {
  const JsonValue* node = value ? value->Node() : nullptr;
  if (node) {
    // Taken once before the search, as the value may be a borrow of the very element that gets
    // removed.
    const QString text = CompactText(*node);
    for (qsizetype i = Array().Count() - 1; i >= 0; --i)
      if (CompactText(*Array().At(i)) == text) {
        FTree->Forget(Array().At(i));
        Array().RemoveAt(i);
        return;
      }
  }
  Raise(QStringLiteral("Value not found in array"));
}

// The copy is a document of its own, so wrappers borrowed from this array don't refer to it.
TQVJSONArray* TQVJSONArray::Clone() const { return new TQVJSONArray(Array().CloneArray()); }

void TQVJSONArray::Merge(TQVJSONArray* other) {
  if (!other) return;
  const qsizetype n = other->Array().Count();  // merging an array into itself copies it once
  for (qsizetype i = 0; i < n; ++i) Array().Add(other->Array().At(i)->Clone());
}

QString TQVJSONArray::ToJSONString() const { return CompactText(Array()); }

void TQVJSONArray::Clear() {
  // Ends the borrows of all nodes, including wrappers of the root from GetRaw, although the root
  // array itself stays in use.
  FTree->Forget(FTree->Root());
  Array().Clear();
}

// ---- TQVJSONObject ----

TQVJSONObject::TQVJSONObject() : FTree(TQvJsonTree::Make(std::make_unique<JsonObject>())) {}

// A null object becomes an empty one, which keeps an object at the root for Object() to rely on.
TQVJSONObject::TQVJSONObject(std::unique_ptr<JsonObject> object)
    : FTree(TQvJsonTree::Make(object ? std::move(object) : std::make_unique<JsonObject>())) {}

TQVJSONObject::~TQVJSONObject() = default;

TQVJSONObject* TQVJSONObject::CreateFromJSON(const QString& json) {
  std::unique_ptr<JsonObject> object = ParseJsonObject(QStringView(json));
  if (!object) Raise(QStringLiteral("Invalid JSON object"));
  return new TQVJSONObject(std::move(object));
}

// Unchecked for the same reason as in the array: just objects are accepted at the root, here and
// in SetRaw.
JsonObject& TQVJSONObject::Object() const { return *FTree->Root()->AsObject(); }

TQVJSONValue* TQVJSONObject::GetRaw() const { return new TQVJSONValue(FTree, FTree->Root()); }

void TQVJSONObject::SetRaw(TQVJSONValue* value) {
  const JsonValue* node = value ? value->Node() : nullptr;
  if (!node || !node->IsObject()) Raise(QStringLiteral("Invalid JSON object"));
  // Keeps existing borrows valid when the object is assigned its own raw value.
  if (node == FTree->Root()) return;
  FTree = TQvJsonTree::Make(node->Clone());
}

void TQVJSONObject::AddPair(const QString& key, TQVJSONValue* value) {
  // A cached index doesn't know the new member, so lookups in a large object would miss it if the
  // index were kept.
  FTree->Changed();
  // Doesn't look for a member that already has this key; SetValue is the method that replaces.
  Object().Add(key, CopyOf(value));
}

void TQVJSONObject::AddJsonPair(TQVJSONPair* pair) {
  FTree->Changed();
  // A nil pair adds nothing, unlike a nil value in AddPair, which is stored as null.
  if (pair) Object().Add(pair->Key(), pair->ValueNode().Clone());
}

void TQVJSONObject::AddObject(const QString& key, TQVJSONObject* object) {
  FTree->Changed();
  Object().Add(key, object ? object->Object().Clone() : NullNode());
}

void TQVJSONObject::AddArray(const QString& key, TQVJSONArray* array) {
  FTree->Changed();
  Object().Add(key, array ? array->Array().Clone() : NullNode());
}

// Removes one member and does nothing when the key is absent. With duplicates the next one comes
// into view: after removing "a" from {"a":1,"a":2}, looking up "a" finds 2.
void TQVJSONObject::RemoveFirst(const QString& key) {
  const qsizetype i = Object().IndexOf(key);
  if (i < 0) return;
  // Also discards the indexes, whose stored positions no longer fit once a member is taken out.
  FTree->Forget(Object().ValueAt(i));
  Object().RemoveAt(i);
}

void TQVJSONObject::RemovePair(const QString& key) { RemoveFirst(key); }

TQVJSONValue* TQVJSONObject::GetValue(const QString& key) const {
  JsonValue* node = FTree->FindMember(&Object(), key);
  // A missing key raises, while a member holding JSON null is returned as a wrapper; HasKey tells
  // the cases apart without an exception.
  if (!node) Raise(QStringLiteral("Key \"%1\" not found").arg(key));
  return new TQVJSONValue(FTree, node);
}

void TQVJSONObject::SetValue(const QString& key, TQVJSONValue* value) {
  std::unique_ptr<JsonValue> copy = CopyOf(value);  // before removing: the value may be that member
  // The old member is freed and not changed in place, so wrappers borrowed from it raise
  // afterwards.
  RemoveFirst(key);
  // Still needed after RemoveFirst, which leaves the indexes alone when the key was absent.
  FTree->Changed();
  Object().Add(key, std::move(copy));
}

TQVJSONPair* TQVJSONObject::GetValueAsPair(qint32 index) const {
  if (index < 0 || index >= Object().Count()) Raise(QStringLiteral("Pair index %1 is out of bounds").arg(index));
  // The pair gets a copy of the value, so it outlives this object and changes to it don't come
  // back here.
  return new TQVJSONPair(Object().NameAt(index), Object().ValueAt(index)->Clone());
}

qint32 TQVJSONObject::Count() const { return qint32(Object().Count()); }

QString TQVJSONObject::ToJSONString() const { return CompactText(Object()); }

bool TQVJSONObject::HasKey(const QString& key) const { return FTree->FindMember(&Object(), key) != nullptr; }

TQVJSONObject* TQVJSONObject::Clone() const { return new TQVJSONObject(Object().CloneObject()); }

void TQVJSONObject::Merge(TQVJSONObject* other) {
  if (!other) return;
  // A snapshot first: merging an object into itself must not see its own changes.
  std::unique_ptr<JsonObject> source = other->Object().CloneObject();
  for (qsizetype i = 0; i < source->Count(); ++i) {
    const QString key = source->NameAt(i);
    // The other object's value wins for a shared key. A key repeated in the source replaces
    // itself: merging {"a":1,"a":2} into an empty object leaves only "a":2.
    RemoveFirst(key);
    FTree->Changed();
    Object().Add(key, source->ValueAt(i)->Clone());
  }
}

TQVJSONValue* TQVJSONObject::GetValueByPath(const QString& path) const {
  // A plain pointer is enough, since FTree holds the document throughout the call.
  TQvJsonTree* tree = FTree.get();
  JsonValue* found = QvJsonWalkPath(FTree->Root(), path,
                                    [tree](JsonObject* o, const QString& name) { return tree->FindMember(o, name); });
  return new TQVJSONValue(FTree, found);
}

void TQVJSONObject::Clear() {
  // Runs before the members are freed and covers the root too, so a wrapper from GetRaw must be
  // fetched again after a clear.
  FTree->Forget(FTree->Root());
  Object().Clear();
}

// ---- TQVJSONPair ----

TQVJSONPair::TQVJSONPair(const QString& key, TQVJSONValue* value) : TQVJSONPair(key, CopyOf(value)) {}

TQVJSONPair::TQVJSONPair(const QString& key, std::unique_ptr<JsonValue> value) {
  // The pair is kept as an object with exactly one member. Key and ValueNode read position 0
  // unchecked on the strength of this.
  auto holder = std::make_unique<JsonObject>();
  holder->Add(key, value ? std::move(value) : NullNode());
  FTree = TQvJsonTree::Make(std::move(holder));
}

TQVJSONPair::~TQVJSONPair() = default;

QString TQVJSONPair::Key() const { return FTree->Root()->AsObject()->NameAt(0); }

// The reference points into the pair's document and is valid until SetRaw replaces it or the pair
// is freed.
const JsonValue& TQVJSONPair::ValueNode() const { return *FTree->Root()->AsObject()->ValueAt(0); }

// Hands out an independent copy, whereas GetRaw lends the whole one-member object.
TQVJSONValue* TQVJSONPair::Value() const { return new TQVJSONValue(ValueNode().Clone()); }

TQVJSONValue* TQVJSONPair::GetRaw() const { return new TQVJSONValue(FTree, FTree->Root()); }

void TQVJSONPair::SetRaw(TQVJSONValue* value) {
  const JsonValue* node = value ? value->Node() : nullptr;
  // Exactly one member is required, since position 0 must exist and further members would be out
  // of reach.
  if (!node || !node->IsObject() || node->AsObject()->Count() != 1) Raise(QStringLiteral("Invalid JSON pair"));
  if (node == FTree->Root()) return;
  FTree = TQvJsonTree::Make(node->Clone());
}

// ---- TQVJSON ----

TQVJSONObject* TQVJSON::LoadObjectFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  // The bytes are passed on undecoded, so the encoding and the byte order mark that
  // SaveObjectToFile writes are left to the parser.
  std::unique_ptr<JsonObject> object = ParseJsonObject(bytes);
  if (!object) Raise(QStringLiteral("Invalid JSON object"));
  return new TQVJSONObject(std::move(object));
}

void TQVJSON::SaveObjectToFile(TQVJSONObject* object, const QString& path) {
  if (!object) Raise(QStringLiteral("JSON object is nil"));
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves the previous file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
  // The UTF-8 byte order mark, written ahead of the JSON text.
  file.write("\xEF\xBB\xBF");
  file.write(object->ToJSONString().toUtf8());
  // Errors of the writes above surface here too, because commit fails after a failed write.
  if (!file.commit())
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

// Accepts any kind of root the parser does, so an array passes here and still isn't an object for
// ParseToJSONObject.
bool TQVJSON::IsValidJSON(const QString& json) { return ParseJson(QStringView(json)) != nullptr; }

TQVJSONObject* TQVJSON::ParseToJSONObject(const QString& json) { return TQVJSONObject::CreateFromJSON(json); }

// Nil gives an empty string and not "null", whereas SaveObjectToFile raises for it.
QString TQVJSON::ParseObjectToString(TQVJSONObject* object) { return object ? object->ToJSONString() : QString(); }

TQVJSONArray* TQVJSON::ParseToJSONArray(const QString& json) { return TQVJSONArray::CreateFromJSON(json); }

QString TQVJSON::ParseArrayToString(TQVJSONArray* array) { return array ? array->ToJSONString() : QString(); }

// ---- registration ----

void RegisterLegacyJSONClasses(TwsCustomScripter& scripter) {
  // A class reaches the scripter only through this list, so a new one needs an entry here besides
  // its QV_CLASS block.
  for (const TClassInfo* cls : {TQVJSONValue::StaticClass(), TQVJSONArray::StaticClass(), TQVJSONObject::StaticClass(),
                                TQVJSONPair::StaticClass(), TQVJSON::StaticClass()})
    scripter.DefineClassByRTTI(cls, QString(), kDefaultVisibilityFilter, false, roInclude);
}
