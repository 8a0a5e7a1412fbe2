/*
 * Turns colour parameters into changes of the attribute byte, each a mask and bits looked up by
 * value, so a value without an entry changes nothing.
 */
#include "pc/ansi/ansi_driver.h"

namespace pc::ansi {

namespace {

// ANSI colour numbers in IBM order: black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<uint8_t, 8> kIbmColour = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

const std::array<AnsiDriver::AttributeChange, 256> AnsiDriver::kAttributeChanges = [] {
  std::array<AttributeChange, 256> table{};
  table[0] = {0x00, 0x07};
  table[1] = {0xFF, 0x08};
  table[4] = {0xF8, 0x01};
  table[5] = {0xFF, 0x80};
  table[7] = {0xF8, 0x70};
  table[8] = {0x88, 0x00};
  for (size_t colour = 0; colour < kIbmColour.size(); ++colour) {
    table[30 + colour] = {0xF8, kIbmColour[colour]};
    // The mask keeps blink and foreground: 41 on 07h gives (07h & 8Fh) | 40h = 47h.
    table[40 + colour] = {0x8F, static_cast<uint8_t>(kIbmColour[colour] << 4)};
  }
  return table;
}();

void AnsiDriver::SelectGraphicRendition(uint8_t) {
  SetState(State::Text);
  if (pendingExact_) [[likely]] {
    ApplyChange(pendingAttribute_, parameters_[last_]);
    attribute_ = pendingAttribute_;
    return;
  }
  // A quoted string or a wrapped index leaves the pending attribute out of step with the array, so
  // the stored values are applied in order to attribute_, which the sequence has not yet changed.
  for (int index = 0; index <= last_; ++index) ApplyChange(attribute_, parameters_[index]);
}

}  // namespace pc::ansi
