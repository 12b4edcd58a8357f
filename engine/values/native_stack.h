// How much of the calling thread's native stack is left.
//
// The machine nests its run loop for every routine call and protected block, and the
// compiler's matcher and tree walk recurse with the nesting of the source text. Both stop
// with an orderly error when the thread's stack runs low instead of counting levels: the
// room a level takes differs between builds (sanitizer builds take several times as much)
// and threads differ in stack size (worker threads often have a few hundred KiB).
//
// Header only, so that the parser (which needs nothing else of the engine) can use it.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace wsnativestack {

inline constexpr std::uintptr_t kMinMargin = 64u << 10;
inline constexpr std::uintptr_t kMaxMargin = 512u << 10;

inline std::uintptr_t ReadLimit() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* addr = nullptr;
  size_t size = 0;
  const int rc = pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  if (rc != 0 || !addr || size == 0) return 0;
  // The stack grows downwards on every platform this runs on.
  return reinterpret_cast<std::uintptr_t>(addr) + std::clamp<std::uintptr_t>(size / 8, kMinMargin, kMaxMargin);
}

}  // namespace wsnativestack

// Lowest address of the calling thread's stack plus the safety margin kept free for host
// code called at that depth and for error handling (an eighth of the stack, between 64 KiB
// and 512 KiB). Read once per thread; 0 when the thread's stack cannot be read (no limit).
inline std::uintptr_t wsNativeStackLimit() {
  thread_local const std::uintptr_t limit = wsnativestack::ReadLimit();
  return limit;
}

// The caller's frame lies within the safety margin of the stack whose limit is given.
[[gnu::always_inline]] inline bool wsNativeStackLow(std::uintptr_t limit) {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < limit;
}
[[gnu::always_inline]] inline bool wsNativeStackLow() { return wsNativeStackLow(wsNativeStackLimit()); }
