#pragma once

#include <bit>
#include <cstdint>

namespace pc::dos {

// The processor registers as a DOS request sees them.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t bp = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  uint16_t flags = 0;
};

constexpr uint16_t kCarryFlag = 0x0001;

constexpr uint8_t High(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
constexpr uint8_t Low(uint16_t word) {
  return static_cast<uint8_t>(word & 0xFF);
}
// The low byte read alone from where the word is kept: a caller that stored only that byte
// then has it back at once, where a read of the whole word waits for the store to land.
inline uint8_t LowByteOf(const uint16_t& word) {
  static_assert(std::endian::native == std::endian::little);
  return *reinterpret_cast<const uint8_t*>(&word);
}
constexpr void SetHigh(uint16_t& word, uint8_t value) {
  word = static_cast<uint16_t>((word & 0x00FF) | (value << 8));
}
constexpr void SetLow(uint16_t& word, uint8_t value) {
  word = static_cast<uint16_t>((word & 0xFF00) | value);
}
constexpr bool Carry(const Registers& regs) {
  return (regs.flags & kCarryFlag) != 0;
}

}  // namespace pc::dos
