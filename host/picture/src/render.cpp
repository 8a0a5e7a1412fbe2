/*
 * Draws a grid of text cells into a picture of one byte per pixel, each byte a colour index.
 * DrawNarrow sizes the picture and hands DrawCell the top left pixel of each cell, and DrawCell
 * writes a glyph row eight pixels at a time through a table of masks. Doubling the width is a
 * separate last pass over the finished pixels, so the drawing itself deals only with cells 8 or 9
 * pixels wide.
 */
#include <array>
#include <cstring>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

namespace host::picture {
namespace {

using Masks = std::array<uint64_t, 256>;

// For each glyph row byte, 0xFF in the byte of each lit pixel, leftmost pixel first in memory.
Masks RowMasks() {
  Masks masks{};
  for (size_t bits = 0; bits < masks.size(); ++bits) {
    uint8_t lanes[8];
    // Bits 0x81 give FF, six times 00, then FF. Filling bytes and copying them keeps this order
    // whatever the machine's byte order.
    for (int x = 0; x < 8; ++x) lanes[x] = (bits & (0x80u >> x)) != 0 ? 0xFF : 0x00;
    std::memcpy(&masks[bits], lanes, sizeof lanes);
  }
  return masks;
}

// VGA text mode's line graphics: the ninth column continues the eighth for C0h-DFh only.
constexpr bool ExtendsIntoNinthColumn(uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

void DrawCell(pc::bios::Cell cell, const Font& font, const PictureStyle& style, uint8_t* origin,
              size_t stride) {
  static const Masks kMasks = RowMasks();
  const auto look = host::text::LookOf(cell.attribute, style.brightBackgrounds);
  // The multiplication repeats the index in all eight bytes: 0x07 becomes 0x0707070707070707.
  const uint64_t foreground = 0x0101010101010101ull * look.foreground;
  const uint64_t background = 0x0101010101010101ull * look.background;
  // Must agree with DrawNarrow's choice of cell width, or the ninth pixel would land in the next
  // cell.
  const bool ninth = style.cellWidth == 9;
  const bool extends = ExtendsIntoNinthColumn(cell.character);
  const auto glyph = font.Glyph(cell.character);
  for (size_t y = 0; y < glyph.size(); ++y) {
    const uint8_t bits = glyph[y];
    const uint64_t mask = kMasks[bits];
    // Row bits 0xF0 with foreground 7 and background 1 give 7 7 7 7 1 1 1 1.
    const uint64_t pixels = (foreground & mask) | (background & ~mask);
    uint8_t* row = origin + y * stride;
    // memcpy, because a row may start at any address when cells are 9 wide.
    std::memcpy(row, &pixels, sizeof pixels);
    if (ninth) row[8] = extends && (bits & 1) != 0 ? look.foreground : look.background;
  }
}

// Every pixel twice across.
void WidenTwice(Picture& picture) {
  const auto width = static_cast<size_t>(picture.width);
  std::vector<uint8_t> wide(picture.pixels.size() * 2);
  // Row ends need no care, as rows lie next to each other without padding.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    wide[2 * i] = picture.pixels[i];
    wide[2 * i + 1] = picture.pixels[i];
  }
  picture.pixels = std::move(wide);
  picture.width = static_cast<int>(width * 2);
  // Kept in step with the pixels, as the PNG encoder derives its repeat distances from it.
  picture.cellWidth *= 2;
}

Picture DrawNarrow(std::span<const pc::bios::Cell> cells, int columns, int rows, const Font& font,
                   const PictureStyle& style) {
  Picture picture;
  const int cellWidth = style.cellWidth == 9 ? 9 : 8;
  picture.width = columns * cellWidth;
  picture.height = rows * font.height;
  picture.cellWidth = cellWidth;
  picture.cellHeight = font.height;
  const size_t stride = static_cast<size_t>(picture.width);
  // Cells that are not supplied stay colour 0.
  picture.pixels.assign(stride * static_cast<size_t>(picture.height), 0);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t index =
          static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
      // Indexes only rise in this order, so the first missing cell means the rest are missing too.
      if (index >= cells.size()) return picture;
      // With 80 columns of 9 pixels and 16 rows a glyph, row 2, column 3 starts at 2 * 16 * 720 +
      // 3 * 9 = 23067.
      uint8_t* origin = picture.pixels.data() +
                        static_cast<size_t>(row) * static_cast<size_t>(font.height) * stride +
                        static_cast<size_t>(column) * static_cast<size_t>(cellWidth);
      DrawCell(cells[index], font, style, origin, stride);
    }
  }
  return picture;
}

}  // namespace

Picture DrawCells(std::span<const pc::bios::Cell> cells, int columns, int rows, const Font& font,
                  const PictureStyle& style) {
  Picture picture = DrawNarrow(cells, columns, rows, font, style);
  if (style.doubleWidth) WidenTwice(picture);
  return picture;
}

}  // namespace host::picture
