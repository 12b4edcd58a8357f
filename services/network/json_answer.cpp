/*
 * Wraps nodes of a parsed JSON tree in view objects and looks values up by name, index or path.
 * MakeRoot ties the tree and its bookkeeping to the root view; lookups walk the plain nodes and
 * pass the node they find to ViewOf, which hands out one view per node. Callers get borrowed
 * pointers that become invalid when the root is destroyed.
 */
#include "services/network/json_answer.h"

#include "platform/typeinfo/builder.h"

// State shared by the views of one tree. Views is declared after Json, so it is destroyed first
// and no view outlives the node it points to.
struct TJSONValue::TTree {
  std::unique_ptr<JsonValue> Json;
  TJSONValue* Root = nullptr;
  std::unordered_map<const JsonValue*, std::unique_ptr<TJSONValue>> Views;
};

TJSONValue::TJSONValue(TTree* tree, const JsonValue* node) : FTree(tree), FNode(node) {}
// Defined here because destroying FOwnedTree needs the complete TTree, which the header only
// declares.
TJSONValue::~TJSONValue() = default;

std::unique_ptr<TJSONValue> TJSONValue::MakeRoot(std::unique_ptr<JsonValue> tree) {
  if (!tree) return nullptr;
  auto owned = std::make_unique<TTree>();
  owned->Json = std::move(tree);
  const JsonValue* node = owned->Json.get();
  TTree* t = owned.get();
  std::unique_ptr<TJSONValue> root;
  if (node->IsObject())
    root.reset(new TJSONObject(t, node));
  else if (node->IsArray())
    root.reset(new TJSONArray(t, node));
  else
    root.reset(new TJSONValue(t, node));
  t->Root = root.get();
  // Moving the unique_ptr leaves the TTree at the same address, so the pointer t held by the root
  // stays valid.
  root->FOwnedTree = std::move(owned);
  return root;
}

TJSONValue* TJSONValue::ViewOf(const JsonValue* node) const {
  if (!node) return nullptr;
  if (node == FTree->Json.get()) return FTree->Root;  // the root owns the list, it is not in it
  // Inserts an empty slot on first use, so this const method still changes the shared map. Later
  // calls for the node return the same pointer.
  auto& slot = FTree->Views[node];
  if (!slot) {
    if (node->IsObject())
      slot.reset(new TJSONObject(FTree, node));
    else if (node->IsArray())
      slot.reset(new TJSONArray(FTree, node));
    else
      slot.reset(new TJSONValue(FTree, node));
  }
  return slot.get();
}

QString TJSONValue::Value() const {
  switch (FNode->Kind()) {
    case JsonKind::String: return FNode->AsString();
    case JsonKind::Object:
    case JsonKind::Array: return QString();
    default: return FNode->ToJson(JsonStyle::Raw);
  }
}

QString TJSONValue::ToString() const { return FNode->ToJson(JsonStyle::Raw); }
QString TJSONValue::ToJSON() const { return FNode->ToJson(JsonStyle::Escaped); }

// Walks the nodes and makes a view only for the final one. For "a.b[0]" it takes member a, member
// b, then element 0. An empty path gives the view of this value itself.
TJSONValue* TJSONValue::FindValue(const QString& APath) const {
  const JsonValue* node = FNode;
  qsizetype i = 0;
  const qsizetype n = APath.size();
  while (node && i < n) {
    if (APath[i] == u'.') {
      ++i;
      continue;
    }
    if (APath[i] == u'[') {
      const qsizetype close = APath.indexOf(u']', i);
      if (close < 0) return nullptr;
      bool ok = false;
      // Blanks around the index are accepted, so "[ 2 ]" works; "[]" and "[x]" fail the conversion
      // and give null.
      const qsizetype index = APath.mid(i + 1, close - i - 1).trimmed().toLongLong(&ok);
      const JsonArray* a = node->AsArray();
      if (!ok || !a || index < 0 || index >= a->Count()) return nullptr;
      node = a->At(index);
      i = close + 1;
      continue;
    }
    qsizetype end = i;
    while (end < n && APath[end] != u'.' && APath[end] != u'[') ++end;
    const JsonObject* o = node->AsObject();
    if (!o) return nullptr;
    // A missing member makes node null, which ends the loop and gives null even if path text
    // remains.
    node = o->Find(APath.mid(i, end - i));
    i = end;
  }
  return node ? ViewOf(node) : nullptr;
}

int TJSONObject::Count() const { return int(Node().AsObject()->Count()); }

TJSONValue* TJSONObject::GetValue(const QString& AName) const { return ViewOf(Node().AsObject()->Find(AName)); }

int TJSONArray::Count() const { return int(Node().AsArray()->Count()); }

TJSONValue* TJSONArray::Get(int AIndex) const {
  const JsonArray* a = Node().AsArray();
  return AIndex >= 0 && AIndex < a->Count() ? ViewOf(a->At(AIndex)) : nullptr;
}

QV_CLASS(TJSONValue, TObject)
  .Property("Value", &TJSONValue::Value)
  .Property("Null", &TJSONValue::Null)
  .Method("ToString", &TJSONValue::ToString)
  .Method("ToJSON", &TJSONValue::ToJSON)
  .Method("FindValue", &TJSONValue::FindValue).Params({"APath"})
QV_END_CLASS

QV_CLASS(TJSONObject, TJSONValue)
  .Property("Count", &TJSONObject::Count)
  .Method("GetValue", &TJSONObject::GetValue).Params({"AName"})
QV_END_CLASS

QV_CLASS(TJSONArray, TJSONValue)
  .Property("Count", &TJSONArray::Count)
  .Method("Get", &TJSONArray::Get).Params({"AIndex"})
QV_END_CLASS
