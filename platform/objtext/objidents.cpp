#include "platform/objtext/objidents.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace {

struct Registry {
  std::mutex Lock;
  QHash<const TTypeInfo*, std::shared_ptr<TObjIdentMap>> Maps;
  QHash<const TClassInfo*, std::vector<std::shared_ptr<TObjBinaryProperty>>> Binary;
  std::vector<std::shared_ptr<TObjIdentMap>> Retired;  // replaced maps stay valid for the process
};

Registry& Reg() {
  static Registry* r = new Registry;  // lives for the process: lookups return plain pointers
  return *r;
}

}  // namespace

void RegisterObjIdentMap(const TTypeInfo* type, TObjIdentMap map) {
  if (!type) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Maps.find(type);
  if (it != r.Maps.end()) r.Retired.push_back(*it);
  r.Maps.insert(type, std::make_shared<TObjIdentMap>(std::move(map)));
}

const TObjIdentMap* FindObjIdentMap(const TTypeInfo* type) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Maps.constFind(type);
  return it == r.Maps.constEnd() ? nullptr : it->get();
}

void RegisterObjBinaryProperty(const TClassInfo* cls, TObjBinaryProperty prop) {
  if (!cls || prop.Name.isEmpty()) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  auto& list = r.Binary[cls];
  for (auto& p : list)
    if (FoldName(p->Name) == FoldName(prop.Name)) {
      *p = std::move(prop);
      return;
    }
  list.push_back(std::make_shared<TObjBinaryProperty>(std::move(prop)));
}

const TObjBinaryProperty* FindObjBinaryProperty(const TClassInfo* cls, const QString& name) {
  Registry& r = Reg();
  const QString folded = FoldName(name);
  std::lock_guard<std::mutex> g(r.Lock);
  for (const TClassInfo* c = cls; c; c = c->ClassParent()) {
    auto it = r.Binary.constFind(c);
    if (it == r.Binary.constEnd()) continue;
    for (const auto& p : *it)
      if (FoldName(p->Name) == folded) return p.get();
  }
  return nullptr;
}

QList<const TObjBinaryProperty*> ObjBinaryProperties(const TClassInfo* cls) {
  Registry& r = Reg();
  QList<const TClassInfo*> chain;
  for (const TClassInfo* c = cls; c; c = c->ClassParent()) chain.prepend(c);
  QList<const TObjBinaryProperty*> out;
  std::lock_guard<std::mutex> g(r.Lock);
  for (const TClassInfo* c : chain) {
    auto it = r.Binary.constFind(c);
    if (it == r.Binary.constEnd()) continue;
    for (const auto& p : *it) out.append(p.get());
  }
  return out;
}
