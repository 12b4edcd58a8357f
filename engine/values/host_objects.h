// Host classes and the objects that scripts may hold.
//
// Inside the engine an object travels as a 64-bit integer holding its address (see
// object_ref.h). So that a script can never make the host dereference a number it invented
// or a reference to an object that is gone, every object handed to a script is recorded in
// the process-wide live-object registry, and the conversion back (`VarToObject`) refuses a
// number that names no live object.
//
// Objects enter the registry when they are created (a host class registers its instances)
// or at the latest when `ObjectToVar` first hands them to a script, and must leave it when
// they are destroyed (`TwsLiveObjects::Unregister`; the component model does this from its
// destruction hook). Registry entries of the class registry (`TwsClass`) are objects too:
// class references travel the same way.
#pragma once

#include <QString>
#include <QtGlobal>

// A host class as the engine sees it: its name and its parent. The reflection layer
// describes its classes with (subclasses of) this type; the registry's entries refer to one.
class TwsHostClass {
public:
  explicit TwsHostClass(QString name, const TwsHostClass* parent = nullptr)
      : FName(std::move(name)), FParent(parent) {}
  virtual ~TwsHostClass() = default;
  TwsHostClass(const TwsHostClass&) = delete;
  TwsHostClass& operator=(const TwsHostClass&) = delete;

  const QString& ClassName() const { return FName; }
  const TwsHostClass* ClassParent() const { return FParent; }
  // True when this class is `ancestor` or derives from it (false for a null ancestor).
  bool InheritsFrom(const TwsHostClass* ancestor) const {
    for (const TwsHostClass* c = this; c; c = c->FParent)
      if (c == ancestor) return true;
    return false;
  }

private:
  QString FName;
  const TwsHostClass* FParent;
};

// The process-wide registry of live host objects. Thread-safe (objects may be destroyed on
// any thread); lookups are hash lookups.
namespace TwsLiveObjects {
// Records `obj` (ignored when null). A known class replaces an unknown one; registering an
// object again with another known class takes the new class (a constructor chain registers
// the most derived class last).
void Register(const void* obj, const TwsHostClass* cls = nullptr);
// Forgets `obj`; references to it are refused from now on. Unknown objects are ignored.
void Unregister(const void* obj);
bool IsLive(const void* obj);
// The class `obj` was registered with; null when unknown or not live.
const TwsHostClass* ClassOf(const void* obj);
// IsLive and ClassOf in one look-up: false for objects that are not live (cls then null).
bool Find(const void* obj, const TwsHostClass*& cls);
// Number of live objects (for tests and leak checks).
int Count();
}  // namespace TwsLiveObjects
