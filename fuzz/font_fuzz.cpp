// The input is a console font file or a BIOS image: it either loads as a font of 256 glyphs
// of 1 to 32 rows, which then draws a small screen, or is refused with a FontError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/picture/font.h"
#include "host/picture/picture.h"

namespace {

void Draw(const host::picture::Font& font) {
  if (font.height < 1 || font.height > host::picture::kMaxGlyphHeight ||
      font.rows.size() != 256u * static_cast<size_t>(font.height)) {
    std::abort();
  }
  std::vector<pc::bios::Cell> cells;
  cells.reserve(256);
  for (int code = 0; code < 256; ++code) {
    cells.push_back({static_cast<uint8_t>(code), static_cast<uint8_t>(code)});
  }
  const auto picture = host::picture::DrawCells(cells, 16, 16, font, {true, 9});
  if (picture.pixels.size() != size_t{16} * 9 * 16 * static_cast<size_t>(font.height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    Draw(host::picture::ParsePsf(bytes));
  } catch (const host::picture::FontError&) {
  }
  for (int height : {8, 14, 16}) {
    if (auto font = host::picture::FindRomFont(bytes, height)) Draw(*font);
  }
  return 0;
}
