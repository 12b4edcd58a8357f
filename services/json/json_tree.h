#pragma once
// A JSON document shared by the wrapper that owns it and the wrappers it lends nodes to.
//
// A wrapper that owns a document holds it by shared pointer; every node it lends out is
// recorded as a borrow. A borrow goes dead when its node is removed from the document or
// the document is freed, so a lent wrapper that outlives its node raises instead of reading
// freed memory.

#include "platform/json/json_value.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

class TQvJsonTree;

struct TQvJsonBorrow {
  JsonValue* Node = nullptr;
  std::weak_ptr<TQvJsonTree> Tree;
  bool Alive = true;
};

class TQvJsonTree : public std::enable_shared_from_this<TQvJsonTree> {
public:
  static std::shared_ptr<TQvJsonTree> Make(std::unique_ptr<JsonValue> root);
  ~TQvJsonTree();
  TQvJsonTree(const TQvJsonTree&) = delete;
  TQvJsonTree& operator=(const TQvJsonTree&) = delete;

  JsonValue* Root() const { return FRoot.get(); }
  // Records that `node` (inside this document) is handed to a borrowing wrapper.
  std::shared_ptr<TQvJsonBorrow> Lend(JsonValue* node);
  // Call before `subtree` (a node of this document) is freed: its borrows go dead.
  void Forget(const JsonValue* subtree);
  // The first member of `object` (a node of this document) named exactly `name`; large
  // objects are looked up through an index kept until the document next changes.
  JsonValue* FindMember(JsonObject* object, const QString& name);
  // Call after any change of the document's objects.
  void Changed() { FIndexes.clear(); }

private:
  explicit TQvJsonTree(std::unique_ptr<JsonValue> root) : FRoot(std::move(root)) {}
  void Prune();

  std::unique_ptr<JsonValue> FRoot;
  std::vector<std::weak_ptr<TQvJsonBorrow>> FLent;
  std::unordered_map<const JsonObject*, QHash<QString, qsizetype>> FIndexes;
  size_t FPruneAt = 64;
};

// "JSON value is no longer available".
[[noreturn]] void QvJsonRaiseGone();
