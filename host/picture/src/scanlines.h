#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

namespace host::picture {

// How a picture's pixels are laid out in PNG's rows: the fewest bits a pixel that hold the
// colours it uses (1, 2 or 4 bits for up to 2, 4 or 16 of them, else 8) and the palette in
// that order. A picture of more than 4 of its 16 colours keeps its palette and its indices.
struct PixelLayout {
  int depth = 4;
  std::vector<host::text::Rgb> palette;
  // Whether the indices change, and each picture index's index in `palette` if they do.
  bool remapped = false;
  std::array<uint8_t, 256> indexOf{};
};

// The layout for the picture, whose palette (VGA's when empty) holds `colours` colours.
PixelLayout LayoutOf(const Picture& picture, size_t colours);

// A row's bytes in PNG: the filter byte and the packed pixels.
size_t RowBytes(size_t width, int depth);

// Each row as PNG's scanline: filter byte 0 (none), then the pixels packed first pixel
// highest, into `lines` of RowBytes times the height.
void PutScanlines(const Picture& picture, const PixelLayout& layout, uint8_t* lines);

}  // namespace host::picture
