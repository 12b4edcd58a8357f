#include "engine/values/reflected_objects.h"

#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"
#include "platform/typeinfo/object.h"

#include <QHash>
#include <mutex>

TwsReflectedClass::TwsReflectedClass(const TClassInfo* info, const TwsHostClass* parent)
    : TwsHostClass(info->ClassName(), parent), FInfo(info) {}

namespace {

struct ReflectedClasses {
  std::mutex Lock;
  QHash<const TClassInfo*, const TwsReflectedClass*> Items;
};

// Never destroyed: descriptions are referred to by objects that may outlive static
// destruction order.
ReflectedClasses& Classes() {
  static ReflectedClasses* classes = new ReflectedClasses;
  return *classes;
}

}  // namespace

const TwsHostClass* wsHostClassOf(const TClassInfo* cls) {
  if (!cls) return nullptr;
  // Whoever records a reflected object with its class has asked for this description first,
  // so from here on destroyed objects leave the live-object registry.
  wsWatchHostObjectLifetimes();
  ReflectedClasses& r = Classes();
  {
    std::lock_guard<std::mutex> guard(r.Lock);
    if (const TwsReflectedClass* known = r.Items.value(cls, nullptr)) return known;
  }
  // The parent first, outside the lock (it takes the lock itself).
  const TwsHostClass* parent = wsHostClassOf(cls->ClassParent());
  std::lock_guard<std::mutex> guard(r.Lock);
  if (const TwsReflectedClass* known = r.Items.value(cls, nullptr)) return known;
  const auto* made = new TwsReflectedClass(cls, parent);
  r.Items.insert(cls, made);
  return made;
}

const TClassInfo* wsClassInfoOf(const TwsHostClass* cls) {
  const auto* reflected = dynamic_cast<const TwsReflectedClass*>(cls);
  return reflected ? reflected->Info() : nullptr;
}

void wsWatchHostObjectLifetimes() {
  static const int hook = AddDestructionHook([](const TObject* obj) { TwsLiveObjects::Unregister(obj); });
  (void)hook;
}

Variant HostObjectToVar(const TObject* obj) {
  if (!obj) return Variant(qint64(0));
  wsWatchHostObjectLifetimes();
  if (obj->IsDestroying()) return Variant(qint64(reinterpret_cast<quintptr>(static_cast<const void*>(obj))));
  return ObjectToVar(static_cast<const void*>(obj), wsHostClassOf(obj->ClassType()));
}

TObject* VarToHostObject(const Variant& value) {
  void* obj = VarToObject(value);
  if (!obj) return nullptr;
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(obj);
  if (!wsClassInfoOf(cls))
    RaiseRuntimeError(FormatMessage(wsmsg::SObjectReferenceWrongClass,
                                    {cls ? cls->ClassName() : QStringLiteral("?"), QStringLiteral("TObject")}));
  return static_cast<TObject*>(obj);
}
