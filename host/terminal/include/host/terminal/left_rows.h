#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/bios/video.h"

namespace host::terminal {

// The rows that left the top of the PC's screen since the last frame, oldest first: the
// last `capacity` of them, and a count of the older ones let go. Each cell carries whether
// it is the PC's to paint; the others stay as the terminal shows them.
class LeftRows {
 public:
  struct Row {
    std::span<const pc::bios::Cell> cells;
    std::span<const uint8_t> paint;
  };
  struct Slot {
    std::span<pc::bios::Cell> cells;
    std::span<uint8_t> paint;
  };

  explicit LeftRows(size_t capacity) : capacity_(capacity) {}

  // Room for the newest row, `columns` wide; the oldest goes when the ring is full. A row of
  // another width than those kept lets them all go.
  Slot Add(int columns);
  size_t Size() const { return size_; }
  Row At(size_t index) const;
  uint64_t LetGo() const { return letGo_; }
  void Clear();

 private:
  size_t Offset(size_t slot) const { return slot * columns_; }

  size_t capacity_;
  size_t columns_ = 0;
  size_t first_ = 0;
  size_t size_ = 0;
  uint64_t letGo_ = 0;
  std::vector<pc::bios::Cell> cells_;
  std::vector<uint8_t> paint_;
};

}  // namespace host::terminal
