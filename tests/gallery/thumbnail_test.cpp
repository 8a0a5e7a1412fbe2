// The gallery's thumbnails, read back with libpng: each pixel is the rounded mean of the
// 4x4 pixels of the piece's own picture it stands for, down to the first 1,600 pixel rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless/command_run.h"
#include "pc/temp_folder.h"
#include "picture/decoded_png.h"
#include "sauce/sauce_fixture.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::DecodedPng;
using vuepage::testing::DecodePngFile;
using vuepage::testing::RunCommand;
using vuepage::testing::TempFolder;

constexpr int kScale = 4;
constexpr int kSourceRows = 1600;

// Every colour on every background in shades, blocks and letters, so that blocks mix many
// colours; `lines` lines of them.
std::string Colourful(int lines) {
  const std::string glyphs =
      "\xb0\xb1\xb2\xdb\xdc\xdf"
      "Ag";
  std::string art;
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < 79; ++column) {
      const int colour = (line * 7 + column) % 128;
      art += "\x1b[" + std::string(colour & 0x08 ? "1;" : "0;") +
             std::to_string(30 + (colour & 0x07)) + ";" + std::to_string(40 + colour / 16) + "m";
      art += glyphs[static_cast<size_t>(column + line) % glyphs.size()];
    }
    art += "\r\n";
  }
  return art;
}

// The rounded mean of one channel over the 4x4 block whose top left pixel is at x, y.
uint8_t BlockMean(const DecodedPng& picture, int x, int y, int channel) {
  int sum = 0;
  for (int dy = 0; dy < kScale; ++dy) {
    for (int dx = 0; dx < kScale; ++dx) {
      const size_t at = (static_cast<size_t>(y + dy) * static_cast<size_t>(picture.width) +
                         static_cast<size_t>(x + dx)) *
                        3;
      sum += picture.rgb[at + static_cast<size_t>(channel)];
    }
  }
  return static_cast<uint8_t>((sum + kScale * kScale / 2) / (kScale * kScale));
}

// The thumbnail the picture should have.
DecodedPng MeansOf(const DecodedPng& picture) {
  DecodedPng means;
  means.width = picture.width / kScale;
  means.height = std::min(picture.height, kSourceRows) / kScale;
  for (int y = 0; y < means.height; ++y) {
    for (int x = 0; x < means.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        means.rgb.push_back(BlockMean(picture, x * kScale, y * kScale, channel));
      }
    }
  }
  return means;
}

struct ThumbnailCase {
  std::string name;
  std::string bytes;
};

class Thumbnail : public testing::TestWithParam<ThumbnailCase> {};

TEST_P(Thumbnail, IsTheMeanOfEachBlockOfThePicture) {
  TempFolder folder;
  folder.Write("in/piece.ans", GetParam().bytes);
  const CommandRun run = RunCommand(folder, {"--gallery", "out", "--jobs", "1", "in"});
  ASSERT_EQ(run.status, 0) << run.err;
  const DecodedPng picture = DecodePngFile((folder.Path() / "out/in/piece.ans.png").string());
  const DecodedPng thumbnail =
      DecodePngFile((folder.Path() / "out/in/piece.ans.thumb.png").string());
  const DecodedPng expected = MeansOf(picture);
  ASSERT_EQ(thumbnail.width, expected.width);
  ASSERT_EQ(thumbnail.height, expected.height);
  EXPECT_TRUE(thumbnail.rgb == expected.rgb);
}

vuepage::testing::SauceFields WithWidth(uint16_t width, uint8_t flags) {
  vuepage::testing::SauceFields fields;
  fields.width = width;
  fields.flags = flags;
  return fields;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Thumbnail,
    testing::Values(
        ThumbnailCase{"ManyColours", Colourful(30)},
        // Taller than the rows a thumbnail shows: it ends at the piece's first 1,600 rows.
        ThumbnailCase{"TallerThanItShows", Colourful(120)},
        // Cells nine pixels wide, so that blocks straddle cells.
        ThumbnailCase{"NinePixelCells",
                      vuepage::testing::ArtWithSauce(Colourful(5), WithWidth(80, 0x04))},
        ThumbnailCase{"FortyColumns",
                      vuepage::testing::ArtWithSauce(Colourful(5), WithWidth(40, 0))},
        ThumbnailCase{"OneRow", "\x1b[1;33;44mone row"}),
    [](const auto& each) { return each.param.name; });

}  // namespace
