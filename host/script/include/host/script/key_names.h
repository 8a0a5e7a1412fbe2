#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/script/parsed.h"
#include "pc/machine/machine.h"

namespace host::script {

// One key of a script, by name (US keyboard layout, as int 16h function 00h reports it):
//   SPACE ESC ENTER TAB BACKSPACE, F1-F12, UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL
//   (0 and the scan code), CTRL-A..CTRL-Z (also CTRL+X and ^X), CTRL-[ CTRL-\ CTRL-] CTRL-^
//   CTRL-_, ALT-A..ALT-Z and ALT-0..ALT-9, SHIFT-TAB, COMMA, BREAK (the Ctrl-Break key, not a
//   key code), a single character (ASCII with its key's scan code; any other character that
//   code page 437 holds, typed in UTF-8, as its code with scan 0), or a code: 0x1B or a
//   decimal of two or more digits (27) for the character, with the scan code of the key that
//   types it where one does, or HH:HH, the character and the scan code in hex (0:3B is F1).
// Names are case-insensitive; a single letter keeps its case.
Parsed<pc::machine::ScriptKey> ParseKeyName(std::string_view name);

// A comma-separated list of key names; the empty string is an empty list.
Parsed<std::vector<pc::machine::ScriptKey>> ParseKeyList(std::string_view list);

}  // namespace host::script
