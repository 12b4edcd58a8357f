// TJSONValue, TJSONObject and TJSONArray: read-only script views of a parsed JSON answer
// (TQVRest.JSONResponse). The first view of a tree (its root) owns the tree and every view
// made of it; views of members and elements are made on demand, once per node, and go with
// the root.
#pragma once

#include "platform/json/json.h"
#include "platform/typeinfo/builder.h"

#include <memory>
#include <unordered_map>

class TJSONValue : public TObject {
  QV_OBJECT(TJSONValue)
  ~TJSONValue() override;
  // The root view of `tree` (null for no tree).
  static std::unique_ptr<TJSONValue> MakeRoot(std::unique_ptr<JsonValue> tree);

  // A string's text, a number's or literal's JSON text ("true", "null"); empty for objects
  // and arrays.
  QString Value() const;
  bool Null() const { return FNode->IsNull(); }
  // Compact JSON text: ToString keeps characters over 0x7F, ToJSON escapes them.
  QString ToString() const;
  QString ToJSON() const;
  // The value at a path of member names and [index] steps ("a.b[0].c"); null when absent.
  TJSONValue* FindValue(const QString& APath) const;

  const JsonValue& Node() const { return *FNode; }

protected:
  struct TTree;
  TJSONValue(TTree* tree, const JsonValue* node);
  // The view of a node of the same tree (made once).
  TJSONValue* ViewOf(const JsonValue* node) const;

private:
  TTree* FTree;
  const JsonValue* FNode;
  std::unique_ptr<TTree> FOwnedTree;  // the root's
};

class TJSONObject : public TJSONValue {
  QV_OBJECT(TJSONObject)
  int Count() const;
  // The first member of that name; null when none.
  TJSONValue* GetValue(const QString& AName) const;

private:
  friend class TJSONValue;
  using TJSONValue::TJSONValue;
};

class TJSONArray : public TJSONValue {
  QV_OBJECT(TJSONArray)
  int Count() const;
  // The element at AIndex; null outside 0 .. Count-1.
  TJSONValue* Get(int AIndex) const;

private:
  friend class TJSONValue;
  using TJSONValue::TJSONValue;
};
