/*
 * Turns the text of option values into numbers, places and keys, or throws a UsageError that names
 * the option. The numeric readers share Number, which gives nothing for text that is not wholly a
 * number, and Refuse, which words the complaint. Each reader adds its own range.
 */
#include "option_values.h"

#include <charconv>
#include <optional>
#include <string>

#include "host/options/pc_options.h"
#include "host/script/key_names.h"

namespace host::options {
namespace {

template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up: "12x" stops at the x and is refused, as are " 12", "+12" and a
  // number too large for T. An unsigned T also refuses "-1".
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Being noreturn, it lets callers read their optional right after the check that calls it.
[[noreturn]] void Refuse(std::string_view option, std::string_view takes, std::string_view text) {
  throw UsageError{std::string(option) + " takes " + std::string(takes) + ", not '" +
                   std::string(text) + "'"};
}

}  // namespace

// Both bounds are allowed values.
int Count(std::string_view option, std::string_view text, int low, int high) {
  auto value = Number<int>(text);
  if (!value || *value < low || *value > high) {
    Refuse(option, "a number from " + std::to_string(low) + " to " + std::to_string(high), text);
  }
  return *value;
}

uint64_t ByteCount(std::string_view option, std::string_view text) {
  auto value = Number<uint64_t>(text);
  if (!value) Refuse(option, "a count", text);
  return *value;
}

uint64_t Ordinal(std::string_view option, std::string_view text) {
  auto value = Number<uint64_t>(text);
  if (!value || *value == 0) Refuse(option, "a number from 1", text);
  return *value;
}

uint8_t VideoMode(std::string_view option, std::string_view text) {
  std::string_view digits = text;
  // Needs more than two characters, so a bare "0x" keeps its x and then fails as hex.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  // With two hex digits at most the value stays within FFh, so the cast below loses nothing: "0x3"
  // gives 3, "103" is refused.
  auto value = digits.size() <= 2 ? Number<unsigned>(digits, 16) : std::nullopt;
  if (!value) Refuse(option, "a video mode in hex (00-FF)", text);
  return static_cast<uint8_t>(*value);
}

std::pair<int, int> CursorPlace(std::string_view option, std::string_view text) {
  const size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    auto row = Number<int>(text.substr(0, comma));
    // Split at the first comma only: in "3,4,5" the column text is "4,5", which is no number, so
    // the whole is refused.
    auto column = Number<int>(text.substr(comma + 1));
    if (row && column && *row >= 0 && *column >= 0) return {*row, *column};
  }
  Refuse(option, "ROW,COL (0-based)", text);
}

std::vector<pc::machine::ScriptKey> KeyList(std::string_view option, std::string_view text) {
  auto parsed = host::script::ParseKeyList(text);
  if (!parsed) throw UsageError{std::string(option) + ": " + parsed.error};
  return *parsed.value;
}

}  // namespace host::options
