// The display loop on the machine: which bytes reach DOS standard output, which reach the
// screen, and how many lines the file makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::bios::Cell;
using pc::machine::StandardOutputKind;

struct Position {
  int row;
  int column;
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::string standardOutput;                      // what a redirected standard output receives
  std::optional<std::vector<std::string>> screen;  // rows on a screen of blanks, from home
  Position cursor;
  int lines;
};

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"empty", "", "", std::vector<std::string>{}, {0, 0}, 0},
      {"ctrlZFirst",
       "\x1a"
       "AB\r\nCD\r\n",
       "",
       std::vector<std::string>{},
       {0, 0},
       0},
      {"crLf", "AB\r\nCD\r\n", "ABCD", std::vector<std::string>{"AB", "CD"}, {2, 0}, 2},
      {"noFinalLineEnd", "AB\r\nCD", "ABCD", std::vector<std::string>{"AB", "CD"}, {2, 0}, 2},
      {"crAlone", "AB\rCD\r", "ABCD", std::vector<std::string>{"AB", "CD"}, {2, 0}, 2},
      {"lfAloneIsACharacter",
       "AB\nCD\n",
       "ABCD",
       std::vector<std::string>{"AB", "  CD"},
       {3, 0},
       1},
      {"crCrLf", "AB\r\r\nCD", "ABCD", std::vector<std::string>{"AB", "", "CD"}, {3, 0}, 3},
      {"crLfLf", "AB\r\n\nCD", "ABCD", std::vector<std::string>{"AB", "", "CD"}, {3, 0}, 2},
      {"lfCr", "AB\n\rCD", "ABCD", std::vector<std::string>{"AB", "", "CD"}, {3, 0}, 2},
      {"ctrlZEndsTheFile",
       "AB\x1a"
       "CD\r\nE",
       "AB",
       std::vector<std::string>{"AB"},
       {1, 0},
       1},
      {"finalCtrlZ", "AB\r\n\x1a", "AB", std::vector<std::string>{"AB"}, {1, 0}, 1},
      {"emptyLines", "\r\n\r\r\n", "", std::vector<std::string>{}, {3, 0}, 3},
      {"crLfAcrossBlocks",
       Repeat('a', 127) + "\r\nZ",
       Repeat('a', 127) + "Z",
       std::vector<std::string>{Repeat('a', 80), Repeat('a', 47), "Z"},
       {3, 0},
       2},
      {"line300",
       Repeat('x', 300) + "\r\n",
       Repeat('x', 300),
       std::vector<std::string>{Repeat('x', 80), Repeat('x', 80), Repeat('x', 80), Repeat('x', 60)},
       {4, 0},
       1},
      {"controlBytesAreOrdinary",
       std::string("\x00\x07\x08\x1b\xff\x7f\r\n", 8),
       std::string("\x00\x07\x08\x1b\xff\x7f", 6),
       std::nullopt,
       {1, 0},
       1},
      {"tabExpandedByDos",
       "A\tB\r\n",
       "A       B",
       std::vector<std::string>{"A       B"},
       {1, 0},
       1},
  };
  return cases;
}

class LineModel : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineModel, BytesReachStandardOutputAndLinesReachTheScreen) {
  const LineCase& c = GetParam();
  TempFolder folder;
  folder.Write("f", c.bytes);
  auto before = folder.Snapshot();

  auto redirected = ViewConfig(folder, "f");
  redirected.standardOutput.kind = StandardOutputKind::Memory;
  auto out = RunViewer(redirected).outcome;
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.standardOutput, c.standardOutput);

  auto onScreen = RunViewer(ViewConfig(folder, "f")).outcome;
  EXPECT_EQ(onScreen.exitCode, 0);
  EXPECT_TRUE(onScreen.vectorsRestored);
  if (c.screen) {
    EXPECT_EQ(ScreenText(onScreen.screen), *c.screen);
  }
  EXPECT_EQ(onScreen.screen.CursorRow(), c.cursor.row);
  EXPECT_EQ(onScreen.screen.CursorColumn(), c.cursor.column);
  EXPECT_EQ(onScreen.attribute, 0x07);
  EXPECT_EQ(folder.Snapshot(), before);
}

// The file's line count shows as the pause: it comes exactly when earlier lines and the
// file's own make 22.
TEST_P(LineModel, CountsItsLinesTowardsThePage) {
  const LineCase& c = GetParam();
  for (int total : {21, 22}) {
    SCOPED_TRACE(total);
    TempFolder folder;
    folder.Write("f", NumberedLines(total - c.lines) + c.bytes);
    auto run = RunViewer(ViewConfig(folder, "f")).outcome;
    EXPECT_EQ(run.waitingForKey, total == 22) << "a pause waits for a key that is not given";
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineModel, ::testing::ValuesIn(LineCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Display, ScrolledInRowsTakeTheConsoleAttributeNotTheDriverColour) {
  TempFolder folder;
  folder.Write("f", "\x1b[44mA\nB\r\n");
  auto config = ViewConfig(folder, "f");
  config.cursorRow = 24;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.screen.At(22, 0), (Cell{'A', 0x17}));
  EXPECT_EQ(run.screen.At(23, 1), (Cell{'B', 0x17}));
  EXPECT_EQ(run.screen.At(23, 0), (Cell{' ', 0x07})) << "blank row from the line feed's scroll";
  EXPECT_TRUE(RowsBlank(run.screen, 24, 24, 0x07));
}

TEST(Display, WithoutTheDriverGlyphsKeepTheCellAttribute) {
  TempFolder folder;
  folder.Write("f", "A\x1b[31mB\r\nC");
  auto config = ViewConfig(folder, "f");
  config.ansiDriver = false;
  config.startCells = BlankCells(80, 25, 0x1F);
  config.startCells[1].attribute = 0x2E;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ScreenText(run.screen), (std::vector<std::string>{"A\x1b[31mB", "C"}));
  EXPECT_EQ(run.screen.At(0, 0), (Cell{'A', 0x1F}));
  EXPECT_EQ(run.screen.At(0, 1), (Cell{0x1B, 0x2E}));
  EXPECT_EQ(run.attribute, 0x17);
}

TEST(Display, RedirectedFileGetsEveryByteButTheLineFeeds) {
  TempFolder folder;
  const std::string art = "AB\nC\x1b[31mD\r\nE\x1a\r\n\xdb\xb0\r\nF\n";
  folder.Write("art.ans", art +
                              "\x1a"
                              "never");
  auto outPath = folder.Path() / "out.txt";
  int descriptor = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  auto config = ViewConfig(folder, "art.ans");
  config.standardOutput = {StandardOutputKind::HostDescriptor, descriptor};
  auto run = RunViewer(config).outcome;
  ::close(descriptor);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(TempFolder::Read(outPath), "ABC\x1b[31mDE");
  // The screen saw only the line feeds and line ends: AB LF C D, the line end, E's line end.
  EXPECT_TRUE(RowsBlank(run.screen, 0, 24, 0x07));
  EXPECT_EQ(run.screen.CursorRow(), 3);
  EXPECT_EQ(run.screen.CursorColumn(), 0);
}

TEST(Pages, ThirtyLinesPauseOnceAndGoOnAtTheTopOfTheClearedScreen) {
  TempFolder folder;
  folder.Write("f", NumberedLines(30));

  auto atPause = RunViewer(ViewConfig(folder, "f")).outcome;
  ASSERT_TRUE(atPause.waitingForKey);
  std::vector<std::string> page;
  for (int line = 1; line <= 22; ++line) page.push_back(LineLabel(line));
  page.push_back("");
  page.push_back("Press a key. <ESC> to exit.");
  EXPECT_EQ(ScreenText(atPause.screen), page);

  auto config = ViewConfig(folder, "f");
  config.keys = {keys::kSpace};
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ScreenText(run.screen),
            (std::vector<std::string>{"L23", "L24", "L25", "L26", "L27", "L28", "L29", "L30"}));
  EXPECT_EQ(run.screen.CursorRow(), 8);
  EXPECT_EQ(run.screen.CursorColumn(), 0);
  EXPECT_EQ(run.screen.At(0, 0), (Cell{'L', 0x07})) << "the driver's own colour";
  EXPECT_EQ(run.screen.At(0, 3), (Cell{' ', 0x04})) << "the cleared screen's red";
  EXPECT_TRUE(RowsBlank(run.screen, 8, 24, 0x04));
  EXPECT_EQ(run.attribute, 0x07);
}

TEST(Pages, TwentyTwoLinesPauseBeforeTheEndIsSeen) {
  TempFolder folder;
  folder.Write("f", NumberedLines(22));
  auto config = ViewConfig(folder, "f");
  config.keys = {keys::kSpace};
  auto cleared = RunViewer(config).outcome;
  EXPECT_EQ(cleared.exitCode, 0);
  EXPECT_TRUE(RowsBlank(cleared.screen, 0, 24, 0x04));
  EXPECT_EQ(cleared.screen.CursorRow(), 0);
  EXPECT_EQ(cleared.screen.CursorColumn(), 0);
  EXPECT_EQ(cleared.attribute, 0x07);

  config.keys = {keys::kEscape};
  auto left = RunViewer(config).outcome;
  EXPECT_EQ(left.exitCode, 0);
  EXPECT_EQ(RowText(left.screen, 21), "L22");
  EXPECT_EQ(RowText(left.screen, 23), "Press a key. <ESC> to exit.");
  EXPECT_EQ(left.attribute, 0x04);
}

TEST(Pages, FortyFourLinesPauseTwiceTheSecondRightAfterTheLastLine) {
  TempFolder folder;
  folder.Write("f", NumberedLines(44));
  auto config = ViewConfig(folder, "f");
  config.keys = {keys::kSpace};
  auto second = RunViewer(config).outcome;
  ASSERT_TRUE(second.waitingForKey);
  EXPECT_EQ(RowText(second.screen, 0), "L23");
  EXPECT_EQ(RowText(second.screen, 21), "L44");
  EXPECT_EQ(RowText(second.screen, 23), "Press a key. <ESC> to exit.");
  EXPECT_EQ(second.screen.At(23, 0), (Cell{'P', 0x04}));

  config.keys = {keys::kSpace, keys::kSpace};
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(RowsBlank(run.screen, 0, 24, 0x04));
}

TEST(Pages, LfOnlyFileIsOneLineWhateverItsLength) {
  TempFolder folder;
  folder.Write("f", NumberedLines(30, "\n"));
  auto config = ViewConfig(folder, "f");
  config.standardOutput.kind = StandardOutputKind::Memory;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0) << "no pause although 30 line feeds went by";
  EXPECT_EQ(run.standardOutput.size(), 90u);
  EXPECT_EQ(run.screen.CursorRow(), 24);
  EXPECT_EQ(run.screen.CursorColumn(), 0);
}

}  // namespace
}  // namespace vuepage::testing
