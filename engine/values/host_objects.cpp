/*
 * Keeps a process-wide map from object address to host class. Every access takes the same lock,
 * and objects are only used as keys, never dereferenced. An address stays live from Register until
 * Unregister.
 */
#include "engine/values/host_objects.h"

#include <QHash>
#include <mutex>

namespace {

struct LiveObjects {
  std::mutex Lock;
  QHash<const void*, const TwsHostClass*> Objects;
};

// Never destroyed: objects may unregister while static destructors run at process exit.
LiveObjects& Registry() {
  static LiveObjects* registry = new LiveObjects;
  return *registry;
}

}  // namespace

namespace TwsLiveObjects {

void Register(const void* obj, const TwsHostClass* cls) {
  if (!obj) return;
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto it = r.Objects.find(obj);
  if (it == r.Objects.end())
    r.Objects.insert(obj, cls);
  else if (cls)
    it.value() = cls;
}

void Unregister(const void* obj) {
  if (!obj) return;
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Objects.remove(obj);
}

bool IsLive(const void* obj) {
  if (!obj) return false;
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Objects.contains(obj);
}

const TwsHostClass* ClassOf(const void* obj) {
  if (!obj) return nullptr;
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Objects.value(obj, nullptr);
}

// The return value separates a live object without a class from one that is not live; both leave
// `cls` null. A single lock covers both answers, so they cannot disagree.
bool Find(const void* obj, const TwsHostClass*& cls) {
  cls = nullptr;
  if (!obj) return false;
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  const auto it = r.Objects.constFind(obj);
  if (it == r.Objects.cend()) return false;
  cls = it.value();
  return true;
}

int Count() {
  LiveObjects& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return int(r.Objects.size());
}

}  // namespace TwsLiveObjects
