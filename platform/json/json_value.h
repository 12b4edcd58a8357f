// The ordered JSON document model.
//
// Unlike QJsonObject, an object keeps its members in insertion order and allows several
// members with the same name: the file formats of the system fix member order, and
// scripts may add duplicate pairs. Lookups by name compare exactly (case-sensitive) and
// take the first match.
//
// Nodes are heap objects owned through std::unique_ptr by their container, so a pointer to
// a node stays valid while its container lives and is not changed at that node. A
// container never holds a null pointer: adding "nothing" stores a JSON null.
//
// Numbers keep integers (qint64) and floats (double) apart. The typed getters never throw;
// a value of another kind, or a missing member, gives the default.
#pragma once

#include <QString>
#include <QtGlobal>
#include <concepts>
#include <memory>
#include <vector>

enum class JsonKind { Null, Boolean, Number, String, Array, Object };

enum class JsonStyle {
  Escaped,  // compact; every char < 0x20 and > 0x7F as \uXXXX, so the text is pure ASCII
  Raw,      // compact; chars > 0x7F kept as they are
  Pretty,   // 2-space indentation, one member or element per line, chars > 0x7F kept
};

class JsonArray;
class JsonObject;

class JsonValue {
public:
  virtual ~JsonValue();
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;

  JsonKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == JsonKind::Null; }
  bool IsBoolean() const { return FKind == JsonKind::Boolean; }
  bool IsNumber() const { return FKind == JsonKind::Number; }
  bool IsInteger() const;  // a number held as qint64
  bool IsFloat() const;    // a number held as double
  bool IsString() const { return FKind == JsonKind::String; }
  bool IsArray() const { return FKind == JsonKind::Array; }
  bool IsObject() const { return FKind == JsonKind::Object; }

  // Deep copy.
  virtual std::unique_ptr<JsonValue> Clone() const = 0;
  // Structural equality: same kind, same integer/float form, same members in the same order.
  virtual bool Equals(const JsonValue& other) const = 0;

  // Typed getters; never throw.
  // Boolean: its value. Anything else: def.
  bool AsBoolean(bool def = false) const;
  // Integer: its value. Float: truncated toward zero when it fits in qint64. Else def.
  qint64 AsInteger(qint64 def = 0) const;
  // Number: its value (an integer converted). Else def.
  double AsFloat(double def = 0.0) const;
  // String: its text. Else def.
  QString AsString(const QString& def = QString()) const;

  // The container behind this value, or nullptr for other kinds.
  const JsonArray* AsArray() const;
  JsonArray* AsArray();
  const JsonObject* AsObject() const;
  JsonObject* AsObject();

  // JSON text of this value (see JsonStyle); the writer lives in json_writer.h.
  QString ToJson(JsonStyle style = JsonStyle::Escaped) const;

protected:
  explicit JsonValue(JsonKind kind) : FKind(kind) {}

private:
  JsonKind FKind;
};

class JsonNull final : public JsonValue {
public:
  JsonNull() : JsonValue(JsonKind::Null) {}
  std::unique_ptr<JsonValue> Clone() const override;
  bool Equals(const JsonValue& other) const override;
};

class JsonBoolean final : public JsonValue {
public:
  explicit JsonBoolean(bool value) : JsonValue(JsonKind::Boolean), FValue(value) {}
  bool Value() const { return FValue; }
  void SetValue(bool value) { FValue = value; }
  std::unique_ptr<JsonValue> Clone() const override;
  bool Equals(const JsonValue& other) const override;

private:
  bool FValue;
};

class JsonNumber final : public JsonValue {
public:
  // Any integer type gives an integer number (unsigned values above the qint64 range wrap;
  // pass them as double instead), a floating-point type gives a float.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  explicit JsonNumber(T value)
      : JsonValue(JsonKind::Number), FIsInteger(true), FInteger(static_cast<qint64>(value)) {}
  explicit JsonNumber(double value) : JsonValue(JsonKind::Number), FIsInteger(false), FFloat(value) {}

  bool IsIntegerValue() const { return FIsInteger; }
  qint64 IntegerValue() const { return FInteger; }  // valid when IsIntegerValue()
  double FloatValue() const { return FFloat; }      // valid when !IsIntegerValue()
  void SetInteger(qint64 value);
  void SetFloat(double value);

  std::unique_ptr<JsonValue> Clone() const override;
  bool Equals(const JsonValue& other) const override;

private:
  bool FIsInteger;
  qint64 FInteger = 0;
  double FFloat = 0.0;
};

class JsonString final : public JsonValue {
public:
  explicit JsonString(QString value = QString()) : JsonValue(JsonKind::String), FValue(std::move(value)) {}
  const QString& Value() const { return FValue; }
  void SetValue(const QString& value) { FValue = value; }
  std::unique_ptr<JsonValue> Clone() const override;
  bool Equals(const JsonValue& other) const override;

private:
  QString FValue;
};

class JsonArray final : public JsonValue {
public:
  JsonArray() : JsonValue(JsonKind::Array) {}

  qsizetype Count() const { return static_cast<qsizetype>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  // Element i, or nullptr when i is out of range.
  const JsonValue* At(qsizetype i) const;
  JsonValue* At(qsizetype i);

  // Appends value (a JSON null when value is empty) and returns the stored node.
  JsonValue* Add(std::unique_ptr<JsonValue> value);
  JsonValue* AddNull();
  JsonValue* AddBoolean(bool value);
  JsonValue* AddInteger(qint64 value);
  JsonValue* AddFloat(double value);
  JsonValue* AddString(const QString& value);
  JsonArray* AddArray();
  JsonObject* AddObject();
  // Inserts before position i (clamped to 0..Count()).
  JsonValue* Insert(qsizetype i, std::unique_ptr<JsonValue> value);
  // Replaces element i; false (and value dropped) when i is out of range.
  bool Replace(qsizetype i, std::unique_ptr<JsonValue> value);
  // Removes element i; false when out of range.
  bool RemoveAt(qsizetype i);
  // Detaches element i; empty when out of range.
  std::unique_ptr<JsonValue> TakeAt(qsizetype i);
  void Clear() { FItems.clear(); }

  std::unique_ptr<JsonValue> Clone() const override;
  std::unique_ptr<JsonArray> CloneArray() const;
  bool Equals(const JsonValue& other) const override;

private:
  std::vector<std::unique_ptr<JsonValue>> FItems;
};

class JsonObject final : public JsonValue {
public:
  JsonObject() : JsonValue(JsonKind::Object) {}

  qsizetype Count() const { return static_cast<qsizetype>(FMembers.size()); }
  bool IsEmpty() const { return FMembers.empty(); }
  // Name and value of member i; an empty name / nullptr when i is out of range.
  QString NameAt(qsizetype i) const;
  const JsonValue* ValueAt(qsizetype i) const;
  JsonValue* ValueAt(qsizetype i);

  // First member with exactly this name (case-sensitive).
  qsizetype IndexOf(const QString& name) const;  // -1 when absent
  bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
  const JsonValue* Find(const QString& name) const;
  JsonValue* Find(const QString& name);

  // Appends a member even when the name exists already (a JSON null for an empty value).
  JsonValue* Add(const QString& name, std::unique_ptr<JsonValue> value);
  JsonValue* AddNull(const QString& name);
  JsonValue* AddBoolean(const QString& name, bool value);
  JsonValue* AddInteger(const QString& name, qint64 value);
  JsonValue* AddFloat(const QString& name, double value);
  JsonValue* AddString(const QString& name, const QString& value);
  JsonArray* AddArray(const QString& name);
  JsonObject* AddObject(const QString& name);
  // Replaces the value of the first member of that name in place, or appends a member.
  JsonValue* Set(const QString& name, std::unique_ptr<JsonValue> value);
  // Removes the first member of that name; false when absent.
  bool Remove(const QString& name);
  bool RemoveAt(qsizetype i);
  // Detaches the value of the first member of that name and removes the member.
  std::unique_ptr<JsonValue> Take(const QString& name);
  void Clear() { FMembers.clear(); }

  // Typed reads of the first member of that name; never throw (see JsonValue::As*).
  bool GetBoolean(const QString& name, bool def = false) const;
  qint64 GetInteger(const QString& name, qint64 def = 0) const;
  double GetFloat(const QString& name, double def = 0.0) const;
  QString GetString(const QString& name, const QString& def = QString()) const;
  const JsonArray* GetArray(const QString& name) const;    // nullptr unless an array
  JsonArray* GetArray(const QString& name);
  const JsonObject* GetObject(const QString& name) const;  // nullptr unless an object
  JsonObject* GetObject(const QString& name);

  std::unique_ptr<JsonValue> Clone() const override;
  std::unique_ptr<JsonObject> CloneObject() const;
  bool Equals(const JsonValue& other) const override;

private:
  struct Member {
    QString Name;
    std::unique_ptr<JsonValue> Value;
  };
  std::vector<Member> FMembers;
};
