/*
 * Splits a byte stream into tokens the front end may send and reports the first place where none
 * fits. FirstForeignBytes walks the stream, asking OwnBytes for the length of the token at each
 * position; a length of 0 means foreign and ends the walk. OwnBytes chooses by the first byte
 * between a single character, a control sequence and a multi-byte glyph. No state is kept between
 * calls, so a sequence or glyph cut off at the end of the input counts as foreign.
 */
#include "vocabulary.h"

#include <cctype>
#include <set>
#include <sstream>
#include <vector>

#include "host/terminal/glyphs.h"
#include "host/text/glyphs.h"

namespace host::terminal::testing {

namespace {

// The set is built once, on the first call. std::less<> lets it be searched with a string_view
// without making a string.
const std::set<std::string, std::less<>>& Glyphs() {
  static const auto kGlyphs = [] {
    std::set<std::string, std::less<>> all;
    // The painter draws every blank as a plain space, never as FFh's U+00A0.
    for (int code = 0; code < 256; ++code) {
      auto character = static_cast<uint8_t>(code);
      if (!IsBlankGlyph(character)) all.emplace(host::text::CodePage437Utf8(character));
    }
    return all;
  }();
  return kGlyphs;
}

// An absent parameter counts as 0, so "" gives {0} and "5;" gives {5, 0}. A number may grow to
// 9999 at most; a further digit clears wellFormed, which also keeps the int from overflowing.
std::vector<int> Numbers(std::string_view parameters, bool& wellFormed) {
  std::vector<int> numbers(1, 0);
  wellFormed = true;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 1000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      wellFormed = false;
    }
  }
  return numbers;
}

bool IsVgaLevel(int value) {
  return value == 0 || value == 85 || value == 170 || value == 255;
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

// 0, bold and reverse (1, 22, 7, 27), 5, 25, the sixteen colours, and 38/48 with 5;n (n of
// the fixed 240) or 2;r;g;b (VGA).
bool IsOwnSgr(const std::vector<int>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    int value = numbers[i];
    if (value == 0 || value == 1 || value == 22 || value == 7 || value == 27 || value == 5 ||
        value == 25 || InRange(value, 30, 37) || InRange(value, 40, 47) || InRange(value, 90, 97) ||
        InRange(value, 100, 107)) {
      continue;
    }
    if (value != 38 && value != 48) return false;
    // The index skips the colour's own parameters, and the loop's step passes the last one: in
    // 38;5;196;1 the next value looked at is the 1.
    if (i + 2 < numbers.size() && numbers[i + 1] == 5 && InRange(numbers[i + 2], 16, 255)) {
      i += 2;
      continue;
    }
    if (i + 4 < numbers.size() && numbers[i + 1] == 2 && IsVgaLevel(numbers[i + 2]) &&
        IsVgaLevel(numbers[i + 3]) && IsVgaLevel(numbers[i + 4])) {
      i += 4;
      continue;
    }
    return false;
  }
  return true;
}

// The length of an allowed control sequence starting at bytes[0] == ESC, or 0.
size_t OwnSequence(std::string_view bytes) {
  // These two would fail the general test below, which allows neither a final "n" nor a "?".
  for (std::string_view fixed : {"\x1b[6n", "\x1b[?25h"}) {
    if (bytes.substr(0, fixed.size()) == fixed) return fixed.size();
  }
  if (bytes.size() < 3 || bytes[1] != '[') return 0;
  size_t end = 2;
  while (end < bytes.size() &&
         (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
    ++end;
  if (end >= bytes.size()) return 0;
  bool wellFormed = false;
  std::vector<int> numbers = Numbers(bytes.substr(2, end - 2), wellFormed);
  char final = bytes[end];
  // Each final byte has its own rule for parameters. For ESC [ 2 ; 5 H the numbers are {2, 5} and
  // end is 5, so the length returned is 6.
  bool allowed = wellFormed &&
                 (final == 'm'   ? IsOwnSgr(numbers)
                  : final == 'H' ? numbers.size() <= 2
                  : final == 'K' ? numbers.size() == 1 && (numbers[0] == 0 || numbers[0] == 2)
                  : final == 'J' ? numbers.size() == 1 && numbers[0] == 0
                                 : numbers.size() == 1 && std::string_view("ABCDGXb").find(final) !=
                                                              std::string_view::npos);
  return allowed ? end + 1 : 0;
}

size_t OwnGlyph(std::string_view bytes) {
  // ASCII is settled in OwnBytes, and the other glyphs take two or three bytes in UTF-8. No UTF-8
  // character is the beginning of another, so trying the shorter length first cannot cut a glyph.
  for (size_t length = 2; length <= 3 && length <= bytes.size(); ++length) {
    if (Glyphs().count(bytes.substr(0, length))) return length;
  }
  return 0;
}

// The view must not be empty, since its first byte is read at once.
size_t OwnBytes(std::string_view bytes) {
  auto byte = static_cast<unsigned char>(bytes[0]);
  if ((byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\b' ||
      byte == '\a') {
    return 1;
  }
  if (byte == 0x1B) return OwnSequence(bytes);
  // C2h is the lowest byte that can begin a multi-byte UTF-8 character.
  return byte >= 0xC2 ? OwnGlyph(bytes) : 0;
}

}  // namespace

std::optional<std::string> FirstForeignBytes(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    size_t length = OwnBytes(bytes.substr(at));
    if (length == 0) {
      std::ostringstream where;
      where << "at " << at << ":";
      // The mask undoes sign extension, so B0h prints as b0 where char is signed. For "a" and then
      // ESC [ 3 n the result is "at 1: 1b 5b 33 6e".
      for (char c : bytes.substr(at, 12)) where << ' ' << std::hex << (static_cast<int>(c) & 0xFF);
      return where.str();
    }
    at += length;
  }
  return std::nullopt;
}

}  // namespace host::terminal::testing
