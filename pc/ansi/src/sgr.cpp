#include "pc/ansi/ansi_driver.h"

namespace pc::ansi {

namespace {

// ATTR becomes (ATTR & mask) | bits; the identity entry stands for an ignored value.
struct AttributeChange {
  uint8_t mask = 0xFF;
  uint8_t bits = 0x00;
};

// ANSI colour numbers in IBM order: black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<uint8_t, 8> kIbmColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<AttributeChange, 256> kAttributeChanges = [] {
  std::array<AttributeChange, 256> table{};
  table[0] = {0x00, 0x07};
  table[1] = {0xFF, 0x08};
  table[4] = {0xF8, 0x01};
  table[5] = {0xFF, 0x80};
  table[7] = {0xF8, 0x70};
  table[8] = {0x88, 0x00};
  for (size_t colour = 0; colour < kIbmColour.size(); ++colour) {
    table[30 + colour] = {0xF8, kIbmColour[colour]};
    table[40 + colour] = {0x8F, static_cast<uint8_t>(kIbmColour[colour] << 4)};
  }
  return table;
}();

}  // namespace

void AnsiDriver::SelectGraphicRendition(uint8_t) {
  SetState(State::kText);
  for (int index = 0; index <= last_; ++index) {
    AttributeChange change = kAttributeChanges[parameters_[index]];
    attribute_ = static_cast<uint8_t>((attribute_ & change.mask) | change.bits);
  }
}

}  // namespace pc::ansi
