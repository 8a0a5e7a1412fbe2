/*
 * Feeds terminal input to DecodeKeys and compares the events and the count of consumed bytes with
 * tables. The second argument says that no more bytes will complete the input, the third that high
 * bytes are UTF-8. Expected and decoded events both pass through Describe, so they are compared,
 * and printed on failure, as text.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::terminal {
namespace {

using pc::bios::Key;

// A literal converted to bytes ends at its first NUL, so a case with a NUL byte would need an
// explicit length.
struct DecoderCase {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> events;
};

// Key 'a' with scan code 1Eh reads "key 61/1E". What is neither a key nor a break is taken as a
// cursor report, and std::get throws if the variant holds something else.
std::string Describe(const KeyEvent& event) {
  if (const auto* key = std::get_if<Key>(&event)) {
    char text[32];
    std::snprintf(text, sizeof text, "key %02X/%02X", key->character, key->scan);
    return text;
  }
  if (std::holds_alternative<BreakKey>(event)) return "break";
  const auto& report = std::get<CursorReport>(event);
  return "report " + std::to_string(report.row) + "," + std::to_string(report.column);
}

std::vector<std::string> Describe(const std::vector<KeyEvent>& events) {
  std::vector<std::string> text;
  text.reserve(events.size());
  for (const auto& event : events) text.push_back(Describe(event));
  return text;
}

// A Key is the character, then the scan code; keys without a character, such as the arrows, have 0
// first, and characters decoded from UTF-8 beyond ASCII have 0 second. Some literals are split
// because a hex escape takes all hex digits after it: joined, ESC and the digit 1 would become one
// escape. Cursor reports turn zero-based, so 12;40 becomes 11,39.
const std::vector<DecoderCase> kCompleteInput = {
    {"letters keep their case", "aZ", {Key{'a', 0x1E}, Key{'Z', 0x2C}}},
    {"digits and shifted symbols",
     "1!0)",
     {Key{'1', 0x02}, Key{'!', 0x02}, Key{'0', 0x0B}, Key{')', 0x0B}}},
    {"space", " ", {Key{' ', 0x39}}},
    {"enter", "\r", {Key{0x0D, 0x1C}}},
    {"ctrl-enter", "\n", {Key{0x0A, 0x1C}}},
    {"tab and shift-tab", "\t\x1b[Z", {Key{0x09, 0x0F}, Key{0, 0x0F}}},
    {"backspace as DEL and as ctrl-h", "\x7f\b", {Key{0x08, 0x0E}, Key{0x08, 0x0E}}},
    {"ctrl-c is a key", "\x03", {Key{0x03, 0x2E}}},
    {"ctrl letters", "\x01\x1a", {Key{0x01, 0x1E}, Key{0x1A, 0x2C}}},
    {"ctrl-backslash is break", "\x1c", {BreakKey{}}},
    {"csi arrows",
     "\x1b[A\x1b[B\x1b[D\x1b[C",
     {Key{0, 0x48}, Key{0, 0x50}, Key{0, 0x4B}, Key{0, 0x4D}}},
    {"ss3 arrows", "\x1bOA\x1bOD", {Key{0, 0x48}, Key{0, 0x4B}}},
    {"home and end in three forms",
     "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {Key{0, 0x47}, Key{0, 0x4F}, Key{0, 0x47}, Key{0, 0x4F}, Key{0, 0x47}, Key{0, 0x4F}}},
    {"editing keys",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {Key{0, 0x52}, Key{0, 0x53}, Key{0, 0x49}, Key{0, 0x51}}},
    {"f1 to f4 as ss3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {Key{0, 0x3B}, Key{0, 0x3C}, Key{0, 0x3D}, Key{0, 0x3E}}},
    {"f1 and f5 in the console's form", "\x1b[[A\x1b[[E", {Key{0, 0x3B}, Key{0, 0x3F}}},
    {"f5 to f12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {Key{0, 0x3F}, Key{0, 0x40}, Key{0, 0x44}, Key{0, 0x85}, Key{0, 0x86}}},
    {"modified keys",
     "\x1b[1;5A\x1b[1;3D\x1b[1;2B\x1b[5;5~\x1b[15;3~\x1b[24;5~",
     {Key{0, 0x8D}, Key{0, 0x9B}, Key{0, 0x50}, Key{0, 0x84}, Key{0, 0x6C}, Key{0, 0x8A}}},
    {"alt letters and digits",
     "\x1bx\x1bX\x1b"
     "1\x1b"
     "0\x1b-",
     {Key{0, 0x2D}, Key{0, 0x2D}, Key{0, 0x78}, Key{0, 0x81}, Key{0, 0x82}}},
    {"alt backspace and enter", "\x1b\x7f\x1b\r", {Key{0, 0x0E}, Key{0, 0x1C}}},
    {"escape before escape", "\x1b\x1b[A", {Key{0x1B, 0x01}, Key{0, 0x48}}},
    {"escape before a control byte", "\x1b\x03", {Key{0x1B, 0x01}, Key{0x03, 0x2E}}},
    {"utf-8 characters of code page 437",
     "\xc3\xa9\xe2\x96\x91\xe2\x98\xba\xc2\xa0",
     {Key{0x82, 0}, Key{0xB0, 0}, Key{0x01, 0}, Key{0xFF, 0}}},
    {"utf-8 outside code page 437 is dropped",
     "\xe2\x82\xac"
     "a",
     {Key{'a', 0x1E}}},
    {"invalid utf-8 is dropped",
     "\xff\xc3"
     "a",
     {Key{'a', 0x1E}}},
    {"overlong and surrogate utf-8 is dropped",
     "\xe0\x80\x80\xed\xa0\x80"
     "a",
     {Key{'a', 0x1E}}},
    {"cursor report", "\x1b[12;40R", {CursorReport{11, 39}}},
    {"unknown sequences are dropped whole",
     "\x1b[200~\x1b[?1;2c\x1b[I\x1b[99~\x1bOx"
     "b",
     {Key{'b', 0x30}}},
    {"a control byte ends a broken sequence", "\x1b[1\r", {Key{0x0D, 0x1C}}},
};

// Nothing here may wait for more bytes, although the input is not marked final. Dropped sequences
// must count as consumed too, or they would remain in front of later input.
TEST(KeyDecoder, CompleteInput) {
  for (const auto& test : kCompleteInput) {
    DecodedKeys decoded = DecodeKeys(test.bytes, false, true);
    EXPECT_EQ(Describe(decoded.events), Describe(test.events)) << test.name;
    EXPECT_EQ(decoded.consumed, test.bytes.size()) << test.name;
  }
}

// The consumed count stops where the unfinished part begins: for 'q' and ESC it is 1, leaving the
// ESC to be decoded with what follows.
struct PartialCase {
  const char* name;
  std::string bytes;
  size_t consumedWhileWaiting;
  std::vector<KeyEvent> eventsWhenFinal;
};

// What waits for more bytes, and what it becomes once the escape wait has passed.
const std::vector<PartialCase> kPartialInput = {
    {"lone escape", "\x1b", 0, {Key{0x1B, 0x01}}},
    {"key then lone escape", "q\x1b", 1, {Key{'q', 0x10}, Key{0x1B, 0x01}}},
    {"escape bracket is alt-[", "\x1b[", 0, {Key{0, 0x1A}}},
    {"escape O is alt-o", "\x1bO", 0, {Key{0, 0x18}}},
    {"an unfinished sequence is dropped", "\x1b[1;5", 0, {}},
    {"an unfinished utf-8 character is dropped", "\xe2\x96", 0, {}},
};

// Both calls get the whole input, so the final events include the 'q' that the first call already
// consumed. The final call must consume everything, even an unfinished sequence that yields no
// event.
TEST(KeyDecoder, PartialInput) {
  for (const auto& test : kPartialInput) {
    EXPECT_EQ(DecodeKeys(test.bytes, false, true).consumed, test.consumedWhileWaiting) << test.name;
    DecodedKeys final = DecodeKeys(test.bytes, true, true);
    EXPECT_EQ(Describe(final.events), Describe(test.eventsWhenFinal)) << test.name;
    EXPECT_EQ(final.consumed, test.bytes.size()) << test.name;
  }
}

// The expected A4h comes from the input's F1h, an n with tilde, which code page 437 has at A4h.
// The input's own A4h is the Latin-1 currency sign, which that page lacks, so it is dropped.
TEST(KeyDecoder, HighBytesAreLatin1OutsideUtf8) {
  DecodedKeys decoded = DecodeKeys("\xe9\xa4\xf1", false, false);
  EXPECT_EQ(Describe(decoded.events), Describe({Key{0x82, 0}, Key{0xA4, 0}}));
}

}  // namespace
}  // namespace host::terminal
