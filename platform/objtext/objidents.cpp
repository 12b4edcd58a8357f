/*
 * Keeps process-wide tables of how particular types and classes stream data outside their
 * published properties. Registration and lookup share one registry under one lock, and lookups
 * hand out plain pointers that outlast the lock. Lookups by class follow the parent chain, so a
 * registration also serves descendants. Binary and list properties are adapters: they wrap typed
 * callbacks into a general defined property and register that.
 */
#include "platform/objtext/objidents.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace {

struct Registry {
  std::mutex Lock;
  // Entries are held through shared_ptr so that a rehash or a growing vector moves only the
  // handle, not the object whose address was handed out.
  QHash<const TTypeInfo*, std::shared_ptr<TObjIdentMap>> Maps;
  QHash<const TClassInfo*, std::vector<std::shared_ptr<TObjDefinedProperty>>> Defined;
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
  // Must come before the insert, which drops the table's own reference; pointers from earlier
  // lookups still lead to the old map.
  if (it != r.Maps.end()) r.Retired.push_back(*it);
  r.Maps.insert(type, std::make_shared<TObjIdentMap>(std::move(map)));
}

const TObjIdentMap* FindObjIdentMap(const TTypeInfo* type) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Maps.constFind(type);
  return it == r.Maps.constEnd() ? nullptr : it->get();
}

void RegisterObjDefinedProperty(const TClassInfo* cls, TObjDefinedProperty prop) {
  if (!cls || prop.Name.isEmpty()) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.Lock);
  auto& list = r.Defined[cls];
  // A property of the same name is overwritten in place, so its position and address stay the
  // same.
  for (auto& p : list)
    if (FoldName(p->Name) == FoldName(prop.Name)) {
      *p = std::move(prop);
      return;
    }
  list.push_back(std::make_shared<TObjDefinedProperty>(std::move(prop)));
}

const TObjDefinedProperty* FindObjDefinedProperty(const TClassInfo* cls, const QString& name) {
  Registry& r = Reg();
  const QString folded = FoldName(name);
  std::lock_guard<std::mutex> g(r.Lock);
  // The nearest class wins: a descendant's property hides an ancestor's of the same name.
  for (const TClassInfo* c = cls; c; c = c->ClassParent()) {
    auto it = r.Defined.constFind(c);
    if (it == r.Defined.constEnd()) continue;
    for (const auto& p : *it)
      if (FoldName(p->Name) == folded) return p.get();
  }
  return nullptr;
}

QList<const TObjDefinedProperty*> ObjDefinedProperties(const TClassInfo* cls) {
  Registry& r = Reg();
  QList<const TClassInfo*> chain;
  // Prepending reverses the upward walk, which puts the ancestors first.
  for (const TClassInfo* c = cls; c; c = c->ClassParent()) chain.prepend(c);
  QList<const TObjDefinedProperty*> out;
  std::lock_guard<std::mutex> g(r.Lock);
  for (const TClassInfo* c : chain) {
    auto it = r.Defined.constFind(c);
    if (it == r.Defined.constEnd()) continue;
    for (const auto& p : *it) out.append(p.get());
  }
  return out;
}

void RegisterObjBinaryProperty(const TClassInfo* cls, TObjBinaryProperty prop) {
  TObjDefinedProperty d;
  d.Name = prop.Name;
  auto write = std::move(prop.Write);
  auto read = std::move(prop.Read);
  d.Write = [write](const TObject* obj, TObjValue& v) {
    QByteArray data;
    // A missing callback counts as nothing to write, and the property is left out.
    if (!write || !write(obj, data)) return false;
    v = TObjValue::Binary(data);
    return true;
  };
  d.Read = [read](TObject* obj, const TObjValue& v) {
    if (v.Kind != TObjValueKind::Binary) throw EConvertError(QStringLiteral("binary data expected"));
    if (read) read(obj, v.Bytes);
  };
  RegisterObjDefinedProperty(cls, std::move(d));
}

void RegisterObjListProperty(const TClassInfo* cls, TObjListProperty prop) {
  TObjDefinedProperty d;
  d.Name = prop.Name;
  auto write = std::move(prop.Write);
  auto read = std::move(prop.Read);
  d.Write = [write](const TObject* obj, TObjValue& v) {
    QStringList items;
    if (!write || !write(obj, items)) return false;
    v = TObjValue();
    v.Kind = TObjValueKind::List;
    for (const QString& s : items) v.Items.push_back(TObjValue::String(s));
    return true;
  };
  d.Read = [read](TObject* obj, const TObjValue& v) {
    if (v.Kind != TObjValueKind::List) throw EConvertError(QStringLiteral("a list of strings expected"));
    QStringList items;
    for (const TObjValue& item : v.Items) {
      // The whole list is checked before the callback runs, so one bad element means it isn't
      // called at all.
      if (item.Kind != TObjValueKind::String) throw EConvertError(QStringLiteral("a list of strings expected"));
      items.append(item.Text);
    }
    if (read) read(obj, items);
  };
  RegisterObjDefinedProperty(cls, std::move(d));
}
