// TNodePool: fixed-size storage for the parser's syntax-tree nodes.
//
// A parse makes and drops millions of nodes while it backtracks; taking them from blocks and
// keeping dropped ones on a free list (one per block) avoids a heap round trip per node and
// the allocator's per-object overhead. The pool hands out raw storage only: the tree
// constructs and destroys the nodes in it. Memory goes back to the system when the last node
// of a tree is released (`Trim`), or block by block while a tree is taken down
// (`SetReturnEmptyBlocks`), so a compiled unit does not keep its parse tree's memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class TNodePool {
public:
  TNodePool(std::size_t objectSize, std::size_t alignment);
  ~TNodePool();
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;

  void* Allocate();
  void Release(void* p);
  // Objects handed out and not yet released.
  std::size_t LiveCount() const { return FLive; }
  // Frees every block; only when no object is live.
  void Trim();
  // While on, a block whose objects have all been released goes back to the allocator at once
  // (switching it on frees the blocks that are empty then), and released slots are not used
  // again. Off while a parse backtracks, where slots are dropped and taken again all the
  // time; on while a tree is taken down piece by piece, so that its memory serves what is
  // built meanwhile.
  void SetReturnEmptyBlocks(bool v);
  std::size_t BlockCount() const { return FBlocks.size(); }

private:
  // Objects per block: blocks of some tens of KiB for nodes of 60-100 bytes.
  static constexpr std::size_t kObjectsPerBlock = 640;
  struct FreeSlot {
    FreeSlot* Next;
  };
  struct Block {
    std::byte* Start;
    std::size_t Live;  // kept while returning empty blocks only
  };
  // The block that holds `p`; blocks are sorted by address while returning empty blocks.
  std::vector<Block>::iterator BlockOf(const void* p);
  void FreeBlock(std::vector<Block>::iterator b);
  std::size_t FSize;
  std::vector<Block> FBlocks;
  std::size_t FHint = 0;  // index of the block BlockOf found last
  std::byte* FNewest = nullptr;  // the block new slots are cut from
  std::size_t FUsedInBlock = kObjectsPerBlock;  // slots taken in the newest block
  FreeSlot* FFree = nullptr;
  std::size_t FLive = 0;
  bool FReturning = false;
};

// TPointerArrayPool: the child arrays of syntax-tree nodes, in capacities 2, 4, 8, ... 128 kept
// on free lists per capacity (larger ones on the heap). Trimmed like the node pool.
class TPointerArrayPool {
public:
  TPointerArrayPool();
  ~TPointerArrayPool();
  TPointerArrayPool(const TPointerArrayPool&) = delete;
  TPointerArrayPool& operator=(const TPointerArrayPool&) = delete;

  // An array of at least `count` slots; `capacity` receives its size.
  void** Allocate(std::size_t count, std::size_t& capacity);
  void Release(void** p, std::size_t capacity);
  void Trim();
  void SetReturnEmptyBlocks(bool v);

  static constexpr std::size_t kMaxPooled = 128;

private:
  static constexpr std::size_t kClasses = 7;  // 2 .. 128
  std::unique_ptr<TNodePool> FPools[kClasses];
};
