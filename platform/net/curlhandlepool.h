// libcurl's process-wide set-up and a pool of reusable easy handles.
//
// The library is initialised once per process, on first use, from any thread. A handle
// taken from the pool keeps its live connections, DNS and TLS session caches from earlier
// requests, so repeated calls to the same server reuse the connection; its options are reset
// when it is returned. The pool never limits how many requests run at once: an
// empty pool makes a new handle, and at most `kMaxIdle` idle handles are kept.
#pragma once

#include <memory>

typedef void CURL;
typedef void CURLM;

namespace CurlHandlePool {

inline constexpr int kMaxIdle = 16;

// Initialises libcurl once (thread-safe). Raises ENetHTTPClientException when that fails.
void EnsureGlobalInit();

// An easy handle and the multi handle that drives it; the multi handle holds the connection
// cache, so the two stay together for their whole life.
struct Pair {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
};

struct PairDeleter {
  void operator()(Pair* pair) const;  // returns the pair to the pool
};
using Handle = std::unique_ptr<Pair, PairDeleter>;

// A pair whose easy handle has default options, ready to be configured.
Handle Acquire();
// Number of idle handles (for tests).
int IdleCount();

} // namespace CurlHandlePool
