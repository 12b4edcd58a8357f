/*
 * Cuts fixed-size slots from malloc'ed blocks and works in one of two modes. Normally a released
 * slot is chained into a free list through its own memory, and Allocate takes from that list
 * before cutting the newest block. While empty blocks are returned, the list is empty, the blocks
 * stay sorted by address with live counts, and a block is freed when its count reaches zero.
 * SetReturnEmptyBlocks rebuilds that state when switched on. The pointer-array pool places seven
 * such pools behind power-of-two capacities and uses the heap above them.
 */
#include "engine/compiler/node_pool.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

namespace {
// RoundUp(60, 8) is 67 / 8 * 8 = 64; `to` must not be zero.
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

// A slot must be able to hold the free-list link, and its size is a multiple of the alignment so
// that each following slot is aligned too.
TNodePool::TNodePool(std::size_t objectSize, std::size_t alignment)
    : FSize(RoundUp(std::max(objectSize, sizeof(FreeSlot)), std::max(alignment, alignof(FreeSlot)))) {}

TNodePool::~TNodePool() {
  for (const Block& b : FBlocks) std::free(b.Start);
}

void* TNodePool::Allocate() {
  ++FLive;
  if (FFree) {
    FreeSlot* slot = FFree;
    FFree = slot->Next;
    return slot;
  }
  // Also true before the first block exists, because the counter starts out full.
  if (FUsedInBlock == kObjectsPerBlock) {
    // malloc, not new[]: the allocator hands a freed block to any other use at once.
    auto* start = static_cast<std::byte*>(std::malloc(FSize * kObjectsPerBlock));
    if (!start) {
      --FLive;
      throw std::bad_alloc();
    }
    const Block block{start, 0};
    // BlockOf searches by address, so the order must hold while blocks are being returned.
    if (FReturning)
      FBlocks.insert(std::upper_bound(FBlocks.begin(), FBlocks.end(), block,
                                      [](const Block& a, const Block& b) { return std::less<>()(a.Start, b.Start); }),
                     block);
    else
      FBlocks.push_back(block);
    FNewest = start;
    FUsedInBlock = 0;
  }
  void* p = FNewest + FSize * FUsedInBlock++;
  if (FReturning) ++BlockOf(p)->Live;
  return p;
}

std::vector<TNodePool::Block>::iterator TNodePool::BlockOf(const void* p) {
  const auto* at = static_cast<const std::byte*>(p);
  // A subtree is released slot after slot of mostly the same few blocks: the last one found
  // is looked at first.
  if (FHint < FBlocks.size()) {
    const std::byte* start = FBlocks[FHint].Start;
    if (!std::less<>()(at, start) && std::less<>()(at, start + FSize * kObjectsPerBlock))
      return FBlocks.begin() + std::ptrdiff_t(FHint);
  }
  // The first block starting after `p`, less one: with starts 1000, 5000 and 9000, address 6000
  // gives 5000. `p` must come from this pool.
  auto it = std::prev(std::upper_bound(FBlocks.begin(), FBlocks.end(), at,
                                       [](const std::byte* a, const Block& b) { return std::less<>()(a, b.Start); }));
  FHint = std::size_t(it - FBlocks.begin());
  return it;
}

void TNodePool::FreeBlock(std::vector<Block>::iterator b) {
  // Marked full, so that Allocate does not cut slots from freed memory.
  if (b->Start == FNewest) {
    FNewest = nullptr;
    FUsedInBlock = kObjectsPerBlock;
  }
  std::free(b->Start);
  FBlocks.erase(b);
}

void TNodePool::Release(void* p) {
  if (!p) return;
  --FLive;
  // The slot is not chained: its block may be freed, and the link with it.
  if (FReturning) {
    auto b = BlockOf(p);
    if (--b->Live == 0) FreeBlock(b);
    return;
  }
  FreeSlot* slot = static_cast<FreeSlot*>(p);
  slot->Next = FFree;
  FFree = slot;
}

void TNodePool::SetReturnEmptyBlocks(bool v) {
  if (v == FReturning) return;
  FReturning = v;
  if (!v) return;  // the slots released meanwhile stay unused until the pool is trimmed
  std::sort(FBlocks.begin(), FBlocks.end(), [](const Block& a, const Block& b) { return std::less<>()(a.Start, b.Start); });
  // Starts from the slots cut so far, then takes off the free ones: 640 cut with 40 free leaves
  // 600.
  for (Block& b : FBlocks) b.Live = b.Start == FNewest ? FUsedInBlock : kObjectsPerBlock;
  for (FreeSlot* slot = FFree; slot; slot = slot->Next) --BlockOf(slot)->Live;
  FFree = nullptr;
  for (auto it = FBlocks.begin(); it != FBlocks.end();) {
    if (it->Live == 0) {
      // Erasing invalidates the iterator, so the position is kept as an index.
      const std::ptrdiff_t at = it - FBlocks.begin();
      FreeBlock(it);
      it = FBlocks.begin() + at;
    } else {
      ++it;
    }
  }
}

void TNodePool::Trim() {
  if (FLive != 0) return;
  for (const Block& b : FBlocks) std::free(b.Start);
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FNewest = nullptr;
  FUsedInBlock = kObjectsPerBlock;
  FFree = nullptr;
}

// ---------------------------------------------------------------- TPointerArrayPool

TPointerArrayPool::TPointerArrayPool() {
  // Class i holds 2 << i pointers, from 2 up to 128.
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
  // A count of 5 stops at i = 2 and gets capacity 8; 0 gets 2.
  std::size_t i = 0;
  while ((std::size_t(2) << i) < count) ++i;
  capacity = std::size_t(2) << i;
  return static_cast<void**>(FPools[i]->Allocate());
}

// `capacity` must be the value Allocate reported, since it alone selects the pool or the heap.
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

void TPointerArrayPool::SetReturnEmptyBlocks(bool v) {
  for (auto& pool : FPools) pool->SetReturnEmptyBlocks(v);
}

void TPointerArrayPool::Trim() {
  for (auto& pool : FPools) pool->Trim();
}
