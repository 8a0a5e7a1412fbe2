#include <algorithm>

#include "host/picture/font.h"

namespace host::picture {
namespace {

bool AllRows(std::span<const uint8_t> glyph, uint8_t value) {
  return std::all_of(glyph.begin(), glyph.end(), [value](uint8_t row) { return row == value; });
}

// The lower half block: blank rows, then full rows, with at least one of each.
bool IsLowerHalf(std::span<const uint8_t> glyph) {
  const auto firstFull = std::find(glyph.begin(), glyph.end(), 0xFF);
  if (firstFull == glyph.begin() || firstFull == glyph.end()) return false;
  return std::all_of(glyph.begin(), firstFull, [](uint8_t row) { return row == 0; }) &&
         std::all_of(firstFull, glyph.end(), [](uint8_t row) { return row == 0xFF; });
}

bool IsUpperHalfOf(std::span<const uint8_t> upper, std::span<const uint8_t> lower) {
  return std::equal(upper.begin(), upper.end(), lower.begin(),
                    [](uint8_t u, uint8_t l) { return u == static_cast<uint8_t>(~l); });
}

// Shapes that every code page 437 font table has, whatever its designer's hand: these pin
// a table's start without relying on any letter's look.
bool LooksLikeFontTable(std::span<const uint8_t> table, size_t height) {
  auto glyph = [&](size_t code) { return table.subspan(code * height, height); };
  return AllRows(glyph(0x00), 0x00) && AllRows(glyph(0x20), 0x00) && AllRows(glyph(0xDB), 0xFF) &&
         AllRows(glyph(0xDD), 0xF0) && AllRows(glyph(0xDE), 0x0F) && IsLowerHalf(glyph(0xDC)) &&
         IsUpperHalfOf(glyph(0xDF), glyph(0xDC)) && !AllRows(glyph(0x41), 0x00);
}

}  // namespace

std::optional<Font> FindRomFont(std::span<const uint8_t> image, int height) {
  if (height < 1 || height > kMaxGlyphHeight) return std::nullopt;
  const size_t tableBytes = static_cast<size_t>(kGlyphCount) * static_cast<size_t>(height);
  for (size_t at = 0; at + tableBytes <= image.size(); ++at) {
    const auto table = image.subspan(at, tableBytes);
    if (LooksLikeFontTable(table, static_cast<size_t>(height))) {
      return Font{height, std::vector<uint8_t>(table.begin(), table.end())};
    }
  }
  return std::nullopt;
}

}  // namespace host::picture
