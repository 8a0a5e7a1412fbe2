#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/font.h"
#include "host/text/glyphs.h"
#include "pc/bios/video.h"

namespace host::picture {

struct PictureStyle {
  // The blink bit as a bright background; otherwise blinking text in its visible phase.
  bool brightBackgrounds = false;
  // 8, or 9: the ninth column repeats the eighth for C0h-DFh and is background elsewhere.
  int cellWidth = 8;
  // Each cell twice as wide, as VGA shows the 40-column modes 00h and 01h.
  bool doubleWidth = false;
};

// Pixels row by row, each the index of a colour of the palette.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  // Empty for the 16 VGA colours, which is what DrawCells draws in; a picture that needs
  // more colours lists up to 256.
  std::vector<host::text::Rgb> palette;
  // The pixels of the cells it was drawn in, across and down, which tell the encoder where
  // the picture repeats itself; any picture encodes whatever they say.
  int cellWidth = 8;
  int cellHeight = 16;
};

// Draws `rows` rows of `columns` cells.
Picture DrawCells(std::span<const pc::bios::Cell> cells, int columns, int rows, const Font& font,
                  const PictureStyle& style);

// How the encoder compresses a picture's rows, chosen from png-bench's figures
// (docs/benchmark.md): its own deflate encoder, which looks for matches where cell pictures
// repeat themselves, or zlib's, which png-bench compares it with.
enum class PngCompressor { CellMatches, Zlib };
struct PngSettings {
  PngCompressor compressor = PngCompressor::CellMatches;
  int zlibLevel = 6;  // for zlib's: 1 (fastest) to 9
};

// The picture as PNG file bytes: a paletted image, 4 bits a pixel for up to 16 colours, else
// 8. An index past the palette is left for the reader to refuse; throws std::runtime_error
// when the encoder fails and std::invalid_argument for a picture whose size or palette PNG
// cannot hold. Safe from several threads at once.
std::string EncodePng(const Picture& picture, const PngSettings& settings = {});

}  // namespace host::picture
