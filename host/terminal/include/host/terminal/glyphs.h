#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::terminal {

// The glyph a terminal shows for one code page 437 character: UTF-8 for all 256, the
// control-range pictures included, or a one-byte ASCII look-alike for other locales.
std::string_view GlyphUtf8(uint8_t character);
char GlyphAscii(uint8_t character);

// 00h, blank and FFh all show as an empty cell, whose colour is the background only.
constexpr bool IsBlankGlyph(uint8_t character) {
  return character == 0x00 || character == 0x20 || character == 0xFF;
}

// The code page 437 code that shows this Unicode character, where one does.
std::optional<uint8_t> Cp437FromUnicode(char32_t codePoint);

// Whether a locale name (LC_ALL, LC_CTYPE or LANG, the first that is set) uses UTF-8.
bool IsUtf8Locale(std::string_view locale);

}  // namespace host::terminal
