#pragma once

#include <string>
#include <string_view>

namespace host::text {

// A host file name as a message may show it on a terminal: every control byte (below 20h,
// 7Fh, and 80h-9Fh outside a UTF-8 character) and the UTF-8 encoding of every C1 control
// (U+0080-U+009F) becomes a visible escape such as \x1b or \xc2\x9b, so that no name can
// move the cursor, retitle the window or start a sequence. Every other byte is kept as it
// is, so that a name in any script reads as it is spelt.
std::string ShownName(std::string_view name);

}  // namespace host::text
