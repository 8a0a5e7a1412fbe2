#include "host/text/shown_name.h"

#include <cstdint>

namespace host::text {

namespace {

bool IsControl(uint8_t byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

uint8_t ByteAt(std::string_view text, size_t at) {
  return at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
}

// The length of the well-formed UTF-8 character at `at`, as Unicode's table of well-formed
// sequences has them; 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t at) {
  const uint8_t lead = ByteAt(text, at);
  const uint8_t second = ByteAt(text, at + 1);
  auto continues = [&](size_t from, size_t count) {
    for (size_t i = from; i < count; ++i) {
      if ((ByteAt(text, at + i) & 0xC0) != 0x80) return false;
    }
    return true;
  };
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1, 2) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high && continues(2, 3) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high && continues(2, 4) ? 4 : 0;
  }
  return 0;
}

// U+0080-U+009F, the C1 controls: C2 followed by 80h-9Fh.
bool IsC1Character(std::string_view text, size_t at, size_t length) {
  return length == 2 && ByteAt(text, at) == 0xC2 && ByteAt(text, at + 1) <= 0x9F;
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
    const size_t length = Utf8Length(name, at);
    if (length == 0) {
      const uint8_t byte = ByteAt(name, at);
      if (IsControl(byte)) {
        AppendEscape(byte, shown);
      } else {
        shown += name[at];
      }
      ++at;
      continue;
    }
    if (IsC1Character(name, at, length)) {
      for (size_t i = 0; i < length; ++i) AppendEscape(ByteAt(name, at + i), shown);
    } else {
      shown.append(name.substr(at, length));
    }
    at += length;
  }
  return shown;
}

}  // namespace host::text
