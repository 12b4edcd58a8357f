/*
 * Implements the nodes of the JSON tree: typed reads, editing of arrays and objects, deep copies
 * and comparison. Reads test the kind tag set at construction before they cast to the matching
 * class. Values enter a container through OrNull, or as fresh clones, so a child pointer is not
 * null between calls; Clone and Equals rely on this and dereference children unchecked. Both
 * recurse through virtual calls, so their stack use grows with the depth of the tree. Ownership
 * enters by unique_ptr and leaves through TakeAt and Take, while the raw pointers returned are
 * borrowed.
 */
#include "platform/json/json_value.h"

#include "platform/json/json_writer.h"

#include <cmath>

namespace {

// Swaps an empty pointer for a JSON null node, so that code walking a container needs no null
// checks.
std::unique_ptr<JsonValue> OrNull(std::unique_ptr<JsonValue> value) {
  if (!value) return std::make_unique<JsonNull>();
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// JsonValue

JsonValue::~JsonValue() = default;

bool JsonValue::IsInteger() const {
  // The kind test must come first: it keeps the cast from running on a node that isn't a
  // JsonNumber.
  return FKind == JsonKind::Number && static_cast<const JsonNumber*>(this)->IsIntegerValue();
}

bool JsonValue::IsFloat() const {
  return FKind == JsonKind::Number && !static_cast<const JsonNumber*>(this)->IsIntegerValue();
}

bool JsonValue::AsBoolean(bool def) const {
  if (FKind != JsonKind::Boolean) return def;
  return static_cast<const JsonBoolean*>(this)->Value();
}

// An integer is returned directly and so keeps all 64 bits; going through double would round large
// ones.
qint64 JsonValue::AsInteger(qint64 def) const {
  if (FKind != JsonKind::Number) return def;
  const auto* number = static_cast<const JsonNumber*>(this);
  if (number->IsIntegerValue()) return number->IntegerValue();
  // Drops the fraction before the range check: 2.9 gives 2 and -2.9 gives -2.
  const double d = std::trunc(number->FloatValue());
  // 2^63 is exactly representable; anything at or above it (or NaN) does not fit.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return def;
  // Converting an out-of-range double to an integer is undefined, so this relies on the check
  // above. The lower bound, -2^63, is itself a valid qint64.
  return static_cast<qint64>(d);
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double JsonValue::AsFloat(double def) const {
  if (FKind != JsonKind::Number) return def;
  const auto* number = static_cast<const JsonNumber*>(this);
  return number->IsIntegerValue() ? static_cast<double>(number->IntegerValue()) : number->FloatValue();
}

QString JsonValue::AsString(const QString& def) const {
  if (FKind != JsonKind::String) return def;
  return static_cast<const JsonString*>(this)->Value();
}

const JsonArray* JsonValue::AsArray() const {
  return FKind == JsonKind::Array ? static_cast<const JsonArray*>(this) : nullptr;
}

JsonArray* JsonValue::AsArray() {
  return FKind == JsonKind::Array ? static_cast<JsonArray*>(this) : nullptr;
}

const JsonObject* JsonValue::AsObject() const {
  return FKind == JsonKind::Object ? static_cast<const JsonObject*>(this) : nullptr;
}

JsonObject* JsonValue::AsObject() {
  return FKind == JsonKind::Object ? static_cast<JsonObject*>(this) : nullptr;
}

QString JsonValue::ToJson(JsonStyle style) const { return WriteJson(*this, style); }

// ---------------------------------------------------------------------------------------
// Scalars

std::unique_ptr<JsonValue> JsonNull::Clone() const { return std::make_unique<JsonNull>(); }

bool JsonNull::Equals(const JsonValue& other) const { return other.IsNull(); }

std::unique_ptr<JsonValue> JsonBoolean::Clone() const { return std::make_unique<JsonBoolean>(FValue); }

bool JsonBoolean::Equals(const JsonValue& other) const {
  return other.IsBoolean() && static_cast<const JsonBoolean&>(other).FValue == FValue;
}

// Changes the form in place, so pointers to the node stay valid. The unused field is zeroed rather
// than left with its old value.
void JsonNumber::SetInteger(qint64 value) {
  FIsInteger = true;
  FInteger = value;
  FFloat = 0.0;
}

void JsonNumber::SetFloat(double value) {
  FIsInteger = false;
  FFloat = value;
  FInteger = 0;
}

// The argument type picks the constructor, qint64 or double, so the copy keeps the integer or
// float form.
std::unique_ptr<JsonValue> JsonNumber::Clone() const {
  if (FIsInteger) return std::make_unique<JsonNumber>(FInteger);
  return std::make_unique<JsonNumber>(FFloat);
}

// The integer 1 and the float 1.0 are not equal. Floats compare with ==, so 0.0 equals -0.0, and a
// NaN differs even from its own clone.
bool JsonNumber::Equals(const JsonValue& other) const {
  if (!other.IsNumber()) return false;
  const auto& o = static_cast<const JsonNumber&>(other);
  if (o.FIsInteger != FIsInteger) return false;
  return FIsInteger ? o.FInteger == FInteger : o.FFloat == FFloat;
}

std::unique_ptr<JsonValue> JsonString::Clone() const { return std::make_unique<JsonString>(FValue); }

bool JsonString::Equals(const JsonValue& other) const {
  return other.IsString() && static_cast<const JsonString&>(other).FValue == FValue;
}

// ---------------------------------------------------------------------------------------
// JsonArray

const JsonValue* JsonArray::At(qsizetype i) const {
  // Checked while i is still signed; a negative index cast to size_t would become a huge one.
  if (i < 0 || i >= Count()) return nullptr;
  return FItems[static_cast<size_t>(i)].get();
}

JsonValue* JsonArray::At(qsizetype i) {
  if (i < 0 || i >= Count()) return nullptr;
  return FItems[static_cast<size_t>(i)].get();
}

// The result points at the heap node, not at the vector slot, so it stays valid when FItems grows.
JsonValue* JsonArray::Add(std::unique_ptr<JsonValue> value) {
  FItems.push_back(OrNull(std::move(value)));
  return FItems.back().get();
}

JsonValue* JsonArray::AddNull() { return Add(std::make_unique<JsonNull>()); }
JsonValue* JsonArray::AddBoolean(bool value) { return Add(std::make_unique<JsonBoolean>(value)); }
JsonValue* JsonArray::AddInteger(qint64 value) { return Add(std::make_unique<JsonNumber>(value)); }
JsonValue* JsonArray::AddFloat(double value) { return Add(std::make_unique<JsonNumber>(value)); }
JsonValue* JsonArray::AddString(const QString& value) { return Add(std::make_unique<JsonString>(value)); }
// The cast holds because Add stores the very node it is given when that isn't empty.
JsonArray* JsonArray::AddArray() { return static_cast<JsonArray*>(Add(std::make_unique<JsonArray>())); }
JsonObject* JsonArray::AddObject() { return static_cast<JsonObject*>(Add(std::make_unique<JsonObject>())); }

// In an array of 3, position -5 inserts at the front and position 10 appends at index 3. Later
// elements move up by one.
JsonValue* JsonArray::Insert(qsizetype i, std::unique_ptr<JsonValue> value) {
  if (i < 0) i = 0;
  if (i > Count()) i = Count();
  auto it = FItems.insert(FItems.begin() + i, OrNull(std::move(value)));
  return it->get();
}

bool JsonArray::Replace(qsizetype i, std::unique_ptr<JsonValue> value) {
  if (i < 0 || i >= Count()) return false;
  // Destroys the old node, so pointers to it or to anything inside it end here.
  FItems[static_cast<size_t>(i)] = OrNull(std::move(value));
  return true;
}

// Elements after i move down by one; a loop that removes while counting up must not advance after
// a removal.
bool JsonArray::RemoveAt(qsizetype i) {
  if (i < 0 || i >= Count()) return false;
  FItems.erase(FItems.begin() + i);
  return true;
}

std::unique_ptr<JsonValue> JsonArray::TakeAt(qsizetype i) {
  if (i < 0 || i >= Count()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the node along with its slot.
  std::unique_ptr<JsonValue> taken = std::move(FItems[static_cast<size_t>(i)]);
  FItems.erase(FItems.begin() + i);
  return taken;
}

// Fills FItems directly instead of through Add, since a clone is not null.
std::unique_ptr<JsonArray> JsonArray::CloneArray() const {
  auto copy = std::make_unique<JsonArray>();
  copy->FItems.reserve(FItems.size());
  for (const auto& item : FItems) copy->FItems.push_back(item->Clone());
  return copy;
}

// unique_ptr results can't be covariant, so the override returns the base type and CloneArray
// offers the concrete one.
std::unique_ptr<JsonValue> JsonArray::Clone() const { return CloneArray(); }

bool JsonArray::Equals(const JsonValue& other) const {
  const JsonArray* o = other.AsArray();
  // Equal sizes are settled first, which makes each index below valid in both arrays.
  if (!o || o->FItems.size() != FItems.size()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i]->Equals(*o->FItems[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------------------
// JsonObject

QString JsonObject::NameAt(qsizetype i) const {
  if (i < 0 || i >= Count()) return QString();
  return FMembers[static_cast<size_t>(i)].Name;
}

const JsonValue* JsonObject::ValueAt(qsizetype i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return FMembers[static_cast<size_t>(i)].Value.get();
}

JsonValue* JsonObject::ValueAt(qsizetype i) {
  if (i < 0 || i >= Count()) return nullptr;
  return FMembers[static_cast<size_t>(i)].Value.get();
}

// A linear scan from the front, which makes the first of several equal names win. Each lookup by
// name costs up to Count() comparisons.
qsizetype JsonObject::IndexOf(const QString& name) const {
  for (size_t i = 0; i < FMembers.size(); ++i)
    if (FMembers[i].Name == name) return static_cast<qsizetype>(i);
  return -1;
}

// An absent name gives index -1, which ValueAt turns into nullptr.
const JsonValue* JsonObject::Find(const QString& name) const { return ValueAt(IndexOf(name)); }
JsonValue* JsonObject::Find(const QString& name) { return ValueAt(IndexOf(name)); }

// Makes no lookup, so duplicates are possible; Set is the call that avoids adding one.
JsonValue* JsonObject::Add(const QString& name, std::unique_ptr<JsonValue> value) {
  FMembers.push_back(Member{name, OrNull(std::move(value))});
  return FMembers.back().Value.get();
}

JsonValue* JsonObject::AddNull(const QString& name) { return Add(name, std::make_unique<JsonNull>()); }
JsonValue* JsonObject::AddBoolean(const QString& name, bool value) {
  return Add(name, std::make_unique<JsonBoolean>(value));
}
JsonValue* JsonObject::AddInteger(const QString& name, qint64 value) {
  return Add(name, std::make_unique<JsonNumber>(value));
}
JsonValue* JsonObject::AddFloat(const QString& name, double value) {
  return Add(name, std::make_unique<JsonNumber>(value));
}
JsonValue* JsonObject::AddString(const QString& name, const QString& value) {
  return Add(name, std::make_unique<JsonString>(value));
}
JsonArray* JsonObject::AddArray(const QString& name) {
  return static_cast<JsonArray*>(Add(name, std::make_unique<JsonArray>()));
}
JsonObject* JsonObject::AddObject(const QString& name) {
  return static_cast<JsonObject*>(Add(name, std::make_unique<JsonObject>()));
}

// Later duplicates stay: setting "a" to 9 in {"a":1,"b":2,"a":3} gives {"a":9,"b":2,"a":3}. The
// old value is destroyed, and pointers to it with it.
JsonValue* JsonObject::Set(const QString& name, std::unique_ptr<JsonValue> value) {
  const qsizetype i = IndexOf(name);
  if (i < 0) return Add(name, std::move(value));
  auto& slot = FMembers[static_cast<size_t>(i)].Value;
  slot = OrNull(std::move(value));
  return slot.get();
}

// An absent name passes -1 on, which RemoveAt refuses. Removing the first duplicate makes the next
// one visible to Find.
bool JsonObject::Remove(const QString& name) { return RemoveAt(IndexOf(name)); }

bool JsonObject::RemoveAt(qsizetype i) {
  if (i < 0 || i >= Count()) return false;
  FMembers.erase(FMembers.begin() + i);
  return true;
}

// Empty just when the name is absent; a member holding JSON null gives a JsonNull node.
std::unique_ptr<JsonValue> JsonObject::Take(const QString& name) {
  const qsizetype i = IndexOf(name);
  if (i < 0) return nullptr;
  std::unique_ptr<JsonValue> taken = std::move(FMembers[static_cast<size_t>(i)].Value);
  FMembers.erase(FMembers.begin() + i);
  return taken;
}

// def stands for a missing member as well as for one of another kind; use Find to tell them apart.
// A later duplicate is not tried when the first has the wrong kind.
bool JsonObject::GetBoolean(const QString& name, bool def) const {
  const JsonValue* v = Find(name);
  return v ? v->AsBoolean(def) : def;
}

qint64 JsonObject::GetInteger(const QString& name, qint64 def) const {
  const JsonValue* v = Find(name);
  return v ? v->AsInteger(def) : def;
}

double JsonObject::GetFloat(const QString& name, double def) const {
  const JsonValue* v = Find(name);
  return v ? v->AsFloat(def) : def;
}

QString JsonObject::GetString(const QString& name, const QString& def) const {
  const JsonValue* v = Find(name);
  return v ? v->AsString(def) : def;
}

const JsonArray* JsonObject::GetArray(const QString& name) const {
  const JsonValue* v = Find(name);
  return v ? v->AsArray() : nullptr;
}

// The result is borrowed from this object and lets the caller edit the array in place.
JsonArray* JsonObject::GetArray(const QString& name) {
  JsonValue* v = Find(name);
  return v ? v->AsArray() : nullptr;
}

const JsonObject* JsonObject::GetObject(const QString& name) const {
  const JsonValue* v = Find(name);
  return v ? v->AsObject() : nullptr;
}

JsonObject* JsonObject::GetObject(const QString& name) {
  JsonValue* v = Find(name);
  return v ? v->AsObject() : nullptr;
}

// Copies names and values in order, duplicates included, without any lookup.
std::unique_ptr<JsonObject> JsonObject::CloneObject() const {
  auto copy = std::make_unique<JsonObject>();
  copy->FMembers.reserve(FMembers.size());
  for (const auto& m : FMembers) copy->FMembers.push_back(Member{m.Name, m.Value->Clone()});
  return copy;
}

std::unique_ptr<JsonValue> JsonObject::Clone() const { return CloneObject(); }

// Compares members position by position, so {"a":1,"b":2} and {"b":2,"a":1} are not equal.
bool JsonObject::Equals(const JsonValue& other) const {
  const JsonObject* o = other.AsObject();
  if (!o || o->FMembers.size() != FMembers.size()) return false;
  for (size_t i = 0; i < FMembers.size(); ++i) {
    if (FMembers[i].Name != o->FMembers[i].Name) return false;
    if (!FMembers[i].Value->Equals(*o->FMembers[i].Value)) return false;
  }
  return true;
}
