#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace host::picture {

// The word stores put the lowest bits first in memory.
static_assert(std::endian::native == std::endian::little);

// Bits into bytes, first bit lowest, as deflate packs them. The caller's buffer has room for
// every byte written and eight more, which whole-word stores may touch.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}

  // Up to 32 bits of `value`, whose higher bits are clear.
  void Put(uint32_t value, int count) {
    bits_ |= static_cast<uint64_t>(value) << used_;
    used_ += count;
    if (used_ >= 32) {
      std::memcpy(out_, &bits_, sizeof bits_);
      out_ += 4;
      bits_ >>= 32;
      used_ -= 32;
    }
  }

  // Pads to the next whole byte and writes out every bit held.
  void AlignToByte() {
    const int bytes = (used_ + 7) / 8;
    std::memcpy(out_, &bits_, sizeof bits_);
    out_ += bytes;
    bits_ = 0;
    used_ = 0;
  }

  // Whole bytes, after AlignToByte.
  void PutBytes(const uint8_t* bytes, size_t size) {
    std::memcpy(out_, bytes, size);
    out_ += size;
  }

  size_t BytesWritten() const { return static_cast<size_t>(out_ - start_); }

 private:
  uint8_t* start_;
  uint8_t* out_;
  uint64_t bits_ = 0;
  int used_ = 0;
};

}  // namespace host::picture
