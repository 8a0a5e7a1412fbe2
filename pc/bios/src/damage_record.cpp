/*
 * Keeps a bit per column in a ring of rows, so that a scroll turns the ring instead of moving
 * rows.
 */
#include "pc/bios/damage_record.h"

#include <algorithm>

namespace pc::bios {

void DamageRecord::Mark(int row, Span span) {
  RowBits& bits = Bits(row);
  for (int column = span.begin; column < span.end;) {
    int word = column / kWordBits;
    int first = column % kWordBits;
    // Bounds are relative to this word, so a span crossing words takes one pass for each.
    int last = std::min<int>(span.end - word * kWordBits, kWordBits);
    bits[static_cast<size_t>(word)] |= Ones(last - first) << first;
    column = word * kWordBits + last;
  }
}

void DamageRecord::MarkAll(int columns) {
  RowBits whole{};
  for (int word = 0; word * kWordBits < columns; ++word) {
    whole[static_cast<size_t>(word)] = Ones(std::min(columns - word * kWordBits, kWordBits));
  }
  std::fill(rows_.begin(), rows_.end(), whole);
}

void DamageRecord::Clear() {
  std::fill(rows_.begin(), rows_.end(), RowBits{});
}

void DamageRecord::ScrollUp(int columns) {
  top_ = Slot(1);
  int bottom = static_cast<int>(rows_.size()) - 1;
  // This slot held the old top row, whose bits must not survive.
  Bits(bottom) = RowBits{};
  Mark(bottom, Span{0, static_cast<uint8_t>(columns)});
}

}  // namespace pc::bios
