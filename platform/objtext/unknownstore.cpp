/*
 * Keeps two hash tables keyed by object address, one for properties and one for child blocks, both
 * guarded by one mutex. A destruction hook calls Forget, so that a new object at a reused address
 * does not inherit old entries.
 */
#include "platform/objtext/unknownstore.h"

#include "platform/typeinfo/object.h"

#include <QSet>

TObjUnknownStore::TObjUnknownStore() {
  FHook = AddDestructionHook([this](const TObject* obj) { Forget(obj); });
}

TObjUnknownStore::~TObjUnknownStore() { RemoveDestructionHook(FHook); }

void TObjUnknownStore::Keep(const TObject* obj, const TObjProperty& prop) {
  std::lock_guard lock(FLock);
  std::vector<TObjProperty>& list = FProps[obj];
  // Names are compared folded, and a replaced property keeps its place in the list.
  const QString f = FoldName(prop.Name);
  for (TObjProperty& p : list)
    if (FoldName(p.Name) == f) {
      p = prop;
      return;
    }
  list.push_back(prop);
}

std::vector<TObjProperty> TObjUnknownStore::Properties(const TObject* obj) const {
  std::lock_guard lock(FLock);
  // The caller gets a copy, empty for an unknown object, and the lookup adds no entry.
  return FProps.value(obj);
}

void TObjUnknownStore::KeepChild(const TObject* parent, const TObjNode& node) {
  std::lock_guard lock(FLock);
  FChildren[parent].push_back(node);
}

std::vector<TObjNode> TObjUnknownStore::Children(const TObject* parent) const {
  std::lock_guard lock(FLock);
  return FChildren.value(parent);
}

void TObjUnknownStore::Forget(const TObject* obj) {
  std::lock_guard lock(FLock);
  FProps.remove(obj);
  FChildren.remove(obj);
}

void TObjUnknownStore::Clear() {
  std::lock_guard lock(FLock);
  FProps.clear();
  FChildren.clear();
}

int TObjUnknownStore::ObjectCount() const {
  std::lock_guard lock(FLock);
  // An object present in both tables counts once.
  QSet<const TObject*> all(FProps.keyBegin(), FProps.keyEnd());
  for (auto it = FChildren.keyBegin(); it != FChildren.keyEnd(); ++it) all.insert(*it);
  return int(all.size());
}
