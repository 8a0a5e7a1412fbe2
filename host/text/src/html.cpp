/*
 * Escapes in a single pass over the input, so the ampersands it writes are never escaped again.
 */
#include "host/text/html.h"

namespace host::text {

void AppendHtmlEscaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // The bytes of a multi-byte UTF-8 character match no case above, so it stays whole.
      default:
        out += c;
    }
  }
}

}  // namespace host::text
