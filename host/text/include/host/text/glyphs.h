#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::text {

// The PC's character generator and text palette, for every front end that shows cells.

// The Unicode character that code page 437 character `code` looks like, all 256 included:
// the control-range pictures (01h smiley to 1Fh down triangle), 7Fh the house. 00h shows
// as U+0020 and FFh as U+00A0, both blank cells as on the PC.
char32_t CodePage437Glyph(uint8_t code);

// The UTF-8 bytes of CodePage437Glyph(code), from a table built once.
std::string_view CodePage437Utf8(uint8_t code);

// The code page 437 character whose glyph is `codePoint`, if one is: the exact inverse of
// CodePage437Glyph except that U+0020 gives the blank 20h, never 00h.
std::optional<uint8_t> CodePage437FromUnicode(char32_t codePoint);

// Appends the UTF-8 encoding of `codePoint` (surrogates and values above U+10FFFF become
// U+FFFD).
void AppendUtf8(char32_t codePoint, std::string& out);
std::string Utf8(char32_t codePoint);

// Decodes one UTF-8 character of `bytes` at `position` and moves `position` past it; an
// empty result (with `position` moved one byte) for a malformed or truncated sequence.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, size_t& position);

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The sixteen colours of a VGA in text mode, in attribute order: 0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown (AA5500), 7 light grey, 8-15 their bright forms.
const std::array<Rgb, 16>& VgaPalette();

// How an attribute byte looks on a VGA: the foreground is the low nibble; bit 7 blinks, or,
// with the VGA set to bright backgrounds, selects the bright half of the background colours.
struct AttributeLook {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const AttributeLook&, const AttributeLook&) = default;
};

constexpr AttributeLook LookOf(uint8_t attribute, bool brightBackgrounds) {
  AttributeLook look;
  look.foreground = static_cast<uint8_t>(attribute & 0x0F);
  if (brightBackgrounds) {
    look.background = static_cast<uint8_t>(attribute >> 4);
  } else {
    look.background = static_cast<uint8_t>((attribute >> 4) & 0x07);
    look.blink = (attribute & 0x80) != 0;
  }
  return look;
}

}  // namespace host::text
