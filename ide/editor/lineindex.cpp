/*
 * Keeps line start offsets current under edits in logarithmic time. Reset fills the lengths, the
 * tree and the length counts together and must run before SetLength, which then updates all three
 * in step. The offset lookups read only the tree.
 */
#include "ide/editor/lineindex.h"

void TLineIndex::Reset(const std::vector<int>& lengths) {
  lengths_ = lengths;
  const std::size_t n = lengths_.size();
  tree_.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    tree_[i] += lengths_[i - 1] + 2;
    // i & (~i + 1) is the lowest set bit of i: for i = 6 it is 2, so node 6 adds its sum to node
    // 8.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree_[parent] += tree_[i];
  }
  byLength_.clear();
  for (int len : lengths_) ++byLength_[len];
  topBit_ = 1;
  while (std::size_t(topBit_) * 2 <= n) topBit_ *= 2;
}

void TLineIndex::Add(int line, int64_t delta) {
  for (std::size_t i = std::size_t(line) + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

void TLineIndex::CountLength(int length, int delta) {
  auto it = byLength_.find(length);
  if (it == byLength_.end()) {
    byLength_.emplace(length, delta);
    return;
  }
  it->second += delta;
  // Spent lengths must go, since LongestLength reads the last key.
  if (it->second <= 0) byLength_.erase(it);
}

void TLineIndex::SetLength(int line, int length) {
  const int old = lengths_[std::size_t(line)];
  if (old == length) return;
  CountLength(old, -1);
  CountLength(length, 1);
  lengths_[std::size_t(line)] = length;
  Add(line, int64_t(length) - old);
}

int64_t TLineIndex::OffsetOfLine(int line) const {
  int64_t sum = 0;
  for (std::size_t i = std::size_t(line); i > 0; i -= i & (~i + 1)) sum += tree_[i];
  return sum;
}

int TLineIndex::LineOfOffset(int64_t o) const {
  // Walk down the tree: the number of whole lines whose total is <= o.
  std::size_t pos = 0;
  int64_t rest = o;
  for (std::size_t step = std::size_t(topBit_); step > 0; step >>= 1) {
    const std::size_t next = pos + step;
    if (next < tree_.size() && tree_[next] <= rest) {
      pos = next;
      rest -= tree_[next];
    }
  }
  return int(pos);
}
