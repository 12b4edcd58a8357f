#pragma once
// The JSON object model scripts use: a value, an array, an object and a pair wrapper, and
// TQVJSON's static helpers for parsing, validation and files.
//
// Containers own their document. Every value they hand out (GetItem, GetValue,
// GetValueByPath, Raw) is a new wrapper that borrows the container's node: the script frees
// the wrapper, never the node. Once the node is removed or its container freed, using the
// borrowing wrapper raises "JSON value is no longer available". Adding to a container
// stores a deep copy of the given wrapper's node (a JSON null for nil or for a wrapper
// without node); the caller keeps its wrapper.

#include "platform/component/component.h"
#include "platform/rtl/datetime.h"
#include "services/json/json_tree.h"

#include <memory>

class TwsCustomScripter;

class TQVJSONValue : public TPersistent {
  QV_OBJECT(TQVJSONValue)
  // Borrows the node of `source` (nil: a wrapper without node).
  explicit TQVJSONValue(TQVJSONValue* source = nullptr);
  // Owns `node` (nullptr: a wrapper without node).
  explicit TQVJSONValue(std::unique_ptr<JsonValue> node);
  // Borrows `node` of `tree`.
  TQVJSONValue(const std::shared_ptr<TQvJsonTree>& tree, JsonValue* node);
  ~TQVJSONValue() override;

  // The node; nullptr for a wrapper without node; raises once a borrowed node is gone.
  JsonValue* Node() const;
  bool OwnsValue() const { return FOwned != nullptr; }
  // A deep copy of the node, or a JSON null.
  std::unique_ptr<JsonValue> CopyNode() const;

  // A new wrapper borrowing this node (nil when there is none).
  TQVJSONValue* GetRaw() const;
  // Owns a deep copy of the node of `value` (none for nil).
  void SetRaw(TQVJSONValue* value);

  QString AsString() const;
  qint32 AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  bool IsNull() const;
  bool IsString() const;
  bool IsNumber() const;
  bool IsBoolean() const;
  bool IsDateTime() const;
  QString ToString() const;
  TQVJSONValue* GetValueByPath(const QString& path) const;

  static TQVJSONValue* Str(const QString& value);
  static TQVJSONValue* Num(double value);
  static TQVJSONValue* Int(qint32 value);
  static TQVJSONValue* Bool(bool value);
  static TQVJSONValue* DT(TDateTime value);
  static TQVJSONValue* Null();

private:
  std::shared_ptr<TQvJsonTree> TreeOfNode() const;

  std::shared_ptr<TQvJsonTree> FOwned;
  std::shared_ptr<TQvJsonBorrow> FBorrow;
};

class TQVJSONArray : public TPersistent {
  QV_OBJECT(TQVJSONArray)
  TQVJSONArray();
  explicit TQVJSONArray(std::unique_ptr<JsonArray> array);
  ~TQVJSONArray() override;
  static TQVJSONArray* CreateFromJSON(const QString& json);

  JsonArray& Array() const;
  TQVJSONValue* GetRaw() const;
  void SetRaw(TQVJSONValue* value);

  void AddValue(TQVJSONValue* value);
  void AddObject(class TQVJSONObject* object);
  void AddArray(TQVJSONArray* array);
  TQVJSONValue* GetItem(qint32 index) const;
  qint32 Count() const;
  void Remove(qint32 index);
  void RemoveValue(TQVJSONValue* value);
  TQVJSONArray* Clone() const;
  void Merge(TQVJSONArray* other);
  QString ToJSONString() const;
  void Clear();

private:
  void CheckIndex(qint32 index) const;
  std::shared_ptr<TQvJsonTree> FTree;
};

class TQVJSONPair;

class TQVJSONObject : public TPersistent {
  QV_OBJECT(TQVJSONObject)
  TQVJSONObject();
  explicit TQVJSONObject(std::unique_ptr<JsonObject> object);
  ~TQVJSONObject() override;
  static TQVJSONObject* CreateFromJSON(const QString& json);

  JsonObject& Object() const;
  TQVJSONValue* GetRaw() const;
  void SetRaw(TQVJSONValue* value);

  void AddPair(const QString& key, TQVJSONValue* value);
  void AddJsonPair(TQVJSONPair* pair);
  void AddObject(const QString& key, TQVJSONObject* object);
  void AddArray(const QString& key, TQVJSONArray* array);
  void RemovePair(const QString& key);
  TQVJSONValue* GetValue(const QString& key) const;
  void SetValue(const QString& key, TQVJSONValue* value);
  TQVJSONPair* GetValueAsPair(qint32 index) const;
  qint32 Count() const;
  QString ToJSONString() const;
  bool HasKey(const QString& key) const;
  TQVJSONObject* Clone() const;
  void Merge(TQVJSONObject* other);
  TQVJSONValue* GetValueByPath(const QString& path) const;
  void Clear();

private:
  void RemoveFirst(const QString& key);
  std::shared_ptr<TQvJsonTree> FTree;
};

// A key and its value, held as an object of one member.
class TQVJSONPair : public TPersistent {
  QV_OBJECT(TQVJSONPair)
  TQVJSONPair(const QString& key = QString(), TQVJSONValue* value = nullptr);
  TQVJSONPair(const QString& key, std::unique_ptr<JsonValue> value);
  ~TQVJSONPair() override;

  QString Key() const;
  // A new wrapper owning a copy of the value.
  TQVJSONValue* Value() const;
  const JsonValue& ValueNode() const;
  TQVJSONValue* GetRaw() const;
  void SetRaw(TQVJSONValue* value);

private:
  std::shared_ptr<TQvJsonTree> FTree;
};

class TQVJSON : public TObject {
  QV_OBJECT(TQVJSON)
  static TQVJSONObject* LoadObjectFromFile(const QString& path);
  static void SaveObjectToFile(TQVJSONObject* object, const QString& path);
  static bool IsValidJSON(const QString& json);
  static TQVJSONObject* ParseToJSONObject(const QString& json);
  static QString ParseObjectToString(TQVJSONObject* object);
  static TQVJSONArray* ParseToJSONArray(const QString& json);
  static QString ParseArrayToString(TQVJSONArray* array);
};

// Step 5 of the script registry: the five classes, from their type information.
void RegisterLegacyJSONClasses(TwsCustomScripter& scripter);
