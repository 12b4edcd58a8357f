#pragma once
// A process-wide hook: at most one callable, installed by the host of a run and cleared
// afterwards; library code tests it and calls it synchronously on the calling thread.
//
// Installing names its installer, and only that installer's Clear removes the callable, so a
// late clear of an old run never drops the hook a newer run installed. Call() copies the
// callable first: a hook that clears or replaces itself while it runs stays alive until it
// returns. UI thread only.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

template <class Sig>
class TQvHook;

template <class R, class... Args>
class TQvHook<R(Args...)> {
public:
  using Fn = std::function<R(Args...)>;
  using Fallback = std::conditional_t<std::is_void_v<R>, int, R>;

  void Install(const void* installer, Fn fn) {
    FInstaller = installer;
    FFn = std::move(fn);
    FGeneration = NextGeneration();
  }
  // Clears the hook when `installer` installed the callable it holds.
  void Clear(const void* installer) {
    if (FInstaller != installer) return;
    FInstaller = nullptr;
    FFn = nullptr;
    FGeneration = NextGeneration();
  }
  // Clears whatever it holds (program end, tests).
  void Reset() {
    FInstaller = nullptr;
    FFn = nullptr;
    FGeneration = NextGeneration();
  }
  bool Assigned() const { return bool(FFn); }
  explicit operator bool() const { return Assigned(); }
  const void* Installer() const { return FInstaller; }
  // Changes with every Install, Clear and Reset (process-wide counter): a caller that kept the
  // generation of the callable it saw can tell whether that very installation is still in
  // place, even when a new installer has the same address.
  quint64 Generation() const { return FGeneration; }
  // A copy of the callable (empty when not installed).
  Fn Get() const { return FFn; }

  // Calls the installed callable with a copy of it; `fallback` when none is installed.
  template <class... A>
  R Call(Fallback fallback, A&&... args) const
    requires(!std::is_void_v<R>)
  {
    Fn fn = FFn;
    if (!fn) return fallback;
    return fn(std::forward<A>(args)...);
  }
  // Void hooks: nothing happens when none is installed. True when it was called.
  template <class... A>
  bool Invoke(A&&... args) const {
    Fn fn = FFn;
    if (!fn) return false;
    fn(std::forward<A>(args)...);
    return true;
  }

private:
  static quint64 NextGeneration() {
    static std::atomic<quint64> counter{0};
    return ++counter;
  }

  const void* FInstaller = nullptr;
  Fn FFn;
  quint64 FGeneration = 0;
};
