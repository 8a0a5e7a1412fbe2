
/*
 * Draws text screens into indexed pictures, encodes them as PNG and compares what libpng reads
 * back with the pixels expected. Most drawing tests place a few cells on a screen, render it and
 * work out each colour from the font row and the attribute byte. The encoding tests skip the
 * drawing and use generated stripes, so that row widths, palettes and compressor settings can be
 * varied on their own. Pictures without a palette are read through the VGA palette.
 */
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

// The cells are stored row by row and sized for 80 by 25. A test that changes columns or rows must
// also resize cells, since At and Render rely on the three agreeing.
struct Screen {
  int columns = 80;
  int rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(size_t{80} * 25);

  // Takes the row first, whereas At of the decoded picture takes x first.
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
      // The leftmost pixel is the highest bit, 80h, and the eighth is bit 0.
      const bool lit = (glyph[static_cast<size_t>(y)] & (0x80 >> x)) != 0;
      // A mismatch leaves this helper at its first wrong pixel, but the calling test goes on.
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
    // The low four bits are the foreground and the high four the background: 1Eh is colour 14 on
    // colour 1. The attributes placed here all have bit 7 clear, so blinking does not come into
    // it.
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
  bool doubleWidth = false;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class PictureSizes : public testing::TestWithParam<SizeCase> {};

// The width is columns times cell width, doubled for doubleWidth: 40 columns of 9 pixels give 360,
// or 720 when twice as wide. The height is rows times the font height and is not doubled.
TEST_P(PictureSizes, OnePixelPerFontPixel) {
  const auto& c = GetParam();
  const std::vector<Cell> cells(static_cast<size_t>(c.columns * c.rows));
  PictureStyle style;
  style.cellWidth = c.cellWidth;
  style.doubleWidth = c.doubleWidth;
  const vuepage::testing::DecodedPng picture = vuepage::testing::DecodePngBytes(EncodePng(
      DrawCells(cells, c.columns, c.rows, vuepage::testing::NumberedFont(c.fontHeight), style)));
  EXPECT_EQ(picture.width, c.width);
  EXPECT_EQ(picture.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSizes,
    testing::Values(SizeCase{"Vga", 80, 25, 16, 8, 640, 400},
                    SizeCase{"NinePixelCells", 80, 25, 16, 9, 720, 400},
                    SizeCase{"FortyColumnsOf8x8", 40, 25, 8, 8, 320, 200},
                    SizeCase{"FiftyRowsOf8x14", 80, 50, 14, 9, 720, 700},
                    SizeCase{"FortyColumnsTwiceAsWide", 40, 25, 16, 8, 640, 400, true},
                    SizeCase{"FortyColumnsOfNinePixelsTwiceAsWide", 40, 25, 16, 9, 720, 400, true}),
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
  // The style is given in order as brightBackgrounds and cellWidth, so this is nine-pixel cells
  // with the blink bit left as blinking.
  const vuepage::testing::DecodedPng picture = Render(screen, full, PictureStyle{false, 9});
  ASSERT_EQ(picture.width, 720);
  for (int y = 0; y < 16; ++y) {
    // The ninth column of the cell at row 2, column 5 is x = 53, and its rows start at y = 32.
    // Colour 14 there means that the glyph continued, and colour 1 that the column was left as
    // background.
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
    // Bit 0 is the eighth pixel, the one that the ninth column repeats for C4h.
    const bool lineLit = (line[static_cast<size_t>(y)] & 1) != 0;
    EXPECT_EQ(picture.At(8, y), lineLit ? Colour(7) : Colour(0)) << y;
    // x = 17 is the ninth column of the second cell. It holds a letter, so this column is
    // background in every row.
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
  // C1h is foreground 1 with a high half of 12. As a blink bit, bit 7 is left out of the colour
  // and the background is 4; with bright backgrounds all four bits count and it is 12.
  screen.At(10, 10) = Cell{'A', 0xC1};
  const vuepage::testing::DecodedPng picture =
      Render(screen, vga, PictureStyle{GetParam().brightBackgrounds, 8});
  ExpectCell(picture, 10, 10, 8, vga.Glyph('A'), Colour(1), Colour(GetParam().background));
}

INSTANTIATE_TEST_SUITE_P(Cases, Blink,
                         testing::Values(BlinkCase{"VisiblePhase", false, 4},
                                         BlinkCase{"BrightBackground", true, 12}),
                         [](const auto& test) { return test.param.name; });

// Whether the font pixel at (x, y) of the cell is lit, as VGA text mode shows it: the ninth
// column continues the eighth for C0h-DFh only.
bool LitInCell(const Font& font, uint8_t character, int x, int y) {
  const uint8_t bits = font.Glyph(character)[static_cast<size_t>(y)];
  if (x < 8) return (bits & (0x80 >> x)) != 0;
  return character >= 0xC0 && character <= 0xDF && (bits & 1) != 0;
}

class FortyColumns : public testing::TestWithParam<int> {};

// Every pixel of a 40-column screen, each font pixel shown twice across.
TEST_P(FortyColumns, EveryCellIsTwiceAsWidePixelForPixel) {
  const int cellWidth = GetParam();
  const Font vga = LoadFont(std::nullopt);
  Screen screen;
  screen.columns = 40;
  // The default cells are for 80 columns, so they are replaced by the 1000 that 40 columns need.
  screen.cells.assign(size_t{40} * 25, Cell{});
  screen.At(0, 0) = Cell{'A', 0x1E};
  screen.At(0, 1) = Cell{0xC4, 0x2A};
  screen.At(12, 20) = Cell{0xDB, 0x4C};
  screen.At(24, 39) = Cell{0xB3, 0x70};
  PictureStyle style;
  style.cellWidth = cellWidth;
  style.doubleWidth = true;
  const vuepage::testing::DecodedPng picture = Render(screen, vga, style);
  ASSERT_EQ(picture.width, 80 * cellWidth);
  ASSERT_EQ(picture.height, 400);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Two picture pixels stand for one font pixel, so a nine-pixel cell is 18 wide. For x = 35
      // the column is 1 and the font pixel is 17 % 9 = 8, the ninth, which must continue the line
      // of the C4h placed there in row 0.
      const int column = x / (2 * cellWidth);
      const Cell cell = screen.At(y / 16, column);
      const bool lit = LitInCell(vga, cell.character, x / 2 % cellWidth, y % 16);
      ASSERT_EQ(picture.At(x, y), Colour(lit ? cell.attribute & 0x0F : cell.attribute >> 4))
          << "pixel " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FortyColumns, testing::Values(8, 9), [](const auto& test) {
  return test.param == 8 ? "EightPixels" : "NinePixels";
});

// Each row is the one above shifted by three colours, so pixels put in the wrong row or column
// show up. The palette stays empty, and a test that uses more than the 16 VGA colours has to fill
// it.
Picture Stripes(int width, int height, int colours) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.pixels.push_back(static_cast<uint8_t>((x + y * 3) % colours));
  }
  return picture;
}

// The colour of each pixel as a reader that expands the palette sees it.
std::vector<uint8_t> ExpandedPixels(const Picture& picture) {
  std::vector<uint8_t> rgb;
  for (uint8_t index : picture.pixels) {
    const Rgb colour = picture.palette.empty() ? Colour(index) : picture.palette[index];
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }
  return rgb;
}

uint8_t BitDepth(const std::string& png) {
  // The bit depth follows the 8-byte signature, the length and type of the first chunk, and the
  // width and height, four bytes each: 8 + 4 + 4 + 4 + 4 = 24.
  return static_cast<uint8_t>(png.at(24));
}

struct EncodingCase {
  std::string name;
  PngSettings settings;
};

class Encodings : public testing::TestWithParam<EncodingCase> {};

// Whatever the settings, a reader gets the pixels back; an odd width fills half a byte.
TEST_P(Encodings, ReadBackAsThePixels) {
  // At 4 bits a pixel, widths 1 and 7 end in the middle of a byte, and 640 fills its 320 bytes
  // exactly.
  for (const int width : {1, 7, 640}) {
    const Picture picture = Stripes(width, 33, 16);
    const std::string png = EncodePng(picture, GetParam().settings);
    EXPECT_EQ(BitDepth(png), 4);
    const auto decoded = vuepage::testing::DecodePngBytes(png);
    ASSERT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.rgb, ExpandedPixels(picture)) << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    testing::Values(EncodingCase{"CellMatches", PngSettings{}},
                    EncodingCase{"ZlibFastest", PngSettings{PngCompressor::Zlib, 1}},
                    EncodingCase{"ZlibBest", PngSettings{PngCompressor::Zlib, 9}}),
    [](const auto& test) { return test.param.name; });

TEST(Png, MoreThanSixteenColoursTakeEightBits) {
  Picture picture = Stripes(50, 20, 40);
  // The 40 entries all differ, so a wrong index in the file reads back as a wrong colour.
  for (int i = 0; i < 40; ++i) {
    picture.palette.push_back(
        Rgb{static_cast<uint8_t>(i * 6), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)});
  }
  const std::string png = EncodePng(picture);
  EXPECT_EQ(BitDepth(png), 8);
  EXPECT_EQ(vuepage::testing::DecodePngBytes(png).rgb, ExpandedPixels(picture));
}

TEST(Png, APictureItCannotHoldIsRefused) {
  Picture truncated = Stripes(10, 10, 16);
  // Leaves 99 pixels for a picture declared as 10 by 10.
  truncated.pixels.pop_back();
  EXPECT_THROW(EncodePng(truncated), std::invalid_argument);
  EXPECT_THROW(EncodePng(Picture{}), std::invalid_argument);
  Picture many = Stripes(10, 10, 16);
  // A PNG palette holds at most 256 entries. The pixels here use only the first 16, so the size of
  // the palette alone must cause the refusal.
  many.palette.assign(257, Rgb{});
  EXPECT_THROW(EncodePng(many), std::invalid_argument);
}

}  // namespace
}  // namespace host::picture
