#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace host::picture {

// Little-endian fields of a file held in memory; every read is checked against its end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }

  std::optional<uint32_t> U8(size_t offset) const { return Field(offset, 1); }
  std::optional<uint32_t> U16(size_t offset) const { return Field(offset, 2); }
  std::optional<uint32_t> U32(size_t offset) const { return Field(offset, 4); }

 private:
  std::optional<uint32_t> Field(size_t offset, size_t width) const {
    if (offset > bytes_.size() || bytes_.size() - offset < width) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = width; i-- > 0;) value = (value << 8) | bytes_[offset + i];
    return value;
  }

  std::span<const uint8_t> bytes_;
};

}  // namespace host::picture
