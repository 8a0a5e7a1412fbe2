#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::bios {

// The columns [begin, end) of one row.
struct Span {
  uint8_t begin = 0;
  uint8_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// Which cells of each row writes have given a value, a bit a cell: marking a span is a few
// word operations, and the record is one block that copies and scrolls without allocating.
class OwnedCells {
 public:
  explicit OwnedCells(int rows) : rows_(static_cast<size_t>(rows)) {}

  void Mark(int row, Span span);
  // Every cell of every row, across `columns`.
  void MarkAll(int columns);
  void Clear();
  bool Owned(int row, int column) const {
    return (Bits(row)[static_cast<size_t>(column) / kWordBits] >> (column % kWordBits)) & 1;
  }
  // The top row's record leaves, and the new bottom row is written across `columns`.
  void ScrollUp(int columns);
  // Takes the record to `rows` rows, each new one a copy of the last; only before a scroll.
  void Grow(int rows);

 private:
  static constexpr int kWordBits = 64;
  // The lowest `count` bits, 1 to 64 of them.
  static uint64_t Ones(int count) {
    return count == kWordBits ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  }
  // Enough words for the widest row, 255 columns.
  using RowBits = std::array<uint64_t, 4>;

  const RowBits& Bits(int row) const { return rows_[Slot(row)]; }
  RowBits& Bits(int row) { return rows_[Slot(row)]; }
  // Rows are kept as a ring, so that a scroll moves no record.
  size_t Slot(int row) const {
    size_t slot = top_ + static_cast<size_t>(row);
    return slot < rows_.size() ? slot : slot - rows_.size();
  }

  std::vector<RowBits> rows_;
  size_t top_ = 0;
};

}  // namespace pc::bios
