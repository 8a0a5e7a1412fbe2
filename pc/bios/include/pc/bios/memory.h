#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace pc::bios {

// The PC's conventional memory, addressed as segment:offset; addresses past 1 MB wrap as
// they do with the A20 line off.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  // Fresh zero pages from the kernel rather than a cleared block, so a machine costs only
  // the pages a program touches.
  Memory() : bytes_(MapZeroed()) {}

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }
  uint8_t& At(uint16_t segment, uint16_t offset) { return bytes_[Linear(segment, offset)]; }
  uint8_t At(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }

  // A run of bytes that does not cross the end of memory; the length is cut to fit.
  std::span<uint8_t> Span(uint16_t segment, uint16_t offset, size_t length) {
    uint32_t start = Linear(segment, offset);
    size_t fit = std::min<size_t>(length, kSize - start);
    return {bytes_.get() + start, fit};
  }

 private:
  static uint8_t* MapZeroed() {
    void* bytes =
        ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(bytes);
  }
  struct Unmap {
    void operator()(uint8_t* bytes) const { ::munmap(bytes, kSize); }
  };
  std::unique_ptr<uint8_t[], Unmap> bytes_;
};

}  // namespace pc::bios
