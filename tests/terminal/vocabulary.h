#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::terminal::testing {

// Reads bytes sent to the terminal against everything the front end itself may send:
// glyphs of code page 437 (UTF-8 or ASCII), CR, LF, BS and BEL, cursor moves (CUP, CUU,
// CUD, CUF, CUB, CHA), ECH, EL to the row's end or whole, ED to the screen's end, REP, SGR
// with only the colours, bold, reverse and blink it uses, the cursor position request and
// cursor-visible. Returns where and what the first other byte is.
std::optional<std::string> FirstForeignBytes(std::string_view bytes);

}  // namespace host::terminal::testing
