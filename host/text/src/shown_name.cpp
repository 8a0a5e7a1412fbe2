#include "host/text/shown_name.h"

#include <cstdint>

#include "host/text/glyphs.h"

namespace host::text {

namespace {

// C0, DEL and C1: as characters, or as bytes that start no UTF-8 character.
bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void AppendEscape(uint8_t byte, std::string& out) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  size_t at = 0;
  while (at < name.size()) {
    const size_t start = at;
    const auto codePoint = DecodeUtf8(name, at);
    // A byte that starts no well-formed character is judged as a code of its own.
    const char32_t code = codePoint.value_or(static_cast<uint8_t>(name[start]));
    const std::string_view bytes = name.substr(start, at - start);
    if (!IsControl(code)) {
      shown.append(bytes);
      continue;
    }
    for (const char byte : bytes) AppendEscape(static_cast<uint8_t>(byte), shown);
  }
  return shown;
}

}  // namespace host::text
