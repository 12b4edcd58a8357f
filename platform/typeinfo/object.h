// TObject: the root of every host class that reflection describes.
//
// Each class declares `QV_OBJECT(TheClass)` in its body and registers its members with one
// `QV_CLASS(TheClass, TheParent) ... QV_END_CLASS` block in its source file (builder.h).
//
// Destruction: when an object begins to be destroyed, every process-wide destruction hook is
// called with it (the script engine forgets the object there, so scripts can never reach it
// again), and its weak references go dead. Components do this first thing in their own
// destructor; every other object at the latest in ~TObject.
#pragma once

#include "platform/typeinfo/classinfo.h"

#include <atomic>
#include <functional>
#include <memory>

class TObject {
public:
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TClassInfo* StaticClass();
  // The dynamic class of the instance.
  virtual const TClassInfo* ClassType() const { return StaticClass(); }
  QString ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(const TClassInfo* cls) const { return ClassType()->InheritsFrom(cls); }

  // A shared flag that stays true until the object begins to be destroyed (weakref.h).
  std::shared_ptr<const std::atomic<bool>> AliveFlag() const;
  // True once destruction has begun.
  bool IsDestroying() const { return FDestroying; }

  // Destroys the object (null-safe): BeforeDestruction first, while the object is whole, then
  // delete. Objects created with `new` that are freed this way see their destruction hooks
  // run before any part of them is gone.
  static void Free(TObject* obj);
  // Called by Free before the destructors run; the default begins destruction.
  virtual void BeforeDestruction();

protected:
  // Runs the destruction hooks and kills the weak references, once.
  void BeginDestruction() noexcept;

private:
  static void QvDescribe(TClassInfo& info);
  mutable std::shared_ptr<std::atomic<bool>> FAlive;  // created on demand, under a lock
  bool FDestroying = false;
};

// ---- destruction hooks ----
using TDestructionHook = std::function<void(const TObject*)>;
// Adds a hook called for every object that begins to be destroyed; returns its id.
int AddDestructionHook(TDestructionHook hook);
void RemoveDestructionHook(int id);
