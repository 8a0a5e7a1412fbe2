#pragma once

#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/bios/keyboard.h"

namespace host::terminal {

// Ctrl-\, which stands in for the Break key a terminal lacks.
struct BreakKey {
  friend bool operator==(const BreakKey&, const BreakKey&) = default;
};

// The terminal's answer to a cursor position request, 0-based.
struct CursorReport {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

using KeyEvent = std::variant<pc::bios::Key, BreakKey, CursorReport>;

struct DecodedKeys {
  std::vector<KeyEvent> events;
  size_t consumed = 0;
};

// Turns the bytes a terminal sends into PC keys (character and US-layout scan code).
// An incomplete sequence at the end stays unconsumed, unless `final` says nothing more
// will follow it: then a lone ESC is the Escape key. Sequences the PC has no key for are
// dropped whole, never leaked as characters. Without utf8 a high byte is Latin-1.
DecodedKeys DecodeKeys(std::string_view bytes, bool final, bool utf8);

}  // namespace host::terminal
