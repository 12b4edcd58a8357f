// Intrusive reference counting for objects that live in Variant interface slots.
//
// `TInterfacedObject` is the base of every object held by a Dispatch or Unknown Variant
// (and of the shared payloads of strings and safe arrays). It starts with a count of 0;
// each holder calls AddRef and later Release, and the object deletes itself when the count
// drops back to 0, so such objects are always created with `new`. Counting is atomic, so
// holders may live on different threads.
// `TIntfPtr<T>` is the smart pointer that does the AddRef/Release pairs in C++ code.
#pragma once

#include <atomic>
#include <utility>

class TInterfacedObject {
public:
  TInterfacedObject() noexcept = default;
  // A copy is a new object: it does not inherit the holders of the original.
  TInterfacedObject(const TInterfacedObject&) noexcept {}
  TInterfacedObject& operator=(const TInterfacedObject&) noexcept { return *this; }
  virtual ~TInterfacedObject() = default;

  // Returns the new count.
  int AddRef() noexcept { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Returns the new count; deletes the object when it reaches 0.
  int Release() noexcept {
    const int n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }
  int RefCount() const noexcept { return FRefCount.load(std::memory_order_acquire); }

private:
  std::atomic<int> FRefCount{0};
};

// Owning pointer to a TInterfacedObject (or derived) that keeps one reference.
template <class T>
class TIntfPtr {
public:
  TIntfPtr() noexcept = default;
  TIntfPtr(std::nullptr_t) noexcept {}
  // Takes a new reference to `p` (which may be fresh, with a count of 0).
  TIntfPtr(T* p) noexcept : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  TIntfPtr(const TIntfPtr& o) noexcept : TIntfPtr(o.FPtr) {}
  TIntfPtr(TIntfPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  template <class U>
  TIntfPtr(const TIntfPtr<U>& o) noexcept : TIntfPtr(o.Get()) {}
  ~TIntfPtr() {
    if (FPtr) FPtr->Release();
  }
  TIntfPtr& operator=(TIntfPtr o) noexcept {
    std::swap(FPtr, o.FPtr);
    return *this;
  }

  T* Get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  void Reset() noexcept { TIntfPtr().Swap(*this); }
  void Swap(TIntfPtr& o) noexcept { std::swap(FPtr, o.FPtr); }
  friend bool operator==(const TIntfPtr& a, const TIntfPtr& b) noexcept { return a.FPtr == b.FPtr; }

private:
  T* FPtr = nullptr;
};
