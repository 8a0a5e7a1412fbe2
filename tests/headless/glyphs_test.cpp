/*
 * Pins the mapping between code page 437 bytes and Unicode, in both directions and as UTF-8, and
 * the split of a text attribute byte into colours and blink. Landmark values are written out by
 * hand, while two tests loop over the code range to hold a rule for whole ranges of bytes. The
 * tests share no state, so their order does not matter.
 */
#include "host/text/glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using host::text::CodePage437FromUnicode;
using host::text::CodePage437Glyph;

TEST(BiosGlyphs, ControlRangePicturesAndLandmarks) {
  // The index in this string is the code: 00h is a space, 01h ☺, and so on to ▼ at 1Fh. UTF-32
  // keeps one element per character, which a plain string would not.
  const std::u32string controls = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  for (size_t code = 0; code < controls.size(); ++code) {
    EXPECT_EQ(CodePage437Glyph(static_cast<uint8_t>(code)), controls[code]) << code;
  }
  EXPECT_EQ(CodePage437Glyph('A'), U'A');
  EXPECT_EQ(CodePage437Glyph(0x7F), U'⌂');
  EXPECT_EQ(CodePage437Glyph(0xB0), U'░');
  EXPECT_EQ(CodePage437Glyph(0xDB), U'█');
  EXPECT_EQ(CodePage437Glyph(0xE1), U'ß');
  EXPECT_EQ(CodePage437Glyph(0xFE), U'■');
  // FFh must stay a no-break space, as a plain one would read back as 20h.
  EXPECT_EQ(CodePage437Glyph(0xFF), U'\u00A0');
}

TEST(BiosGlyphs, Utf8AcrossTheCodePage) {
  struct Case {
    uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x07, "\u2022"}, {0x0A, "\u25D9"},
      {0x0D, "\u266A"}, {0x1A, "\u2192"}, {0x1B, "\u2190"}, {0x41, "A"},      {0x5C, "\\"},
      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xB2, "\u2593"},
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDB, "\u2588"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"},
      {0xEC, "\u221E"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::text::CodePage437Utf8(c.code), c.utf8) << int{c.code};
}

// Nothing drawn may be a control: no C0, DEL or C1 byte in any glyph.
TEST(BiosGlyphs, NoGlyphIsAControl) {
  for (int code = 0; code < 256; ++code) {
    auto glyph = host::text::CodePage437Utf8(static_cast<uint8_t>(code));
    ASSERT_FALSE(glyph.empty());
    for (char byte : glyph) {
      auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7F) << code;
    }
    // The byte loop above cannot see C1 controls, because UTF-8 spells U+0080 to U+009F as C2 80
    // to C2 9F. The glyph of FFh, C2 A0, lies just past that range.
    bool c1 = glyph.size() == 2 && static_cast<unsigned char>(glyph[0]) == 0xC2 &&
              static_cast<unsigned char>(glyph[1]) < 0xA0;
    EXPECT_FALSE(c1) << code;
  }
}

TEST(BiosGlyphs, EveryCodeButNulReadsBack) {
  std::set<char32_t> distinct;
  // The loop starts at 1 because 00h shares its blank glyph with 20h, and the space reads back as
  // 20h.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = CodePage437Glyph(static_cast<uint8_t>(code));
    distinct.insert(glyph);
    EXPECT_EQ(CodePage437FromUnicode(glyph), code) << code;
  }
  EXPECT_EQ(distinct.size(), 255u);
  EXPECT_EQ(CodePage437FromUnicode(U' '), 0x20);
  EXPECT_FALSE(CodePage437FromUnicode(U'€'));
}

TEST(BiosGlyphs, Utf8EncodesAndDecodes) {
  // These points take one, two, three and four bytes, so each UTF-8 length is covered.
  for (char32_t point : {U'A', U'é', U'░', U'\U0001F600'}) {
    const std::string bytes = host::text::Utf8(point);
    size_t position = 0;
    EXPECT_EQ(host::text::DecodeUtf8(bytes, position), point);
    EXPECT_EQ(position, bytes.size());
  }
  // In order: a lone continuation byte, a lead byte with nothing after it, an overlong NUL, a
  // surrogate, and a three-byte form cut short.
  for (std::string_view bad : {"\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xE2\x96"}) {
    size_t position = 0;
    EXPECT_FALSE(host::text::DecodeUtf8(bad, position)) << bad;
    // A failed decode still moves on by exactly one byte, so a loop over bad text makes progress
    // and can pick up at the next byte.
    EXPECT_EQ(position, 1u);
  }
}

TEST(BiosGlyphs, VgaPalette) {
  const auto& palette = host::text::VgaPalette();
  EXPECT_EQ(palette[0], (host::text::Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(palette[1], (host::text::Rgb{0x00, 0x00, 0xAA}));
  // Colour 6 is brown: its green is 55h, not the AAh that the pattern of the other dark colours
  // would give.
  EXPECT_EQ(palette[6], (host::text::Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(palette[7], (host::text::Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(palette[8], (host::text::Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(palette[14], (host::text::Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(palette[15], (host::text::Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(BiosGlyphs, BlinkBitBlinksOrBrightensTheBackground) {
  struct Case {
    uint8_t attribute;
    bool brightBackgrounds;
    host::text::AttributeLook look;
  };
  // 9Eh is 1001 1110 in binary: foreground 14, then background 1 with blink. With bright
  // backgrounds bit 7 joins the background instead, giving 9 and no blink.
  const Case cases[] = {
      {0x07, false, {7, 0, false}}, {0x1E, false, {14, 1, false}}, {0x9E, false, {14, 1, true}},
      {0x9E, true, {14, 9, false}}, {0xCF, false, {15, 4, true}},  {0xCF, true, {15, 12, false}},
      {0x87, true, {7, 8, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::text::LookOf(c.attribute, c.brightBackgrounds), c.look)
        << int{c.attribute} << " " << c.brightBackgrounds;
  }
}

}  // namespace
