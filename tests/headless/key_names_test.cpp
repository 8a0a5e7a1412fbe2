/*
 * Checks how key names in a script become pairs of BIOS character and scan code, or a break that
 * is no key press. Single names go through ParseKeyName and comma-separated lists through
 * ParseKeyList; both return either a value or an error text.
 */
#include "host/script/key_names.h"

#include <gtest/gtest.h>

namespace {

using host::script::ParseKeyList;
using host::script::ParseKeyName;

struct NameCase {
  const char* name;
  uint8_t character;
  uint8_t scan;
  bool isBreak = false;
};

TEST(KeyNames, Table) {
  // Names ignore case, but single characters do not: "a" is 61h and "A" is 41h. One digit is the
  // key itself, so "5" is 35h, while "27" is a decimal character code. Control letters keep their
  // letter's scan code, so "^M" and "ENTER" share 0Dh but differ in scan. Characters outside ASCII
  // take their code page 437 byte and scan 0.
  const NameCase cases[] = {
      {"SPACE", 0x20, 0x39},     {"space", 0x20, 0x39},  {"ESC", 0x1B, 0x01},
      {"Escape", 0x1B, 0x01},    {"ENTER", 0x0D, 0x1C},  {"TAB", 0x09, 0x0F},
      {"BACKSPACE", 0x08, 0x0E}, {"F1", 0x00, 0x3B},     {"F10", 0x00, 0x44},
      {"F11", 0x00, 0x85},       {"F12", 0x00, 0x86},    {"UP", 0x00, 0x48},
      {"DOWN", 0x00, 0x50},      {"LEFT", 0x00, 0x4B},   {"RIGHT", 0x00, 0x4D},
      {"HOME", 0x00, 0x47},      {"END", 0x00, 0x4F},    {"PGUP", 0x00, 0x49},
      {"PGDN", 0x00, 0x51},      {"INS", 0x00, 0x52},    {"DEL", 0x00, 0x53},
      {"CTRL-C", 0x03, 0x2E},    {"ctrl-a", 0x01, 0x1E}, {"CTRL+Z", 0x1A, 0x2C},
      {"^M", 0x0D, 0x32},        {"CTRL-[", 0x1B, 0x1A}, {"ALT-X", 0x00, 0x2D},
      {"ALT-1", 0x00, 0x78},     {"ALT-0", 0x00, 0x81},  {"SHIFT-TAB", 0x00, 0x0F},
      {"COMMA", 0x2C, 0x33},     {"a", 0x61, 0x1E},      {"A", 0x41, 0x1E},
      {"5", 0x35, 0x06},         {"?", 0x3F, 0x35},      {"~", 0x7E, 0x29},
      {"░", 0xB0, 0x00},         {"é", 0x82, 0x00},      {"0x1B", 0x1B, 0x01},
      {"27", 0x1B, 0x01},        {"13", 0x0D, 0x1C},     {"0x00", 0x00, 0x00},
      {"255", 0xFF, 0x00},       {"0:3B", 0x00, 0x3B},   {"E0:48", 0xE0, 0x48},
      {"0x1b:0x01", 0x1B, 0x01}, {"BREAK", 0, 0, true},  {"ctrl-break", 0, 0, true},
  };
  for (const auto& c : cases) {
    auto parsed = ParseKeyName(c.name);
    ASSERT_TRUE(parsed) << c.name << ": " << parsed.error;
    EXPECT_EQ(parsed.value->isBreak, c.isBreak) << c.name;
    // A break's key is left unchecked, as the zeros in its table rows are only fillers.
    if (!c.isBreak) {
      EXPECT_EQ(parsed.value->key, (pc::bios::Key{c.character, c.scan})) << c.name;
    }
  }
}

TEST(KeyNames, UnknownNamesAreErrors) {
  // Among these, "0x100" and "256" overflow a byte, "0:" and ":3B" lack half of the pair, "\x80"
  // is not valid UTF-8, and "€" has no code page 437 byte.
  for (const char* name : {"", "FOO", "F13", "CTRL-1", "CTRL-", "ALT-!", "0x100", "256", "1x",
                           "0:", ":3B", "123:1", "\x80", "€", "\x01"}) {
    auto parsed = ParseKeyName(name);
    EXPECT_FALSE(parsed) << name;
    EXPECT_FALSE(parsed.error.empty()) << name;
  }
}

TEST(KeyNames, Lists) {
  auto keys = ParseKeyList("SPACE,F1,BREAK,x");
  ASSERT_TRUE(keys) << keys.error;
  ASSERT_EQ(keys.value->size(), 4u);
  EXPECT_EQ((*keys.value)[1].key, (pc::bios::Key{0x00, 0x3B}));
  EXPECT_TRUE((*keys.value)[2].isBreak);
  // An empty list is valid and holds no keys, but an empty entry between commas or after the last
  // one is an error.
  auto empty = ParseKeyList("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value->empty());
  EXPECT_FALSE(ParseKeyList("SPACE,,ESC"));
  EXPECT_FALSE(ParseKeyList("SPACE,"));
  auto bad = ParseKeyList("SPACE,NOPE");
  EXPECT_FALSE(bad);
  // The message must quote the entry that failed, so that it can be found in a long list.
  EXPECT_NE(bad.error.find("NOPE"), std::string::npos);
}

}  // namespace
