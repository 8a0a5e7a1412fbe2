// Whole pieces and PNG pictures of the real ANSI art in the shared corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host/headless/screen_image.h"
#include "host/headless/snapshot.h"
#include "host/headless/whole_piece.h"
#include "host/picture/font.h"
#include "host/picture/picture.h"
#include "picture/decoded_png.h"
#include "typer/type_file.h"
#include "viewer/vuepage_main.h"

namespace {

namespace fs = std::filesystem;
using host::headless::ScreenImage;
using pc::bios::Cell;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(VUEPAGE_CORPUS_DIR)) {
    if (entry.is_regular_file() && entry.path().filename() != "MANIFEST.tsv") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Counts the scrolls of the screen it watches.
class ScrollCount : public pc::bios::VideoWatcher {
 public:
  void BeforeScroll(const pc::bios::Video&) override { ++scrolls; }
  void BeforeClear(const pc::bios::Video&) override {}
  void RowCleared(int) override {}
  int scrolls = 0;
};

// The pager's screens, each pause answered with Space, and how many scrolls came before each.
class PageKeeper : public pc::machine::Host {
 public:
  void AtKeyWait(pc::machine::Machine& machine) override {
    screens.push_back(host::headless::ImageOf(machine.Video(), machine.TextAttribute()));
    scrollsBefore.push_back(watch.scrolls);
    machine.Keyboard().Push({' ', 0x39});
  }
  std::vector<ScreenImage> screens;
  std::vector<int> scrollsBefore;
  ScrollCount watch;
};

PageKeeper PagesOf(const fs::path& file) {
  pc::machine::MachineConfig config;
  config.filesFolder = file.parent_path();
  config.arguments = {file.filename().string()};
  PageKeeper keeper;
  pc::machine::Machine machine(std::move(config));
  machine.Video().Watch(&keeper.watch);
  pc::machine::Outcome outcome = machine.Run(viewer::VuepageMain, &keeper);
  outcome.screen.Watch(nullptr);
  keeper.screens.push_back(host::headless::ImageOf(outcome.screen, outcome.attribute));
  keeper.scrollsBefore.push_back(keeper.watch.scrolls);
  return keeper;
}

// The type program on a screen as tall as a whole piece's, every row kept.
pc::bios::Video TallScreenOf(const fs::path& file) {
  pc::machine::MachineConfig config;
  config.filesFolder = file.parent_path();
  config.arguments = {file.filename().string()};
  config.rows = pc::bios::kMaxScreenRows;
  pc::machine::Machine machine(std::move(config));
  return machine.Run(typer::TypeMain).screen;
}

TEST(WholeCorpus, APieceEndsAtItsLowestWrittenRowAndLosesNothingBelow) {
  for (const auto& file : CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const auto piece = host::headless::DrawWholePiece(file, {});
    const pc::bios::Video tall = TallScreenOf(file);
    const int rows = piece.screen.rows;
    ASSERT_FALSE(piece.cutShort);
    bool lastRowWritten = false;
    for (int column = 0; column < tall.Columns(); ++column) {
      lastRowWritten = lastRowWritten || tall.Owned(rows - 1, column);
    }
    EXPECT_TRUE(lastRowWritten);
    const Cell below = tall.At(rows, 0);
    EXPECT_EQ(below.character, ' ');
    for (int row = rows; row < tall.Rows(); ++row) {
      for (int column = 0; column < tall.Columns(); ++column) {
        ASSERT_EQ(tall.At(row, column), below) << "row " << row << " column " << column;
      }
    }
  }
}

// Where a page's rows were never scrolled, the page shows the file's first lines in the very
// cells the whole piece has; the pause's prompt row and what follows differ.
TEST(WholeCorpus, UnscrolledPageRowsAreTheWholePiecesCells) {
  size_t compared = 0;
  const auto files = CorpusFiles();
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto piece = host::headless::DrawWholePiece(file, {});
    const PageKeeper pages = PagesOf(file);
    const ScreenImage& first = pages.screens.front();
    if (pages.scrollsBefore.front() != 0) continue;
    const bool paused = pages.screens.size() > 1;
    // The pause writes a line end of its own before its prompt.
    const int shown = paused ? first.cursorRow - 1 : first.rows;
    ++compared;
    for (int row = 0; row < std::min(shown, piece.screen.rows); ++row) {
      for (int column = 0; column < first.columns; ++column) {
        ASSERT_EQ(first.At(row, column), piece.screen.At(row, column))
            << "row " << row << " column " << column;
      }
    }
  }
  // Much art keeps to its rows; the test is no test if nearly every file scrolled.
  EXPECT_GT(compared * 3, files.size());
}

TEST(WholeCorpus, ThePictureIsAsTallAsThePiece) {
  const auto font = std::make_shared<host::picture::Font>(host::picture::LoadFont(std::nullopt));
  host::headless::SnapshotStyle style;
  style.font = font.get();
  for (const auto& file : CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const auto piece = host::headless::DrawWholePiece(file, {});
    const auto picture =
        vuepage::testing::DecodePngBytes(host::headless::PngSnapshot(piece.screen, style));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, piece.screen.rows * 16);
  }
}

// Each pixel of the decoded picture is its index's VGA colour.
void ExpectVgaColours(const host::picture::Picture& picture) {
  const auto& palette = host::text::VgaPalette();
  const std::string png = host::picture::EncodePng(picture);
  ASSERT_LE(static_cast<uint8_t>(png.at(24)), 4);
  const auto decoded = vuepage::testing::DecodePngBytes(png);
  ASSERT_EQ(decoded.rgb.size(), picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const auto x = static_cast<int>(i % static_cast<size_t>(picture.width));
    const auto y = static_cast<int>(i / static_cast<size_t>(picture.width));
    ASSERT_EQ(decoded.At(x, y), palette[picture.pixels[i]]) << "pixel " << x << "," << y;
  }
}

// A reader that expands the palette gets each pixel's VGA colour, as the RGB pictures had it.
TEST(PalettedPng, DecodesToTheVgaColoursOfEveryCorpusScreen) {
  const auto font = host::picture::LoadFont(std::nullopt);
  for (const auto& file : CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    for (const ScreenImage& screen : PagesOf(file).screens) {
      for (const int cellWidth : {8, 9}) {
        host::picture::PictureStyle style;
        style.cellWidth = cellWidth;
        ExpectVgaColours(
            host::picture::DrawCells(screen.cells, screen.columns, screen.rows, font, style));
      }
    }
  }
}

}  // namespace
