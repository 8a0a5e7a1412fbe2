#include "pc/bios/damage_record.h"

#include <algorithm>

namespace pc::bios {

void DamageRecord::Mark(int row, Span span) {
  RowBits& bits = Bits(row);
  for (int column = span.begin; column < span.end;) {
    int word = column / kWordBits;
    int first = column % kWordBits;
    int last = std::min<int>(span.end - word * kWordBits, kWordBits);
    uint64_t mask =
        last - first == kWordBits ? ~uint64_t{0} : ((uint64_t{1} << (last - first)) - 1) << first;
    bits[static_cast<size_t>(word)] |= mask;
    column = word * kWordBits + last;
  }
}

void DamageRecord::MarkAll(int columns) {
  Clear();
  Span whole{0, static_cast<uint8_t>(columns)};
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) Mark(row, whole);
}

void DamageRecord::Clear() {
  std::fill(rows_.begin(), rows_.end(), RowBits{});
}

void DamageRecord::ScrollUp(int columns) {
  top_ = Slot(1);
  int bottom = static_cast<int>(rows_.size()) - 1;
  Bits(bottom) = RowBits{};
  Mark(bottom, Span{0, static_cast<uint8_t>(columns)});
}

}  // namespace pc::bios
