#include "platform/typeinfo/object.h"

#include "platform/typeinfo/builder.h"

#include <map>
#include <mutex>
#include <vector>

namespace {
struct Hooks {
  std::mutex Lock;
  std::map<int, TDestructionHook> ById;
  int NextId = 1;
};
Hooks& TheHooks() {
  static Hooks* h = new Hooks;  // process lifetime: objects may die during static destruction
  return *h;
}
}  // namespace

int AddDestructionHook(TDestructionHook hook) {
  Hooks& h = TheHooks();
  std::lock_guard g(h.Lock);
  const int id = h.NextId++;
  h.ById.emplace(id, std::move(hook));
  return id;
}

void RemoveDestructionHook(int id) {
  Hooks& h = TheHooks();
  std::lock_guard g(h.Lock);
  h.ById.erase(id);
}

TObject::~TObject() { BeginDestruction(); }

namespace {
std::mutex& AliveLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
}  // namespace

std::shared_ptr<const std::atomic<bool>> TObject::AliveFlag() const {
  std::lock_guard g(AliveLock());
  if (!FAlive) FAlive = std::make_shared<std::atomic<bool>>(!FDestroying);
  return FAlive;
}

void TObject::Free(TObject* obj) {
  if (!obj) return;
  obj->BeforeDestruction();
  delete obj;
}

void TObject::BeforeDestruction() { BeginDestruction(); }

void TObject::BeginDestruction() noexcept {
  if (FDestroying) return;
  FDestroying = true;
  {
    std::lock_guard g(AliveLock());
    if (FAlive) FAlive->store(false, std::memory_order_release);
  }
  // Copy the hooks so that a hook may add or remove hooks.
  std::vector<TDestructionHook> hooks;
  {
    Hooks& h = TheHooks();
    std::lock_guard g(h.Lock);
    hooks.reserve(h.ById.size());
    for (const auto& [id, fn] : h.ById) hooks.push_back(fn);
  }
  for (const TDestructionHook& fn : hooks) {
    try {
      fn(this);
    } catch (...) {
      // A hook must not stop a destruction.
    }
  }
}

QV_CLASS(TObject, void)
  .Method("ClassName", [](const TObject& self) { return self.ClassName(); })
  .Method("InheritsFrom", [](const TObject& self, const TClassInfo* cls) { return self.InheritsFrom(cls); }).Params({"AClass"})
QV_END_CLASS
