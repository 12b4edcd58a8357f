#include "platform/net/curlhandlepool.h"

#include "platform/net/netexceptions.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace CurlHandlePool {
namespace {

struct Pool {
  std::mutex mutex;
  std::vector<Pair*> idle;
};

// Never destroyed: workers that finish during program exit may still return handles, and
// libcurl's global state must outlive them.
Pool& ThePool()
{
  static Pool* pool = new Pool;
  return *pool;
}

void Destroy(Pair* pair)
{
  if (pair->multi)
    curl_multi_cleanup(pair->multi);
  if (pair->easy)
    curl_easy_cleanup(pair->easy);
  delete pair;
}

} // namespace

void EnsureGlobalInit()
{
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (result != CURLE_OK)
    throw ENetHTTPClientException(QStringLiteral("Cannot initialise the HTTP library: %1")
                                      .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

void PairDeleter::operator()(Pair* pair) const
{
  if (!pair)
    return;
  // Forget every option (and so every pointer into the finished request); live connections,
  // DNS and TLS session caches stay.
  curl_easy_reset(pair->easy);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (int(pool.idle.size()) < kMaxIdle) {
      pool.idle.push_back(pair);
      return;
    }
  }
  Destroy(pair);
}

Handle Acquire()
{
  EnsureGlobalInit();
  Pair* pair = nullptr;
  {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (!pool.idle.empty()) {
      pair = pool.idle.back();
      pool.idle.pop_back();
    }
  }
  if (pair)
    return Handle(pair);
  pair = new Pair;
  pair->easy = curl_easy_init();
  pair->multi = curl_multi_init();
  if (!pair->easy || !pair->multi) {
    Destroy(pair);
    throw ENetHTTPClientException(QStringLiteral("Cannot create an HTTP connection handle"));
  }
  return Handle(pair);
}

int IdleCount()
{
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return int(pool.idle.size());
}

} // namespace CurlHandlePool
