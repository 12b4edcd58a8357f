// TWeakRef<T>: a reference to a TObject that queued work can test after the object is gone.
//
//   TWeakRef<TButton> ref(button);
//   MainQueue::Queue([ref] { if (TButton* b = ref.Get()) b->Repaint(); });
//
// `Get()` is null once the object has begun to be destroyed. Test and use the object on the
// thread that owns it (the UI thread); the flag itself may be read from any thread.
#pragma once

#include "platform/typeinfo/object.h"

#include <atomic>
#include <memory>

template <class T>
class TWeakRef {
public:
  TWeakRef() = default;
  TWeakRef(T* obj) : FObj(obj) {  // NOLINT: converting by design
    if (obj) FAlive = static_cast<const TObject*>(obj)->AliveFlag();
  }

  T* Get() const { return FObj && FAlive && FAlive->load(std::memory_order_acquire) ? FObj : nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  explicit operator bool() const { return IsAlive(); }
  T* operator->() const { return Get(); }
  void Reset() {
    FObj = nullptr;
    FAlive.reset();
  }

private:
  T* FObj = nullptr;
  std::shared_ptr<const std::atomic<bool>> FAlive;
};
