#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/picture/font.h"
#include "host/picture/picture.h"
#include "host/text/glyphs.h"
#include "picture/decoded_png.h"
#include "picture/font_fixture.h"

namespace host::picture {
namespace {

using host::text::Rgb;

// A picture of the given size whose pixel (x, y) is pixel(x, y), in the VGA colours or, past
// 16 colours, in a palette of its own.
Picture Made(int width, int height, int colours, const std::function<int(int, int)>& pixel) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<uint8_t>(pixel(x, y)));
  }
  for (int i = 0; colours > 16 && i < colours; ++i) {
    picture.palette.push_back(
        Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  return picture;
}

std::function<int(int, int)> Noise(int colours, uint32_t seed) {
  auto random = std::make_shared<std::mt19937>(seed);
  return [random, colours](int, int) { return static_cast<int>((*random)() % colours); };
}

// Cells of random glyphs and colours, in runs and repeats as art has them, drawn in a font.
Picture Cells(int columns, int rows, const PictureStyle& style) {
  std::mt19937 random(7);
  std::vector<pc::bios::Cell> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (size_t i = 0; i < cells.size(); ++i) {
    const bool repeat = i > 0 && random() % 3 != 0;
    cells[i] = repeat
                   ? cells[i - 1]
                   : pc::bios::Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  }
  return DrawCells(cells, columns, rows, LoadFont(std::nullopt), style);
}

// Symbol counts that grow as the Fibonacci numbers give a Huffman code deeper than deflate's
// 15 bits, which the encoder must flatten: colour i takes a share of fib(i) of the pixels.
Picture SkewedColours() {
  std::vector<int> bag;
  int a = 1;
  int b = 1;
  for (int colour = 0; colour < 24; ++colour) {
    bag.insert(bag.end(), static_cast<size_t>(a), colour);
    const int next = a + b;
    a = b;
    b = next;
  }
  std::shuffle(bag.begin(), bag.end(), std::mt19937(3));
  constexpr int kWidth = 1000;
  const int height = static_cast<int>(bag.size()) / kWidth;
  return Made(kWidth, height, 256,
              [&bag](int x, int y) { return bag[static_cast<size_t>(y) * kWidth + x]; });
}

std::vector<uint8_t> ExpandedPixels(const Picture& picture) {
  const auto& vga = host::text::VgaPalette();
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (uint8_t index : picture.pixels) {
    const Rgb colour = picture.palette.empty() ? vga[index] : picture.palette[index];
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }
  return rgb;
}

struct StressCase {
  std::string name;
  std::function<Picture()> make;
};

void PrintTo(const StressCase& c, std::ostream* out) {
  *out << c.name;
}

class PngEncoder : public testing::TestWithParam<StressCase> {};

// libpng, and zlib under it, read back every pixel, whatever the picture asks of the encoder.
TEST_P(PngEncoder, ReadsBackPixelForPixel) {
  const Picture picture = GetParam().make();
  const auto decoded = vuepage::testing::DecodePngBytes(EncodePng(picture));
  ASSERT_EQ(decoded.width, picture.width);
  ASSERT_EQ(decoded.height, picture.height);
  const std::vector<uint8_t> expected = ExpandedPixels(picture);
  ASSERT_EQ(decoded.rgb.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(decoded.rgb[i], expected[i])
        << "pixel " << i / 3 % picture.width << "," << i / 3 / picture.width;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngEncoder,
    testing::Values(
        StressCase{"AllOneColour", [] { return Made(640, 400, 16, [](int, int) { return 5; }); }},
        StressCase{"OnePixel", [] { return Made(1, 1, 16, [](int, int) { return 9; }); }},
        StressCase{"OnePixelWide", [] { return Made(1, 5000, 16, Noise(16, 1)); }},
        StressCase{"OnePixelHigh", [] { return Made(5000, 1, 16, Noise(3, 2)); }},
        StressCase{"OddWidths", [] { return Made(641, 37, 16, Noise(2, 3)); }},
        StressCase{"Noise", [] { return Made(700, 500, 16, Noise(16, 4)); }},
        StressCase{"EightBitNoise", [] { return Made(333, 333, 256, Noise(256, 5)); }},
        StressCase{
            "EightBitStripes",
            [] { return Made(641, 200, 40, [](int x, int y) { return (x / 3 + y) % 40; }); }},
        StressCase{"SkewedColours", SkewedColours},
        // Rows longer than the 32 KB window, and far more of them than it holds.
        StressCase{
            "WiderAndTallerThanTheWindow",
            [] { return Made(70001, 40, 16, [](int x, int y) { return (x / 9 + y) % 16; }); }},
        StressCase{"EightBitWiderThanTheWindow",
                   [] { return Made(33000, 3, 17, [](int x, int y) { return (x + y) % 17; }); }},
        // Runs that end one byte short of, at and past the longest match.
        StressCase{"LongestMatches",
                   [] {
                     return Made(1040, 30, 16,
                                 [](int x, int y) { return (x % (514 + y % 3) == 0) ? 3 : 12; });
                   }},
        StressCase{"EightPixelCells", [] { return Cells(80, 25, PictureStyle{}); }},
        StressCase{"NinePixelCells",
                   [] {
                     return Cells(80, 50, PictureStyle{false, 9});
                   }},
        StressCase{"DoubleWidthCells",
                   [] {
                     return Cells(40, 25, PictureStyle{false, 9, true});
                   }},
        StressCase{"CellsTallerThanTheWindow",
                   [] {
                     Picture picture = Made(640, 200, 16, Noise(4, 6));
                     picture.cellWidth = 1;
                     picture.cellHeight = 200;
                     return picture;
                   }}),
    [](const auto& test) { return test.param.name; });

struct DepthCase {
  std::string name;
  int colours;
  std::vector<int> used;
  int depth;
};

void PrintTo(const DepthCase& c, std::ostream* out) {
  *out << c.name;
}

class PngDepths : public testing::TestWithParam<DepthCase> {};

// A picture takes the fewest bits a pixel that hold the colours it uses, and reads back as its
// colours all the same.
TEST_P(PngDepths, AreTheFewestThatHoldTheColoursUsed) {
  const auto& c = GetParam();
  const Picture picture = Made(37, 23, c.colours, [&c](int x, int y) {
    return c.used[static_cast<size_t>(x * 7 + y) % c.used.size()];
  });
  const std::string png = EncodePng(picture);
  EXPECT_EQ(static_cast<uint8_t>(png.at(24)), c.depth);
  EXPECT_EQ(vuepage::testing::DecodePngBytes(png).rgb, ExpandedPixels(picture));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngDepths,
    testing::Values(DepthCase{"OneColour", 16, {12}, 1}, DepthCase{"TwoColours", 16, {0, 15}, 1},
                    DepthCase{"ThreeColours", 16, {1, 4, 9}, 2},
                    DepthCase{"FourColours", 16, {0, 7, 8, 15}, 2},
                    DepthCase{"FiveColours", 16, {0, 3, 7, 8, 15}, 4},
                    DepthCase{"TwoOfAPaletteOf200", 200, {5, 199}, 1},
                    DepthCase{"TenOfAPaletteOf200", 200, {0, 1, 2, 3, 4, 50, 60, 70, 80, 199}, 4},
                    DepthCase{"SeventeenOfAPaletteOf200",
                              200,
                              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                              8}),
    [](const auto& test) { return test.param.name; });

// Data that does not compress is stored, so it costs little more than its raw bytes.
TEST(PngEncoderSize, NoiseCostsLittleMoreThanItsBytes) {
  const Picture picture = Made(1000, 1000, 16, Noise(16, 8));
  const size_t raw = picture.pixels.size() / 2 + 1000;
  EXPECT_LT(EncodePng(picture).size(), raw + raw / 100 + 200);
}

// Each thread keeps the encoder's state for its next picture; pictures encoded at once from
// many threads come out as they do one at a time.
TEST(PngEncoderThreads, ManyThreadsAtOnceEncodeAsOne) {
  std::vector<Picture> pictures;
  pictures.reserve(8);
  for (int i = 0; i < 8; ++i) pictures.push_back(Cells(80, 25 + i, PictureStyle{false, 8 + i % 2}));
  std::vector<std::string> alone;
  alone.reserve(pictures.size());
  for (const auto& picture : pictures) alone.push_back(EncodePng(picture));
  std::vector<std::string> together(pictures.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < pictures.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) together[i] = EncodePng(pictures[(i + round) % 8]);
      together[i] = EncodePng(pictures[i]);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace host::picture
