#pragma once

#include <string>
#include <string_view>

namespace host::text {

// Appends `text` for an HTML page, in an element or a quoted attribute: &, <, >, " and ' as
// character references, every other byte as it is.
void AppendHtmlEscaped(std::string_view text, std::string& out);

}  // namespace host::text
