/*
 * Keeps track of the nodes a JSON document has lent out and marks a borrow dead before its node is
 * freed. Lend records each borrow weakly, Forget and the destructor end them, and FindMember
 * speeds up lookups in large objects with cached indexes that any change of the objects must
 * discard.
 */
#include "services/json/json_tree.h"

#include "platform/rtl/exceptions.h"

#include <unordered_set>

namespace {

void Collect(const JsonValue* node, std::unordered_set<const JsonValue*>& out) {
  out.insert(node);
  if (const JsonArray* a = node->AsArray()) {
    for (qsizetype i = 0; i < a->Count(); ++i) Collect(a->At(i), out);
  } else if (const JsonObject* o = node->AsObject()) {
    for (qsizetype i = 0; i < o->Count(); ++i) Collect(o->ValueAt(i), out);
  }
}

} // namespace

std::shared_ptr<TQvJsonTree> TQvJsonTree::Make(std::unique_ptr<JsonValue> root) {
  // The constructor is private, so make_shared can't reach it. Shared ownership is required, as
  // Lend relies on weak_from_this.
  return std::shared_ptr<TQvJsonTree>(new TQvJsonTree(std::move(root)));
}

TQvJsonTree::~TQvJsonTree() {
  for (const std::weak_ptr<TQvJsonBorrow>& w : FLent)
    if (std::shared_ptr<TQvJsonBorrow> b = w.lock()) b->Alive = false;
}

std::shared_ptr<TQvJsonBorrow> TQvJsonTree::Lend(JsonValue* node) {
  auto b = std::make_shared<TQvJsonBorrow>();
  b->Node = node;
  b->Tree = weak_from_this();
  if (FLent.size() >= FPruneAt) Prune();
  FLent.push_back(b);
  return b;
}

void TQvJsonTree::Prune() {
  std::erase_if(FLent, [](const std::weak_ptr<TQvJsonBorrow>& w) { return w.expired(); });
  // The limit follows the number of live borrows, which keeps the cost per Lend low: 40 survivors
  // give 80, 10 give the minimum of 64.
  FPruneAt = std::max<size_t>(64, FLent.size() * 2);
}

void TQvJsonTree::Forget(const JsonValue* subtree) {
  Changed();  // an index may describe an object inside the subtree
  if (!subtree) return;
  Prune();
  if (FLent.empty()) return;
  std::unordered_set<const JsonValue*> gone;
  // Borrows may point at any depth, so the whole subtree is gathered. It must still be intact
  // here, which is why Forget comes before the removal.
  Collect(subtree, gone);
  std::erase_if(FLent, [&](const std::weak_ptr<TQvJsonBorrow>& w) {
    std::shared_ptr<TQvJsonBorrow> b = w.lock();
    if (!b) return true;
    if (!gone.count(b->Node)) return false;
    b->Alive = false;
    return true;
  });
}

JsonValue* TQvJsonTree::FindMember(JsonObject* object, const QString& name) {
  constexpr qsizetype kIndexFrom = 32;  // smaller objects are searched in place
  if (object->Count() < kIndexFrom) return object->Find(name);
  auto it = FIndexes.find(object);
  if (it == FIndexes.end()) {
    QHash<QString, qsizetype> index;
    index.reserve(object->Count());
    // Runs backwards because insert replaces: for the names a, b, a, position 2 is stored for "a"
    // first and then overwritten by 0.
    for (qsizetype i = object->Count() - 1; i >= 0; --i) index.insert(object->NameAt(i), i);  // first one wins
    it = FIndexes.emplace(object, std::move(index)).first;
  }
  const auto hit = it->second.constFind(name);
  return hit == it->second.cend() ? nullptr : object->ValueAt(*hit);
}

void QvJsonRaiseGone() { throw Exception(QStringLiteral("JSON value is no longer available")); }
