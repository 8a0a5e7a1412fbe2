#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pc::bios {

// The PC's conventional memory, addressed as segment:offset; addresses past 1 MB wrap as
// they do with the A20 line off.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kPageBits = 12;

  // A machine starts on zeroed memory. Blocks are kept for the thread's next machine with
  // the pages the last one wrote cleared, which costs less than fresh pages from the kernel.
  Memory() : bytes_(TakeBlock()) {}
  ~Memory() { GiveBackBlock(std::move(bytes_), dirty_); }
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }
  uint8_t& At(uint16_t segment, uint16_t offset) {
    uint32_t linear = Linear(segment, offset);
    MarkDirty(linear, 1);
    return bytes_[linear];
  }
  uint8_t At(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }

  // A run of bytes that does not cross the end of memory; the length is cut to fit.
  std::span<uint8_t> Span(uint16_t segment, uint16_t offset, size_t length) {
    uint32_t start = Linear(segment, offset);
    size_t fit = std::min<size_t>(length, kSize - start);
    MarkDirty(start, fit);
    return {bytes_.get() + start, fit};
  }

 private:
  struct Unmap {
    void operator()(uint8_t* bytes) const;
  };
  using Block = std::unique_ptr<uint8_t[], Unmap>;
  // One bit for each 4 KB page, set once the page may have been written.
  using DirtyPages = std::array<uint64_t, (kSize >> kPageBits) / 64>;

  static std::vector<Block>& KeptBlocks();
  static Block TakeBlock();
  static void GiveBackBlock(Block block, const DirtyPages& dirty);
  void MarkDirty(uint32_t start, size_t length) {
    if (length == 0) return;
    uint32_t last = static_cast<uint32_t>(start + length - 1) >> kPageBits;
    for (uint32_t page = start >> kPageBits; page <= last; ++page) {
      dirty_[page / 64] |= uint64_t{1} << (page % 64);
    }
  }

  Block bytes_;
  DirtyPages dirty_{};
};

}  // namespace pc::bios
