#include "engine/compiler/node_pool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

TNodePool::TNodePool(std::size_t objectSize, std::size_t alignment)
    : FSize(RoundUp(std::max(objectSize, sizeof(FreeSlot)), std::max(alignment, alignof(FreeSlot)))) {}

TNodePool::~TNodePool() = default;

void* TNodePool::Allocate() {
  ++FLive;
  if (FFree) {
    FreeSlot* slot = FFree;
    FFree = slot->Next;
    return slot;
  }
  if (FUsedInBlock == kObjectsPerBlock) {
    FBlocks.push_back(std::make_unique<std::byte[]>(FSize * kObjectsPerBlock));
    FUsedInBlock = 0;
  }
  return FBlocks.back().get() + FSize * FUsedInBlock++;
}

void TNodePool::Release(void* p) {
  if (!p) return;
  --FLive;
  FreeSlot* slot = static_cast<FreeSlot*>(p);
  slot->Next = FFree;
  FFree = slot;
}

void TNodePool::Trim() {
  if (FLive != 0) return;
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FUsedInBlock = kObjectsPerBlock;
  FFree = nullptr;
}

// ---------------------------------------------------------------- TPointerArrayPool

TPointerArrayPool::TPointerArrayPool() {
  for (std::size_t i = 0; i < kClasses; ++i)
    FPools[i] = std::make_unique<TNodePool>(sizeof(void*) << (i + 1), alignof(void*));
}

TPointerArrayPool::~TPointerArrayPool() = default;

void** TPointerArrayPool::Allocate(std::size_t count, std::size_t& capacity) {
  if (count > kMaxPooled) {
    capacity = count;
    void* p = std::malloc(count * sizeof(void*));
    if (!p) throw std::bad_alloc();
    return static_cast<void**>(p);
  }
  std::size_t i = 0;
  while ((std::size_t(2) << i) < count) ++i;
  capacity = std::size_t(2) << i;
  return static_cast<void**>(FPools[i]->Allocate());
}

void TPointerArrayPool::Release(void** p, std::size_t capacity) {
  if (!p) return;
  if (capacity > kMaxPooled) {
    std::free(p);
    return;
  }
  std::size_t i = 0;
  while ((std::size_t(2) << i) < capacity) ++i;
  FPools[i]->Release(p);
}

void TPointerArrayPool::Trim() {
  for (auto& pool : FPools) pool->Trim();
}
