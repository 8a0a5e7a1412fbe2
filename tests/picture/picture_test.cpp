
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/picture/font.h"
#include "host/picture/picture.h"
#include "host/text/glyphs.h"
#include "picture/decoded_png.h"
#include "picture/font_fixture.h"

namespace host::picture {
namespace {

using host::text::Rgb;
using pc::bios::Cell;

struct Screen {
  int columns = 80;
  int rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(size_t{80} * 25);

  Cell& At(int row, int column) {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                 static_cast<size_t>(column)];
  }
};

vuepage::testing::DecodedPng Render(const Screen& screen, const Font& font,
                                    PictureStyle style = {}) {
  return vuepage::testing::DecodePngBytes(
      EncodePng(DrawCells(screen.cells, screen.columns, screen.rows, font, style)));
}

Rgb Colour(int index) {
  return host::text::VgaPalette()[static_cast<size_t>(index)];
}

// Every pixel of the cell's first eight columns: the glyph's bit in the foreground colour,
// background elsewhere.
void ExpectCell(const vuepage::testing::DecodedPng& picture, int row, int column, int cellWidth,
                std::span<const uint8_t> glyph, Rgb foreground, Rgb background) {
  const int height = static_cast<int>(glyph.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (glyph[static_cast<size_t>(y)] & (0x80 >> x)) != 0;
      ASSERT_EQ(picture.At(column * cellWidth + x, row * height + y), lit ? foreground : background)
          << "cell " << row << "," << column << " pixel " << x << "," << y;
    }
  }
}

TEST(Picture, GlyphsAreTheFontsRowsInTheirColours) {
  const Font vga = LoadFont(std::nullopt);
  Screen screen;
  struct Placed {
    int row, column;
    Cell cell;
  };
  const std::vector<Placed> placed{{0, 0, {'A', 0x1E}},    {0, 1, {'g', 0x4F}},
                                   {7, 40, {0xC4, 0x2A}},  {12, 3, {0x01, 0x70}},
                                   {24, 79, {0xDB, 0x0C}}, {24, 78, {'@', 0x65}}};
  for (const auto& p : placed) screen.At(p.row, p.column) = p.cell;
  const vuepage::testing::DecodedPng picture = Render(screen, vga);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  for (const auto& p : placed) {
    ExpectCell(picture, p.row, p.column, 8, vga.Glyph(p.cell.character),
               Colour(p.cell.attribute & 0x0F), Colour(p.cell.attribute >> 4));
  }
  // A blank in 07h is black, as is the rest of the screen.
  EXPECT_EQ(picture.At(320, 200), (Rgb{0, 0, 0}));
}

struct SizeCase {
  std::string name;
  int columns;
  int rows;
  int fontHeight;
  int cellWidth;
  int width;
  int height;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizes, OnePixelPerFontPixel) {
  const auto& c = GetParam();
  const std::vector<Cell> cells(static_cast<size_t>(c.columns * c.rows));
  PictureStyle style;
  style.cellWidth = c.cellWidth;
  const vuepage::testing::DecodedPng picture = vuepage::testing::DecodePngBytes(EncodePng(
      DrawCells(cells, c.columns, c.rows, vuepage::testing::NumberedFont(c.fontHeight), style)));
  EXPECT_EQ(picture.width, c.width);
  EXPECT_EQ(picture.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureSizes,
                         testing::Values(SizeCase{"Vga", 80, 25, 16, 8, 640, 400},
                                         SizeCase{"NinePixelCells", 80, 25, 16, 9, 720, 400},
                                         SizeCase{"FortyColumnsOf8x8", 40, 25, 8, 8, 320, 200},
                                         SizeCase{"FiftyRowsOf8x14", 80, 50, 14, 9, 720, 700}),
                         [](const auto& test) { return test.param.name; });

struct NinthCase {
  std::string name;
  uint8_t character;
  bool continues;
};

void PrintTo(const NinthCase& c, std::ostream* out) {
  *out << c.name;
}

class NinthColumn : public testing::TestWithParam<NinthCase> {};

// With every pixel of every glyph lit, the ninth column shows which glyphs continue.
TEST_P(NinthColumn, ContinuesOnlyTheLineDrawingCharacters) {
  Font full = vuepage::testing::NumberedFont(16);
  std::fill(full.rows.begin(), full.rows.end(), 0xFF);
  Screen screen;
  screen.At(2, 5) = Cell{GetParam().character, 0x1E};
  const vuepage::testing::DecodedPng picture = Render(screen, full, PictureStyle{false, 9});
  ASSERT_EQ(picture.width, 720);
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(picture.At(5 * 9 + 8, 2 * 16 + y), GetParam().continues ? Colour(14) : Colour(1))
        << "row " << y;
  }
  ExpectCell(picture, 2, 5, 9, full.Glyph(GetParam().character), Colour(14), Colour(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NinthColumn,
    testing::Values(NinthCase{"HorizontalLineC4", 0xC4, true}, NinthCase{"LetterA", 'A', false},
                    NinthCase{"FirstC0", 0xC0, true}, NinthCase{"LastDF", 0xDF, true},
                    NinthCase{"BeforeBF", 0xBF, false}, NinthCase{"AfterE0", 0xE0, false}),
    [](const auto& test) { return test.param.name; });

// In the VGA font the line of C4h is lit in the eighth column, so it joins its neighbour.
TEST(Picture, TheVgaHorizontalLineJoinsAcrossNinePixelCells) {
  const Font vga = LoadFont(std::nullopt);
  Screen screen;
  screen.At(0, 0) = Cell{0xC4, 0x07};
  screen.At(0, 1) = Cell{'A', 0x07};
  const vuepage::testing::DecodedPng picture = Render(screen, vga, PictureStyle{false, 9});
  const auto line = vga.Glyph(0xC4);
  for (int y = 0; y < 16; ++y) {
    const bool lineLit = (line[static_cast<size_t>(y)] & 1) != 0;
    EXPECT_EQ(picture.At(8, y), lineLit ? Colour(7) : Colour(0)) << y;
    EXPECT_EQ(picture.At(17, y), Colour(0)) << y;
  }
}

struct BlinkCase {
  std::string name;
  bool brightBackgrounds;
  int background;
};

void PrintTo(const BlinkCase& c, std::ostream* out) {
  *out << c.name;
}

class Blink : public testing::TestWithParam<BlinkCase> {};

// Blinking text shows in its visible phase over the dark background; with bright backgrounds
// the bit brightens the background instead.
TEST_P(Blink, TheBitIsVisibleTextOrABrightBackground) {
  const Font vga = LoadFont(std::nullopt);
  Screen screen;
  screen.At(10, 10) = Cell{'A', 0xC1};
  const vuepage::testing::DecodedPng picture =
      Render(screen, vga, PictureStyle{GetParam().brightBackgrounds, 8});
  ExpectCell(picture, 10, 10, 8, vga.Glyph('A'), Colour(1), Colour(GetParam().background));
}

INSTANTIATE_TEST_SUITE_P(Cases, Blink,
                         testing::Values(BlinkCase{"VisiblePhase", false, 4},
                                         BlinkCase{"BrightBackground", true, 12}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace host::picture
