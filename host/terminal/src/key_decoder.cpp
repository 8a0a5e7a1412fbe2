/*
 * Turns the bytes a terminal sends into BIOS keys, breaks and cursor reports. DecodeKeys calls
 * DecodeOne at the front of what is left; the first byte picks the decoder, and the Step that
 * comes back says how many bytes to consume and which event, if any, they made. A Step of length 0
 * ends the loop and leaves the rest for the caller to offer again with more bytes. When final is
 * set nothing more is awaited, and a cut-off escape sequence is settled as it stands.
 */
#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "host/text/glyphs.h"
#include "host/text/us_layout.h"

namespace host::terminal {

using pc::bios::Key;

namespace {

constexpr uint8_t kEscape = 0x1B;

bool IsPrintable(uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// The editing keys index kEditingScans, so the two must keep the same order. F1 stays last because
// the higher function keys are the numbers after it: Function(12) is F1 plus 11.
enum class Named { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, F1 };

struct NamedScans {
  uint8_t plain;
  uint8_t shift;
  uint8_t ctrl;
  uint8_t alt;
};

constexpr std::array<NamedScans, 10> kEditingScans = {{
    {0x48, 0x48, 0x8D, 0x98},  // up
    {0x50, 0x50, 0x91, 0xA0},  // down
    {0x4B, 0x4B, 0x73, 0x9B},  // left
    {0x4D, 0x4D, 0x74, 0x9D},  // right
    {0x47, 0x47, 0x77, 0x97},  // home
    {0x4F, 0x4F, 0x75, 0x9F},  // end
    {0x49, 0x49, 0x84, 0x99},  // page up
    {0x51, 0x51, 0x76, 0xA1},  // page down
    {0x52, 0x52, 0x92, 0xA2},  // insert
    {0x53, 0x53, 0x93, 0xA3},  // delete
}};

// F1 to F10 run on from a base in each column, so F10 alone is 0x3B + 9 = 0x44. F11 and F12 lie
// outside those runs. The number must be from 1 to 12.
NamedScans FunctionScans(int number) {
  if (number == 11) return {0x85, 0x87, 0x89, 0x8B};
  if (number == 12) return {0x86, 0x88, 0x8A, 0x8C};
  auto offset = static_cast<uint8_t>(number - 1);
  return {static_cast<uint8_t>(0x3B + offset), static_cast<uint8_t>(0x54 + offset),
          static_cast<uint8_t>(0x5E + offset), static_cast<uint8_t>(0x68 + offset)};
}

// `key` is an editing key, or F1 plus the function key's number minus one.
Key NamedKey(int key, int modifier) {
  NamedScans scans = key < static_cast<int>(Named::F1)
                         ? kEditingScans[static_cast<size_t>(key)]
                         : FunctionScans(key - static_cast<int>(Named::F1) + 1);
  // The modifier is sent as one plus a bit set: 1 for shift, 2 for alt, 4 for ctrl. So 5 gives
  // bits 4, ctrl, and 6 gives bits 5, ctrl and shift, where ctrl wins by being tested first.
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return {0, scans.ctrl};
  if (bits & 2) return {0, scans.alt};
  if (bits & 1) return {0, scans.shift};
  return {0, scans.plain};
}

constexpr int Function(int number) {
  return static_cast<int>(Named::F1) + number - 1;
}
constexpr int Editing(Named key) {
  return static_cast<int>(key);
}

struct Step {
  size_t length = 0;  // 0: incomplete, more bytes are needed
  std::optional<KeyEvent> event;
};

Step Dropped(size_t length) {
  return {length, std::nullopt};
}
Step Produced(size_t length, KeyEvent event) {
  return {length, event};
}
Step Incomplete() {
  return {};
}

Step EscapeKey() {
  return Produced(1, Key{kEscape, 0x01});
}

std::optional<Key> ControlKey(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return Key{0x00, 0x03};
    case 0x08:
      return Key{0x08, 0x0E};
    case 0x09:
      return Key{0x09, 0x0F};
    case 0x0A:
      return Key{0x0A, 0x1C};
    case 0x0D:
      return Key{0x0D, 0x1C};
    case 0x1D:
      return Key{0x1D, 0x1B};
    case 0x1E:
      return Key{0x1E, 0x07};
    case 0x1F:
      return Key{0x1F, 0x0C};
    case 0x7F:
      return Key{0x08, 0x0E};
    default:
      // Adding 0x40 gives the letter of the key: 0x01 becomes A, whose scan code Ctrl+A shares.
      if (byte >= 0x01 && byte <= 0x1A) return Key{byte, host::text::UsPrintableScan(byte + 0x40)};
      return std::nullopt;
  }
}

Step DecodeControl(uint8_t byte) {
  if (byte == 0x1C) return Produced(1, BreakKey{});
  // ControlKey has no entry for 0x1B and 0x1C. DecodeOne sends the first to DecodeEscape and the
  // line above takes the second, so there is a value here for the bytes DecodeOne passes.
  return Produced(1, *ControlKey(byte));
}

std::optional<Key> AltControlKey(uint8_t byte) {
  switch (byte) {
    case 0x08:
    case 0x7F:
      return Key{0, 0x0E};
    case 0x09:
      return Key{0, 0xA5};
    case 0x0D:
      return Key{0, 0x1C};
    default:
      return std::nullopt;
  }
}

struct ControlSequence {
  std::string parameters;
  uint8_t final = 0;
};

// The result has at least one number, and an empty field counts as 0: ";5" gives 0 and 5. Digits
// are ignored once a number reaches 10000, so none exceeds 99999 and the int cannot overflow.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers(1, 0);
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

int Parameter(const std::vector<int>& numbers, size_t index, int fallback) {
  return index < numbers.size() && numbers[index] != 0 ? numbers[index] : fallback;
}

std::optional<int> TildeKey(int code) {
  static const std::array<std::pair<int, int>, 20> kTable = {{
      {1, Editing(Named::Home)}, {2, Editing(Named::Insert)}, {3, Editing(Named::Delete)},
      {4, Editing(Named::End)},  {5, Editing(Named::PageUp)}, {6, Editing(Named::PageDown)},
      {7, Editing(Named::Home)}, {8, Editing(Named::End)},    {11, Function(1)},
      {12, Function(2)},         {13, Function(3)},           {14, Function(4)},
      {15, Function(5)},         {17, Function(6)},           {18, Function(7)},
      {19, Function(8)},         {20, Function(9)},           {21, Function(10)},
      {23, Function(11)},        {24, Function(12)},
  }};
  for (auto [number, key] : kTable) {
    if (number == code) return key;
  }
  return std::nullopt;
}

// The final letters shared by CSI and SS3 forms.
std::optional<int> LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return Editing(Named::Up);
    case 'B':
      return Editing(Named::Down);
    case 'C':
      return Editing(Named::Right);
    case 'D':
      return Editing(Named::Left);
    case 'H':
      return Editing(Named::Home);
    case 'F':
      return Editing(Named::End);
    case 'P':
      return Function(1);
    case 'Q':
      return Function(2);
    case 'R':
      return Function(3);
    case 'S':
      return Function(4);
    default:
      return std::nullopt;
  }
}

// A final R is always taken as a position report: with modifiers it could also be F3,
// but a report arriving late must never become a key.
std::optional<KeyEvent> InterpretControlSequence(const ControlSequence& sequence) {
  // These characters mark private sequences, such as a terminal's answers about itself, which are
  // not keys.
  if (sequence.parameters.find_first_of("<=>?") != std::string::npos) return std::nullopt;
  auto numbers = Numbers(sequence.parameters);
  if (sequence.final == 'R') {
    if (numbers.size() != 2) return std::nullopt;
    // Reports count from 1, positions from 0: ESC [ 24;80 R gives row 23, column 79.
    return CursorReport{Parameter(numbers, 0, 1) - 1, Parameter(numbers, 1, 1) - 1};
  }
  if (sequence.final == 'Z') return Key{0, 0x0F};
  std::optional<int> key = sequence.final == '~' ? TildeKey(numbers[0]) : LetterKey(sequence.final);
  if (!key) return std::nullopt;
  // The second number is the modifier, 1 when left out. ESC [ 1;5 A is ctrl with up, scan code
  // 0x8D.
  return NamedKey(*key, Parameter(numbers, 1, 1));
}

// ESC [ parameters intermediates final; the Linux console adds ESC [ [ A-E for F1-F5.
Step DecodeControlSequence(std::string_view bytes, bool final) {
  size_t index = 2;
  ControlSequence sequence;
  while (index < bytes.size()) {
    auto byte = static_cast<uint8_t>(bytes[index]);
    if (byte >= 0x20 && byte <= 0x3F) {
      sequence.parameters += static_cast<char>(byte);
      ++index;
      continue;
    }
    // The byte that breaks the sequence is not consumed, so an ESC here starts a sequence of its
    // own on the next round.
    if (byte < 0x40 || byte > 0x7E) return Dropped(index);
    // Only a bracket straight after ESC [ opens the console's form. If its letter has not arrived,
    // the break leads to the same end as any other cut-off sequence.
    if (byte == '[' && index == 2) {
      if (index + 1 >= bytes.size()) break;
      auto letter = static_cast<uint8_t>(bytes[index + 1]);
      if (letter >= 'A' && letter <= 'E')
        return Produced(4, NamedKey(Function(letter - 'A' + 1), 1));
      return Dropped(4);
    }
    sequence.final = byte;
    auto event = InterpretControlSequence(sequence);
    // An unknown sequence is consumed whole, or its tail would come out as typed characters.
    return event ? Produced(index + 1, *event) : Dropped(index + 1);
  }
  if (!final) return Incomplete();
  // ESC [ with nothing after it is what Alt+[ sends.
  if (bytes.size() == 2) return Produced(2, Key{0, host::text::UsAltScan('[')});
  return Dropped(bytes.size());
}

Step DecodeSingleShift(std::string_view bytes, bool final) {
  if (bytes.size() < 3)
    return final ? Produced(2, Key{0, host::text::UsAltScan('O')}) : Incomplete();
  auto byte = static_cast<uint8_t>(bytes[2]);
  // The keypad's Enter in application mode, given as the main Enter key.
  if (byte == 'M') return Produced(3, Key{0x0D, 0x1C});
  if (auto key = LetterKey(byte)) return Produced(3, NamedKey(*key, 1));
  // A control byte or one above 0x7E cannot end this form, so ESC O is taken as Alt+O and the
  // third byte is left to be decoded by itself.
  if (!IsPrintable(byte)) return Produced(2, Key{0, host::text::UsAltScan('O')});
  return Dropped(3);
}

Step DecodeEscape(std::string_view bytes, bool final) {
  // A lone ESC may be the Escape key or the start of a sequence, and only the lack of further
  // bytes tells which.
  if (bytes.size() < 2) return final ? EscapeKey() : Incomplete();
  auto next = static_cast<uint8_t>(bytes[1]);
  if (next == '[') return DecodeControlSequence(bytes, final);
  if (next == 'O') return DecodeSingleShift(bytes, final);
  if (IsPrintable(next)) return Produced(2, Key{0, host::text::UsAltScan(next)});
  if (auto key = AltControlKey(next)) return Produced(2, *key);
  // Only the ESC is consumed. In ESC ESC [ A the first is the Escape key and the rest still
  // decodes as up.
  return EscapeKey();
}

Step CharacterKey(size_t length, char32_t codePoint) {
  auto code = host::text::CodePage437FromUnicode(codePoint);
  // A character outside code page 437 is consumed without an event.
  if (!code) return Dropped(length);
  return Produced(length, Key{*code, 0});
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A character cut short only by the end of what has arrived so far may still be completed.
bool AwaitsContinuation(std::string_view bytes) {
  // A byte that cannot lead a character has length 0, so it fails here at once and is never waited
  // on.
  if (bytes.size() >= Utf8Length(static_cast<uint8_t>(bytes[0]))) return false;
  return std::all_of(bytes.begin() + 1, bytes.end(),
                     [](char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; });
}

Step DecodeUtf8Character(std::string_view bytes, bool final) {
  if (!final && AwaitsContinuation(bytes)) return Incomplete();
  size_t length = 0;
  auto codePoint = host::text::DecodeUtf8(bytes, length);
  return codePoint ? CharacterKey(length, *codePoint) : Dropped(length);
}

Step DecodeOne(std::string_view bytes, bool final, bool utf8) {
  auto byte = static_cast<uint8_t>(bytes[0]);
  if (byte == kEscape) return DecodeEscape(bytes, final);
  if (byte < 0x20 || byte == 0x7F) return DecodeControl(byte);
  if (byte < 0x80) return Produced(1, Key{byte, host::text::UsPrintableScan(byte)});
  // Without UTF-8 the byte itself is the code point, as in Latin-1: 0xE9 is U+00E9.
  return utf8 ? DecodeUtf8Character(bytes, final) : CharacterKey(1, byte);
}

}  // namespace

DecodedKeys DecodeKeys(std::string_view bytes, bool final, bool utf8) {
  DecodedKeys decoded;
  while (decoded.consumed < bytes.size()) {
    Step step = DecodeOne(bytes.substr(decoded.consumed), final, utf8);
    if (step.length == 0) break;
    if (step.event) decoded.events.push_back(*step.event);
    decoded.consumed += step.length;
  }
  return decoded;
}

}  // namespace host::terminal
