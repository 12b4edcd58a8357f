// The halt request: asked for from any thread (a stop button, a watchdog, the runner's stop
// signal), answered by every machine of the process that runs script code. A running machine
// reads the request at its jumps and routine calls and in its pause wait, and answers with its
// own Halt: every active loop ends after its current instruction, finally parts run as for a
// script's Halt, and the execution returns. Host code that runs long is not interrupted; the
// machine answers once it is back in script code.
//
// The request stays until it is cleared, so code that is started after it halts at its first
// jump or call as well.
#pragma once

#include <atomic>

namespace wshalt_detail {
inline std::atomic<bool> gRequested{false};
}  // namespace wshalt_detail

// Thread-safe; the next jump or call of every running machine halts it.
inline void wsRequestHalt() noexcept { wshalt_detail::gRequested.store(true, std::memory_order_release); }
// Thread-safe; machines run normally again.
inline void wsClearHaltRequest() noexcept { wshalt_detail::gRequested.store(false, std::memory_order_release); }
// One relaxed read: cheap enough for the run loop's jumps.
inline bool wsHaltRequested() noexcept { return wshalt_detail::gRequested.load(std::memory_order_relaxed); }
