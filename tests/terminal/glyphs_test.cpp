#include "host/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace host::terminal {
namespace {

TEST(Glyphs, SpotChecksAcrossTheCodePage) {
  struct Case {
    uint8_t code;
    const char* utf8;
    char ascii;
  };
  const Case cases[] = {
      {0x00, " ", ' '},      {0x01, "\u263A", 'o'}, {0x03, "\u2665", '*'}, {0x07, "\u2022", '.'},
      {0x0A, "\u25D9", '#'}, {0x0D, "\u266A", 'd'}, {0x1A, "\u2192", '>'}, {0x1B, "\u2190", '<'},
      {0x41, "A", 'A'},      {0x5C, "\\", '\\'},    {0x7F, "\u2302", '^'}, {0x80, "\u00C7", 'C'},
      {0x9E, "\u20A7", 'P'}, {0xB0, "\u2591", '.'}, {0xB2, "\u2593", '#'}, {0xC9, "\u2554", '+'},
      {0xCD, "\u2550", '='}, {0xDB, "\u2588", '#'}, {0xDF, "\u2580", '"'}, {0xE1, "\u00DF", 'B'},
      {0xEC, "\u221E", '8'}, {0xFE, "\u25A0", '#'}, {0xFF, " ", ' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphUtf8(c.code), c.utf8) << int{c.code};
    EXPECT_EQ(GlyphAscii(c.code), c.ascii) << int{c.code};
  }
}

// Nothing drawn may be a control: no C0, DEL or C1 byte in any glyph, and every ASCII
// stand-in printable.
TEST(Glyphs, NoGlyphIsAControl) {
  for (int code = 0; code < 256; ++code) {
    auto glyph = GlyphUtf8(static_cast<uint8_t>(code));
    ASSERT_FALSE(glyph.empty());
    for (char byte : glyph) {
      auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7F) << code;
    }
    bool c1 = glyph.size() == 2 && static_cast<unsigned char>(glyph[0]) == 0xC2 &&
              static_cast<unsigned char>(glyph[1]) < 0xA0;
    EXPECT_FALSE(c1) << code;
    char ascii = GlyphAscii(static_cast<uint8_t>(code));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << code;
  }
}

TEST(Glyphs, EveryGlyphOutsideAsciiReadsBackAsItsCode) {
  std::set<std::string> seen;
  for (int code = 1; code < 255; ++code) {
    if (code >= 0x20 && code < 0x7F) continue;
    std::string glyph(GlyphUtf8(static_cast<uint8_t>(code)));
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " is not unique";
  }
  EXPECT_EQ(Cp437FromUnicode(0x2591), 0xB0);
  EXPECT_EQ(Cp437FromUnicode(0x263A), 0x01);
  EXPECT_EQ(Cp437FromUnicode(0x00A0), 0xFF);
  EXPECT_EQ(Cp437FromUnicode('x'), 'x');
  EXPECT_EQ(Cp437FromUnicode(0x20AC), std::nullopt);
}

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
