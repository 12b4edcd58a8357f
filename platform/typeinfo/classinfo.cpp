/*
 * Builds class descriptions on demand and keeps a process-wide table of them by name. Each
 * description links to its parent, and its describe callback fills in the members the first time a
 * question needs them. Name lookups climb the parent chain through per-class hash indexes, while
 * the full member lists are merged once from the parent's merged lists and then kept. The registry
 * is separate: it stores bare pointers under a mutex, and entering a class there does not trigger
 * its description.
 */
#include "platform/typeinfo/classinfo.h"

#include "platform/typeinfo/object.h"

#include <mutex>

// The parent callback runs here, so the parent link is fixed from construction on, while the
// describe callback is only stored for Ensure.
TClassInfo::TClassInfo(QString name, std::function<const TClassInfo*()> parent, std::function<void(TClassInfo&)> describe)
    : TTypeInfo(TTypeKind::tkClass, std::move(name), 8), FParent(parent ? parent() : nullptr), FDescribe(std::move(describe)) {
  RegisterTypeInfo(this);
}

TClassInfo::~TClassInfo() = default;

bool TClassInfo::InheritsFrom(const TClassInfo* ancestor) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == ancestor) return true;
  return false;
}

bool TClassInfo::InheritsFrom(const QString& ancestorName) const {
  const QString key = FoldName(ancestorName);
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (FoldName(c->Name()) == key) return true;
  return false;
}

bool TClassInfo::HasFactory() const {
  // The factory is set by the describe callback, so FFactory means nothing until that has run.
  Ensure();
  return bool(FFactory);
}

TObject* TClassInfo::CreateInstance(TObject* owner) const {
  Ensure();
  if (!FFactory) throw ETypeInfoError(QStringLiteral("Cannot create an instance of class %1").arg(Name()));
  return FFactory(owner);
}

void TClassInfo::Ensure() const {
  // Concurrent first callers wait here until the description is complete. If the callback throws,
  // the flag stays unset and the next question runs it again. The callback must not query members
  // of this same class, since that would re-enter the same once_flag.
  std::call_once(FOnce, [this] {
    auto& self = const_cast<TClassInfo&>(*this);
    if (FDescribe) FDescribe(self);
    // The builder marks the default property after adding it.
    for (const TPropertyInfo* p : FDeclProps)
      if (p->IsDefaultProperty) self.FDefaultProp = p;
  });
}

void TClassInfo::BuildAll() const {
  // Needs its own flag because Ensure runs inside this call and uses FOnce.
  std::call_once(FAllOnce, [this] {
    Ensure();
    if (FParent) {
      FAllProps = FParent->Properties();
      FAllMethods = FParent->Methods();
      FAllFields = FParent->Fields();
    }
    // Maps folded names to positions in the parent's list. With inherited A, B and declared b, C
    // the result is A, b, C: b takes slot 1 and C goes to the end.
    QHash<QString, qsizetype> inherited;
    for (qsizetype i = 0; i < FAllProps.size(); ++i) inherited.insert(FoldName(FAllProps[i]->Name), i);
    for (const TPropertyInfo* p : FDeclProps) {
      // A redeclared property takes its ancestor's place.
      const auto it = inherited.constFind(FoldName(p->Name));
      if (it != inherited.constEnd())
        FAllProps[*it] = p;
      else
        FAllProps.append(p);
    }
    // Methods and fields are appended without replacement, so a redeclared name appears once for
    // the ancestor and again for this class.
    FAllMethods.append(FDeclMethods);
    FAllFields.append(FDeclFields);
  });
}

const QList<const TPropertyInfo*>& TClassInfo::Properties() const {
  BuildAll();
  return FAllProps;
}
const QList<const TMethodInfo*>& TClassInfo::Methods() const {
  BuildAll();
  return FAllMethods;
}
const QList<const TFieldInfo*>& TClassInfo::Fields() const {
  BuildAll();
  return FAllFields;
}
const QList<const TPropertyInfo*>& TClassInfo::DeclaredProperties() const {
  Ensure();
  return FDeclProps;
}
const QList<const TMethodInfo*>& TClassInfo::DeclaredMethods() const {
  Ensure();
  return FDeclMethods;
}
const QList<const TFieldInfo*>& TClassInfo::DeclaredFields() const {
  Ensure();
  return FDeclFields;
}

QList<const TPropertyInfo*> TClassInfo::PropertiesWith(TMemberVisibility visibility) const {
  QList<const TPropertyInfo*> out;
  for (const TPropertyInfo* p : Properties())
    if (p->Visibility == visibility) out.append(p);
  return out;
}

const TPropertyInfo* TClassInfo::FindProperty(const QString& name) const {
  const QString key = FoldName(name);
  for (const TClassInfo* c = this; c; c = c->FParent) {
    // Only classes up to the first hit get described, and the merged lists are not built.
    c->Ensure();
    if (const TPropertyInfo* p = c->FPropIndex.value(key, nullptr)) return p;
  }
  return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const QString& name) const {
  const QString key = FoldName(name);
  for (const TClassInfo* c = this; c; c = c->FParent) {
    c->Ensure();
    if (const TFieldInfo* f = c->FFieldIndex.value(key, nullptr)) return f;
  }
  return nullptr;
}

QList<const TMethodInfo*> TClassInfo::FindMethods(const QString& name) const {
  const QString key = FoldName(name);
  QList<const TMethodInfo*> out;
  for (const TClassInfo* c = this; c; c = c->FParent) {
    c->Ensure();
    const auto it = c->FMethodIndex.constFind(key);
    if (it != c->FMethodIndex.constEnd()) out.append(*it);
  }
  return out;
}

const TMethodInfo* TClassInfo::FindOverload(const QString& name, qsizetype argCount) const {
  const QString key = FoldName(name);
  for (const TClassInfo* c = this; c; c = c->FParent) {
    c->Ensure();
    const auto it = c->FMethodIndex.constFind(key);
    // A class that has the name but no matching count does not end the search either: with Foo(a)
    // here and Foo(a, b) in the parent, asking for 2 finds the parent's.
    if (it == c->FMethodIndex.constEnd()) continue;
    for (const TMethodInfo* m : *it)
      if (m->ParamCount() == argCount) return m;
  }
  return nullptr;
}

const TPropertyInfo* TClassInfo::DefaultProperty() const {
  for (const TClassInfo* c = this; c; c = c->FParent) {
    c->Ensure();
    if (c->FDefaultProp) return c->FDefaultProp;
  }
  return nullptr;
}

// This and the Add methods take no lock; they rely on running inside Ensure, which holds back
// other threads. Members added after BuildAll would be missing from the merged lists.
void TClassInfo::SetFactory(Factory factory) { FFactory = std::move(factory); }

TPropertyInfo* TClassInfo::AddProperty(std::unique_ptr<TPropertyInfo> prop) {
  prop->DeclaringClass = this;
  TPropertyInfo* raw = prop.get();
  const QString key = FoldName(raw->Name);
  // A second declaration of a name in one class replaces the first.
  if (const TPropertyInfo* old = FPropIndex.value(key, nullptr)) FDeclProps.removeOne(old);
  // The replaced property stays in FOwnProps, so pointers to it remain valid. The new one goes
  // last: declaring A, B, A lists B, A.
  FPropIndex.insert(key, raw);
  FDeclProps.append(raw);
  FOwnProps.push_back(std::move(prop));
  return raw;
}

TMethodInfo* TClassInfo::AddMethod(std::unique_ptr<TMethodInfo> method) {
  method->DeclaringType = this;
  TMethodInfo* raw = method.get();
  FMethodIndex[FoldName(raw->Name)].append(raw);
  FDeclMethods.append(raw);
  FOwnMethods.push_back(std::move(method));
  return raw;
}

TFieldInfo* TClassInfo::AddField(std::unique_ptr<TFieldInfo> field) {
  TFieldInfo* raw = field.get();
  const QString key = FoldName(raw->Name);
  // Unlike properties, the first field of a name keeps the index entry, though later duplicates
  // are still listed.
  if (!FFieldIndex.contains(key)) FFieldIndex.insert(key, raw);
  FDeclFields.append(raw);
  FOwnFields.push_back(std::move(field));
  return raw;
}

// ---- the class registry ----
namespace {
struct ClassRegistry {
  std::mutex Lock;
  QHash<QString, const TClassInfo*> ByName;
  QList<const TClassInfo*> InOrder;
};
ClassRegistry& Registry() {
  // Never deleted, so the registry stays usable while other static objects are being destroyed at
  // exit.
  static ClassRegistry* r = new ClassRegistry;
  return *r;
}
}  // namespace

void RegisterClass(const TClassInfo* cls) {
  if (!cls) return;
  ClassRegistry& r = Registry();
  std::lock_guard g(r.Lock);
  const QString key = FoldName(cls->ClassName());
  if (r.ByName.contains(key)) return;
  r.ByName.insert(key, cls);
  r.InOrder.append(cls);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  // The lock is taken per class, so another thread may see only part of the list registered.
  for (const TClassInfo* c : classes) RegisterClass(c);
}

const TClassInfo* GetClass(const QString& name) {
  ClassRegistry& r = Registry();
  std::lock_guard g(r.Lock);
  return r.ByName.value(FoldName(name), nullptr);
}

const TClassInfo* FindClass(const QString& name) {
  if (const TClassInfo* c = GetClass(name)) return c;
  throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
}

QList<const TClassInfo*> RegisteredClasses() {
  ClassRegistry& r = Registry();
  std::lock_guard g(r.Lock);
  // Returns a copy made under the lock, so callers can iterate while others register.
  return r.InOrder;
}
