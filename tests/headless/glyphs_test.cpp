#include "pc/bios/glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using pc::bios::CodePage437FromUnicode;
using pc::bios::CodePage437Glyph;

TEST(BiosGlyphs, ControlRangePicturesAndLandmarks) {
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
  EXPECT_EQ(CodePage437Glyph(0xFF), U'\u00A0');
  EXPECT_EQ(pc::bios::CodePage437Utf8(0xC9), "╔");
}

TEST(BiosGlyphs, EveryCodeButNulReadsBack) {
  std::set<char32_t> distinct;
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
  for (char32_t point : {U'A', U'é', U'░', U'\U0001F600'}) {
    const std::string bytes = pc::bios::Utf8(point);
    size_t position = 0;
    EXPECT_EQ(pc::bios::DecodeUtf8(bytes, position), point);
    EXPECT_EQ(position, bytes.size());
  }
  for (std::string_view bad : {"\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xE2\x96"}) {
    size_t position = 0;
    EXPECT_FALSE(pc::bios::DecodeUtf8(bad, position)) << bad;
    EXPECT_EQ(position, 1u);
  }
}

TEST(BiosGlyphs, VgaPaletteAndLooks) {
  const auto& palette = pc::bios::VgaPalette();
  EXPECT_EQ(palette[0], (pc::bios::Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(palette[1], (pc::bios::Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(palette[6], (pc::bios::Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(palette[7], (pc::bios::Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(palette[8], (pc::bios::Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(palette[14], (pc::bios::Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(palette[15], (pc::bios::Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(pc::bios::LookOf(0x9E, false), (pc::bios::AttributeLook{14, 1, true}));
  EXPECT_EQ(pc::bios::LookOf(0x9E, true), (pc::bios::AttributeLook{14, 9, false}));
}

}  // namespace
