// End-to-end runs of vuepage-pc --whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_run.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::Lines;
using vuepage::testing::RunCommand;
using vuepage::testing::TempFolder;

// Reads four bytes with the high byte first, as PNG stores its numbers. The tests ask for byte 16,
// the width, and byte 20, the height. A file too short for that makes at() throw.
uint32_t PngWord(const std::string& png, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(png.at(at + i));
  return value;
}

// Thirty lines are one picture of thirty rows, where the pager makes two screens.
TEST(VuepagePcWhole, APngOfThePieceGoesToWholePng) {
  TempFolder folder;
  // The text behind the Ctrl-Z would add a 31st row if it were drawn. The literal is split because
  // the "af" of "after" would otherwise be read as more hex digits of the escape.
  folder.Write("THIRTY.TXT", Lines(1, 30) +
                                 "\x1a"
                                 "after the end\r\n");
  const CommandRun run =
      RunCommand(folder, {"--snapshot", "png", "--whole", "--out", "shots", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string png = TempFolder::Read(folder.Path() / "shots/whole.png");
  EXPECT_EQ(PngWord(png, 16), 640u);
  EXPECT_EQ(PngWord(png, 20), 30u * 16);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shots/screen-0001.png"));
}

TEST(VuepagePcWhole, TextFollowsAWholeLineOnStandardOutput) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  const CommandRun run = RunCommand(folder, {"--whole", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Text is the form used when no --snapshot is given. The cursor stands on row 30, one below the
  // last row drawn (29), because the final line end moved it without writing a cell.
  EXPECT_TRUE(run.out.starts_with("whole\ncursor 30 0 attr 07\nLine 1\n")) << run.out;
  EXPECT_NE(run.out.find("\nLine 30\nlegend"), std::string::npos) << run.out;
}

// Linux line ends reach DOS as CR LF unless the DOS view is asked for, as the pager has them.
TEST(VuepagePcWhole, LineEndsAreChosenAsForThePager) {
  TempFolder folder;
  folder.Write("UNIX.TXT", "ab\ncd\n");
  const CommandRun chosen = RunCommand(folder, {"--whole", "UNIX.TXT"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  // Each LF also returns to column 0, so the second one leaves the cursor at row 2, column 0.
  EXPECT_TRUE(chosen.out.starts_with("whole\ncursor 2 0 attr 07\nab\ncd\n")) << chosen.out;
  EXPECT_NE(chosen.err.find("Linux line ends"), std::string::npos) << chosen.err;
  const CommandRun dos = RunCommand(folder, {"--whole", "--line-ends", "dos", "UNIX.TXT"});
  // Here LF only steps down. After "ab" the cursor is in column 2, so "cd" fills columns 2 and 3,
  // and the last LF leaves the cursor in column 4 of row 2.
  EXPECT_TRUE(dos.out.starts_with("whole\ncursor 2 4 attr 07\nab\n  cd\n")) << dos.out;
  EXPECT_EQ(dos.err, "");
}

// The record's width sets the screen's; 40 columns are drawn twice as wide.
TEST(VuepagePcWhole, SauceGivesTheWidth) {
  TempFolder folder;
  // The widths are columns * 8 pixels, except that 40 columns give 40 * 8 * 2 = 640.
  const struct {
    uint16_t width;
    uint32_t pixels;
  } cases[] = {{132, 132 * 8}, {160, 160 * 8}, {40, 640}, {80, 640}};
  for (const auto& c : cases) {
    vuepage::testing::SauceFields fields;
    fields.width = c.width;
    folder.Write("WIDE.ANS", vuepage::testing::ArtWithSauce(std::string(200, 'x'), fields));
    const CommandRun run = RunCommand(
        folder, {"--sauce", "--snapshot", "png", "--whole", "--out", "shots", "WIDE.ANS"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string png = TempFolder::Read(folder.Path() / "shots/whole.png");
    EXPECT_EQ(PngWord(png, 16), c.pixels) << c.width;
    // The division rounds up to whole rows of 16 pixels. At 80 columns, (200 + 79) / 80 = 3 rows,
    // or 48 pixels; at 40 it is exactly 5 rows, or 80, so the wrap after the last full row adds
    // none.
    EXPECT_EQ(PngWord(png, 20), (200u + c.width - 1) / c.width * 16) << c.width;
  }
}

TEST(VuepagePcWhole, APieceTallerThanTheLimitIsDrawnDownToItAndSaysSo) {
  TempFolder folder;
  // One line more than the 10000 rows allowed is the smallest piece of this kind that must be cut.
  // Cutting is no failure: the status stays 0 and the message goes to standard error.
  folder.Write("TALL.ANS", Lines(1, 10'001));
  const CommandRun run =
      RunCommand(folder, {"--whole", "--snapshot", "text", "--out", "shots", "TALL.ANS"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("goes on past 10000 rows; it is drawn down to there"), std::string::npos)
      << run.err;
  const std::string text = TempFolder::Read(folder.Path() / "shots/whole.txt");
  // Rows count from 0, so 9999 is the last one. The file starts with the cursor line, without the
  // "whole" line that standard output has.
  EXPECT_EQ(text.substr(0, text.find('\n')), "cursor 9999 0 attr 07");
  // The header, the rows and the legend.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10'002);
  EXPECT_NE(text.find("\nLine 10000\n"), std::string::npos);
  EXPECT_EQ(text.find("Line 10001"), std::string::npos);
}

TEST(VuepagePcWhole, WhatItCannotDrawIsSaid) {
  TempFolder folder;
  folder.Write("ART.ANS", "art\r\n");
  folder.Write("screen.cells", "cursor 0 0 attr 07\n2007\n");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"--whole", "MISSING.ANS"}, 1, "cannot be opened"},
      {{"--whole", "--cursor", "1,1", "ART.ANS"}, 64, "--cursor does not go with --whole"},
      {{"--whole", "--stdout", "out.txt", "ART.ANS"}, 64, "--stdout does not go with --whole"},
      {{"--whole", "--snapshot", "png", "ART.ANS"}, 64, "needs --out"},
  };
  for (const auto& c : cases) {
    const CommandRun run = RunCommand(folder, c.arguments);
    // A missing file gives 1 here, whereas the pager shows its own message and ends with 0.
    // Options that do not go with --whole are usage errors, 64.
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
