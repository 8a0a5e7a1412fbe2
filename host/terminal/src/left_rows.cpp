/*
 * A ring of the last capacity_ rows, cells and paint flags side by side, with letGo_ counting the
 * rows lost from it.
 */
#include "host/terminal/left_rows.h"

namespace host::terminal {

LeftRows::Slot LeftRows::Add(int columns) {
  auto width = static_cast<size_t>(columns);
  // Rows of different widths cannot share the ring, so those held are counted as let go.
  if (width != columns_) {
    letGo_ += size_;
    first_ = 0;
    size_ = 0;
    columns_ = width;
    cells_.clear();
    paint_.clear();
    cells_.reserve(Offset(capacity_));
    paint_.reserve(Offset(capacity_));
  }
  // In a full ring this is the oldest row's slot: with capacity 3 and first_ 1, (1 + 3) % 3 is 1.
  size_t slot = (first_ + size_) % capacity_;
  if (size_ == capacity_) {
    first_ = (first_ + 1) % capacity_;
    ++letGo_;
  } else {
    ++size_;
  }
  // The ring fills its reserved room once and is reused from then on.
  if (cells_.size() < Offset(slot + 1)) {
    cells_.resize(Offset(slot + 1));
    paint_.resize(Offset(slot + 1));
  }
  return {std::span(cells_).subspan(Offset(slot), columns_),
          std::span(paint_).subspan(Offset(slot), columns_)};
}

// Index 0 is the oldest row held; the index must be below size_.
LeftRows::Row LeftRows::At(size_t index) const {
  size_t slot = (first_ + index) % capacity_;
  return {std::span(cells_).subspan(Offset(slot), columns_),
          std::span(paint_).subspan(Offset(slot), columns_)};
}

// The width and the filled room stay, so later rows of that width overwrite the old ones.
void LeftRows::Clear() {
  first_ = 0;
  size_ = 0;
  letGo_ = 0;
}

}  // namespace host::terminal
