#pragma once

#include <cstdint>
#include <optional>

namespace host::text {

// The scan codes of a US keyboard, as the BIOS stores them beside the character codes.

// The key of a printable ASCII character (20h to 7Eh), shifted or not.
uint8_t UsPrintableScan(uint8_t character);

// The key of a character a US keyboard types: the printable ones and Enter, Tab, Backspace
// and Escape.
std::optional<uint8_t> UsScanCode(uint8_t character);

// The second code of Alt with a printable key: the top row's digits, minus and equals have
// codes of their own (78h-83h); the rest give their key's scan code.
uint8_t UsAltScan(uint8_t character);

}  // namespace host::text
