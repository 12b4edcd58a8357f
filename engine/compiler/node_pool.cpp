#include "engine/compiler/node_pool.h"

#include <algorithm>

namespace {
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

TNodePool::TNodePool(std::size_t objectSize)
    : FSize(RoundUp(std::max(objectSize, sizeof(FreeSlot)), alignof(std::max_align_t))) {}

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
