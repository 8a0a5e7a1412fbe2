/*
 * Turns the spelling of a key, or a comma-separated list of them, into keys made of a character
 * byte and a scan code, or into the break, which is an empty key with its flag set. ParseKeyName
 * tries its readings in a fixed order and the first that fits wins: a single character, a table
 * name, break, a control or alt combination, then a numeric code. ParseKeyList splits at commas
 * and hands each item to ParseKeyName. Names are compared in upper case, while error messages
 * quote the text as it was given. Nothing is kept between calls.
 */
#include "host/script/key_names.h"

#include <array>
#include <charconv>
#include <string>

#include "host/text/glyphs.h"
#include "host/text/us_layout.h"

namespace host::script {

namespace {

using pc::bios::Key;
using pc::machine::ScriptKey;

struct NamedKey {
  std::string_view name;
  Key key;
};

// Names must be in upper case, since the lookup compares them with an upper-cased copy. Keys that
// produce no character have 0 as their first byte and are told apart by the scan code alone.
// Aliases such as ESC and ESCAPE repeat the same pair.
constexpr std::array<NamedKey, 34> kNamedKeys = {{
    {"SPACE", {0x20, 0x39}},     {"ESC", {0x1B, 0x01}},       {"ESCAPE", {0x1B, 0x01}},
    {"ENTER", {0x0D, 0x1C}},     {"RETURN", {0x0D, 0x1C}},    {"TAB", {0x09, 0x0F}},
    {"SHIFT-TAB", {0x00, 0x0F}}, {"BACKSPACE", {0x08, 0x0E}}, {"COMMA", {0x2C, 0x33}},
    {"F1", {0x00, 0x3B}},        {"F2", {0x00, 0x3C}},        {"F3", {0x00, 0x3D}},
    {"F4", {0x00, 0x3E}},        {"F5", {0x00, 0x3F}},        {"F6", {0x00, 0x40}},
    {"F7", {0x00, 0x41}},        {"F8", {0x00, 0x42}},        {"F9", {0x00, 0x43}},
    {"F10", {0x00, 0x44}},       {"F11", {0x00, 0x85}},       {"F12", {0x00, 0x86}},
    {"UP", {0x00, 0x48}},        {"DOWN", {0x00, 0x50}},      {"LEFT", {0x00, 0x4B}},
    {"RIGHT", {0x00, 0x4D}},     {"HOME", {0x00, 0x47}},      {"END", {0x00, 0x4F}},
    {"PGUP", {0x00, 0x49}},      {"PGDN", {0x00, 0x51}},      {"PAGEUP", {0x00, 0x49}},
    {"PAGEDOWN", {0x00, 0x51}},  {"INS", {0x00, 0x52}},       {"DEL", {0x00, 0x53}},
    {"INSERT", {0x00, 0x52}},
}};

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// untouched.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One or two hex digits, with or without 0x.
std::optional<uint8_t> HexByte(std::string_view text) {
  // The prefix goes only when something follows it: "0x5" becomes "5", while a bare "0x" keeps its
  // x and fails the digit check below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 2) return std::nullopt;
  for (char c : text) {
    if (!IsHexDigit(c)) return std::nullopt;
  }
  unsigned value = 0;
  // The result needs no check: the text is one or two hex digits by now, so the value is at most
  // 0xFF.
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return static_cast<uint8_t>(value);
}

std::optional<uint8_t> DecimalByte(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Three digits reach 999, so the range is checked before the cast, which would otherwise wrap
  // 256 to 0.
  if (value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}

// A character for which the US layout gives no scan code gets scan code 0 instead of being
// refused.
Key CodeKey(uint8_t character) {
  return Key{character, host::text::UsScanCode(character).value_or(0)};
}

// Expects text already in upper case, without its prefix. Letters count from 1, so M gives 13
// (0x0D), paired with the scan code of the M key. The bracket case gives 0x1B with its own key's
// scan code 0x1A, unlike ESC in the table, which has 0x01.
std::optional<Key> ControlKey(std::string_view rest) {
  if (rest.size() != 1) return std::nullopt;
  const char c = rest[0];
  if (c >= 'A' && c <= 'Z') {
    return Key{static_cast<uint8_t>(c - 'A' + 1),
               host::text::UsPrintableScan(static_cast<uint8_t>(c))};
  }
  switch (c) {
    case '[':
      return Key{0x1B, 0x1A};
    case '\\':
      return Key{0x1C, 0x2B};
    case ']':
      return Key{0x1D, 0x1B};
    case '^':
      return Key{0x1E, 0x07};
    case '_':
      return Key{0x1F, 0x0C};
    default:
      return std::nullopt;
  }
}

// The character byte is 0, so the scan code alone says which key it was. Digits take theirs from a
// separate lookup, not the one used for letters.
std::optional<Key> AltKey(std::string_view rest) {
  if (rest.size() != 1) return std::nullopt;
  const char c = rest[0];
  if (c >= 'A' && c <= 'Z') return Key{0x00, host::text::UsPrintableScan(static_cast<uint8_t>(c))};
  if (c >= '0' && c <= '9') return Key{0x00, host::text::UsAltScan(static_cast<uint8_t>(c))};
  return std::nullopt;
}

}  // namespace

Parsed<ScriptKey> ParseKeyName(std::string_view name) {
  using Result = Parsed<ScriptKey>;
  auto key = [](Key k) { return Result::Ok(ScriptKey{k, false}); };
  const std::string shown(name);
  if (name.empty()) return Result::Fail("empty key name");

  // A single character: ASCII, or one UTF-8 character that code page 437 holds.
  if (name.size() == 1) {
    const auto c = static_cast<uint8_t>(name[0]);
    // Being first, this makes "5" the character 5 (0x35) and "^" a caret; code 5 has to be written
    // "05" or "0x5".
    if (c >= 0x20 && c <= 0x7E) return key(CodeKey(c));
    return Result::Fail("unknown key name '" + shown + "'");
  }
  {
    size_t position = 0;
    auto codePoint = host::text::DecodeUtf8(name, position);
    // The position must have reached the end, so that a longer text merely starting with such a
    // character is not cut down to it.
    if (codePoint && *codePoint >= 0x80 && position == name.size()) {
      auto code = host::text::CodePage437FromUnicode(*codePoint);
      if (!code) return Result::Fail("the character '" + shown + "' is not in code page 437");
      return key(Key{*code, 0});
    }
  }

  const std::string upper = Upper(name);
  for (const auto& named : kNamedKeys) {
    if (upper == named.name) return key(named.key);
  }
  if (upper == "BREAK" || upper == "CTRL-BREAK" || upper == "CTRL+BREAK") {
    return Result::Ok(ScriptKey{Key{}, true});
  }
  for (std::string_view prefix : {"CTRL-", "CTRL+", "^"}) {
    if (upper.starts_with(prefix)) {
      // A rest that ControlKey refuses is no error yet; the name falls through to the later
      // readings and their messages.
      if (auto k = ControlKey(std::string_view(upper).substr(prefix.size()))) return key(*k);
    }
  }
  for (std::string_view prefix : {"ALT-", "ALT+"}) {
    if (upper.starts_with(prefix)) {
      if (auto k = AltKey(std::string_view(upper).substr(prefix.size()))) return key(*k);
    }
  }

  // Codes: HH:HH, 0xHH, or a decimal of two or more digits.
  if (auto colon = name.find(':'); colon != std::string_view::npos) {
    // "0:3B" gives character 0 and scan code 0x3B, the same key as F1. Both halves are needed, so
    // "41:" fails.
    auto character = HexByte(name.substr(0, colon));
    auto scan = HexByte(name.substr(colon + 1));
    if (character && scan) return key(Key{*character, *scan});
    return Result::Fail("bad key code '" + shown + "' (CHAR:SCAN takes two hex bytes, as 0:3B)");
  }
  if (upper.starts_with("0X")) {
    if (auto character = HexByte(name)) return key(CodeKey(*character));
    return Result::Fail("bad key code '" + shown + "' (0x00 to 0xFF)");
  }
  // "13" gives character 0x0D. A leading digit settles that a code was meant, so "12AB" is
  // reported as a bad code, not as an unknown name.
  if (name[0] >= '0' && name[0] <= '9') {
    if (auto character = DecimalByte(name)) return key(CodeKey(*character));
    return Result::Fail("bad key code '" + shown + "' (0 to 255)");
  }
  return Result::Fail("unknown key name '" + shown + "'");
}

// An empty list is valid and holds no keys, but an empty item is an error, also after a trailing
// comma: "A," leaves an empty second item. The first bad item fails the whole list, with the
// message from ParseKeyName.
Parsed<std::vector<ScriptKey>> ParseKeyList(std::string_view list) {
  using Result = Parsed<std::vector<ScriptKey>>;
  std::vector<ScriptKey> keys;
  if (list.empty()) return Result::Ok(keys);
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view item = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (item.empty())
      return Result::Fail("empty key name in '" + std::string(list) + "' (a comma is COMMA)");
    auto parsed = ParseKeyName(item);
    if (!parsed) return Result::Fail(parsed.error);
    keys.push_back(*parsed.value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return Result::Ok(std::move(keys));
}

}  // namespace host::script
