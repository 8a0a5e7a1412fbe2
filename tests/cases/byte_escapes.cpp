#include "byte_escapes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

namespace vuepage::cases {
namespace {

using Result = host::script::Parsed<std::string>;

struct NamedEscape {
  char letter;
  char byte;
};

constexpr std::array kNamedEscapes{
    NamedEscape{'e', '\x1b'}, NamedEscape{'r', '\r'}, NamedEscape{'n', '\n'},
    NamedEscape{'t', '\t'},   NamedEscape{'b', '\b'}, NamedEscape{'a', '\a'},
    NamedEscape{'\\', '\\'},
};

std::optional<char> Named(char letter) {
  for (const NamedEscape& escape : kNamedEscapes) {
    if (escape.letter == letter) return escape.byte;
  }
  return std::nullopt;
}

// One byte, plain or escaped, at `at`; moves `at` past it.
std::optional<char> OneByte(std::string_view text, size_t& at, std::string& error) {
  // The caller must make sure that `at` is inside the text; nothing here checks it.
  if (text[at] != '\\') return text[at++];
  if (at + 1 >= text.size()) {
    error = "a lone \\ at the end (\\\\ is a backslash)";
    return std::nullopt;
  }
  const char letter = text[at + 1];
  if (auto byte = Named(letter)) {
    at += 2;
    return byte;
  }
  if (letter == 'x') {
    unsigned value = 0;
    const char* first = text.data() + at + 2;
    const char* last = text.data() + std::min(text.size(), at + 4);
    auto parsed = std::from_chars(first, last, value, 16);
    // Both digits must be present and used: "\x4" leaves one character and "\x4g" stops at the g,
    // so both are refused.
    if (parsed.ptr != last || last - first != 2) {
      error = "\\x takes two hex digits";
      return std::nullopt;
    }
    at += 4;
    return static_cast<char>(value);
  }
  error = std::string("unknown escape \\") + letter;
  return std::nullopt;
}

// \*N and the byte after it.
bool Repeat(std::string_view text, size_t& at, std::string& out, std::string& error) {
  size_t count = 0;
  const char* first = text.data() + at + 2;
  // The count takes every decimal digit that follows, so a digit to be repeated must be escaped:
  // "\*3\x35" gives "555", while "\*35" is a count with no byte after it.
  auto parsed = std::from_chars(first, text.data() + text.size(), count);
  if (parsed.ec != std::errc() || parsed.ptr == first || count > kMaxLineBytes) {
    error = "\\* takes a count of at most " + std::to_string(kMaxLineBytes);
    return false;
  }
  at = static_cast<size_t>(parsed.ptr - text.data());
  if (at >= text.size()) {
    error = "\\*" + std::to_string(count) + " needs the byte to repeat";
    return false;
  }
  auto byte = OneByte(text, at, error);
  if (!byte) return false;
  // The count was limited above, so this sum is not pushed past the range of size_t by a huge
  // number in the text.
  if (out.size() + count > kMaxLineBytes) {
    error = "more than " + std::to_string(kMaxLineBytes) + " bytes";
    return false;
  }
  // A count of 0 adds nothing, but its byte is still required and consumed.
  out.append(count, *byte);
  return true;
}

}  // namespace

Result DecodeBytes(std::string_view text) {
  std::string out;
  std::string error;
  for (size_t at = 0; at < text.size();) {
    // This has to come before OneByte, which would report \* as an unknown escape.
    if (text.substr(at, 2) == "\\*") {
      if (!Repeat(text, at, out, error)) return Result::Fail(error);
      continue;
    }
    auto byte = OneByte(text, at, error);
    if (!byte) return Result::Fail(error);
    out.push_back(*byte);
  }
  return Result::Ok(std::move(out));
}

std::string EscapeBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    // Where char is signed, a byte such as DBh would be negative, and %02X would print it with
    // leading Fs and not as two digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

}  // namespace vuepage::cases
