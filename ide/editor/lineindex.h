// Offsets of lines in a text where every line is followed by a two-character line break:
// a Fenwick tree of (line length + 2), plus a count of lines by length for the longest line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class TLineIndex {
 public:
  // Rebuilds from the line lengths (linear time).
  void Reset(const std::vector<int>& lengths);
  // One line changed its length.
  void SetLength(int line, int length);
  int Count() const { return int(lengths_.size()); }
  int Length(int line) const { return lengths_[std::size_t(line)]; }
  // Sum of (length + 2) over lines 0..line-1; line may be Count().
  int64_t OffsetOfLine(int line) const;
  int64_t TotalLength() const { return OffsetOfLine(Count()); }
  // The line holding offset o (0 <= o < TotalLength()): the largest line whose start is <= o.
  int LineOfOffset(int64_t o) const;
  int LongestLength() const { return byLength_.empty() ? 0 : byLength_.rbegin()->first; }

 private:
  void Add(int line, int64_t delta);
  void CountLength(int length, int delta);

  std::vector<int> lengths_;
  std::vector<int64_t> tree_;  // 1-based Fenwick tree
  std::map<int, int> byLength_;
  int topBit_ = 0;
};
