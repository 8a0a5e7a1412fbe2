#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace pc::bios {

// The PC's conventional memory, addressed as segment:offset; addresses past 1 MB wrap as
// they do with the A20 line off.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  Memory() : bytes_(kSize, 0) {}

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }
  uint8_t& At(uint16_t segment, uint16_t offset) { return bytes_[Linear(segment, offset)]; }
  uint8_t At(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }

  // A run of bytes that does not cross the end of memory; the length is cut to fit.
  std::span<uint8_t> Span(uint16_t segment, uint16_t offset, size_t length) {
    uint32_t start = Linear(segment, offset);
    size_t fit = std::min<size_t>(length, kSize - start);
    return {bytes_.data() + start, fit};
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pc::bios
