/*
 * Keeps a bit per column for rows in a ring, marking spans a word at a time and turning the ring
 * to scroll.
 */
#include "pc/bios/owned_cells.h"

#include <algorithm>

namespace pc::bios {

void OwnedCells::Mark(int row, Span span) {
  if (span.begin >= span.end) return;
  RowBits& bits = Bits(row);
  const size_t first = span.begin / kWordBits;
  const size_t last = (span.end - 1) / kWordBits;
  const uint64_t head = ~uint64_t{0} << (span.begin % kWordBits);
  // With 64-bit words, columns 60 to 69 set bits 60-63 of word 0, and a shift by 58 leaves bits
  // 0-5 of word 1.
  const uint64_t tail = ~uint64_t{0} >> (kWordBits - 1 - (span.end - 1) % kWordBits);
  if (first == last) {
    bits[first] |= head & tail;
    return;
  }
  bits[first] |= head;
  for (size_t word = first + 1; word < last; ++word) bits[word] = ~uint64_t{0};
  bits[last] |= tail;
}

void OwnedCells::MarkAll(int columns) {
  RowBits whole{};
  for (int word = 0; word * kWordBits < columns; ++word) {
    whole[static_cast<size_t>(word)] = Ones(std::min(columns - word * kWordBits, kWordBits));
  }
  std::fill(rows_.begin(), rows_.end(), whole);
}

void OwnedCells::Clear() {
  std::fill(rows_.begin(), rows_.end(), RowBits{});
}

void OwnedCells::ScrollUp(int columns) {
  top_ = Slot(1);
  int bottom = static_cast<int>(rows_.size()) - 1;
  Bits(bottom) = RowBits{};
  Mark(bottom, Span{0, static_cast<uint8_t>(columns)});
}

void OwnedCells::Grow(int rows) {
  // New rows take the last row's bits and follow it in storage, so growth must come before top_
  // moves.
  const RowBits last = rows_.back();
  rows_.resize(static_cast<size_t>(rows), last);
}

}  // namespace pc::bios
