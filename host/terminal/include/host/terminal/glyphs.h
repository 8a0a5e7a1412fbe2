#pragma once

#include <cstdint>
#include <string_view>

namespace host::terminal {

// A one-byte ASCII look-alike of a code page 437 character, for locales without UTF-8.
char GlyphAscii(uint8_t character);

// 00h, blank and FFh all show as an empty cell, whose colour is the background only; they
// are all drawn as a plain space, which costs one byte where U+00A0 would cost two.
constexpr bool IsBlankGlyph(uint8_t character) {
  return character == 0x00 || character == 0x20 || character == 0xFF;
}

// Whether a locale name (LC_ALL, LC_CTYPE or LANG, the first that is set) uses UTF-8.
bool IsUtf8Locale(std::string_view locale);

}  // namespace host::terminal
