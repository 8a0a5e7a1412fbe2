#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/font.h"
#include "pc/bios/video.h"

namespace host::picture {

struct PictureStyle {
  // The blink bit as a bright background; otherwise blinking text in its visible phase.
  bool brightBackgrounds = false;
  // 8, or 9: the ninth column repeats the eighth for C0h-DFh and is background elsewhere.
  int cellWidth = 8;
};

// One pixel per font pixel, each the index of a VGA palette colour, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Draws `rows` rows of `columns` cells.
Picture DrawCells(std::span<const pc::bios::Cell> cells, int columns, int rows, const Font& font,
                  const PictureStyle& style);

// The picture as PNG file bytes in the VGA palette; throws std::runtime_error when the encoder
// fails.
std::string EncodePng(const Picture& picture);

}  // namespace host::picture
