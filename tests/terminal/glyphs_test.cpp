#include "host/terminal/glyphs.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(Glyphs, AsciiStandInsAcrossTheCodePage) {
  struct Case {
    uint8_t code;
    char ascii;
  };
  const Case cases[] = {
      {0x00, ' '}, {0x01, 'o'}, {0x03, '*'}, {0x07, '.'},  {0x0A, '#'}, {0x0D, 'd'},
      {0x1A, '>'}, {0x1B, '<'}, {0x41, 'A'}, {0x5C, '\\'}, {0x7F, '^'}, {0x80, 'C'},
      {0x9E, 'P'}, {0xB0, '.'}, {0xB2, '#'}, {0xC9, '+'},  {0xCD, '='}, {0xDB, '#'},
      {0xDF, '"'}, {0xE1, 'B'}, {0xEC, '8'}, {0xFE, '#'},  {0xFF, ' '},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphAscii(c.code), c.ascii) << int{c.code};
}

// A control byte or DEL would not fill a cell, so both are excluded. The counter is an int because
// a uint8_t would wrap at 255 and never end the loop.
TEST(Glyphs, EveryAsciiStandInIsPrintable) {
  for (int code = 0; code < 256; ++code) {
    char ascii = GlyphAscii(static_cast<uint8_t>(code));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << code;
  }
}

// Both spellings of the codeset count, and a modifier after it, such as @euro, does not hide it.
TEST(Glyphs, Utf8Locales) {
  EXPECT_TRUE(IsUtf8Locale("C.UTF-8"));
  EXPECT_TRUE(IsUtf8Locale("en_US.utf8"));
  EXPECT_TRUE(IsUtf8Locale("de_DE.UTF-8@euro"));
  EXPECT_FALSE(IsUtf8Locale("C"));
  EXPECT_FALSE(IsUtf8Locale("POSIX"));
  EXPECT_FALSE(IsUtf8Locale("en_US.ISO-8859-1"));
  EXPECT_FALSE(IsUtf8Locale(""));
}

}  // namespace
}  // namespace host::terminal
