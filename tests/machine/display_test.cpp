// The display loop on the machine: how many lines a file makes, and DOS standard output
// redirected to a host file. Screens of the display are screen cases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::machine::StandardOutputKind;

// The line model's cases by the lines each makes; the screens and the standard output of the
// same bytes are the line_model and standard_output screen cases.
struct LineCase {
  const char* name;
  std::string bytes;
  int lines;
};

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> kCases = {
      {"empty", "", 0},
      {"ctrlZFirst",
       "\x1a"
       "AB\r\nCD\r\n",
       0},
      {"crLf", "AB\r\nCD\r\n", 2},
      {"noFinalLineEnd", "AB\r\nCD", 2},
      {"crAlone", "AB\rCD\r", 2},
      {"lfAloneIsACharacter", "AB\nCD\n", 1},
      {"crCrLf", "AB\r\r\nCD", 3},
      {"crLfLf", "AB\r\n\nCD", 2},
      {"lfCr", "AB\n\rCD", 2},
      {"ctrlZEndsTheFile",
       "AB\x1a"
       "CD\r\nE",
       1},
      {"finalCtrlZ", "AB\r\n\x1a", 1},
      {"emptyLines", "\r\n\r\r\n", 3},
      {"crLfAcrossBlocks", Repeat('a', 127) + "\r\nZ", 2},
      {"line300", Repeat('x', 300) + "\r\n", 1},
      {"controlBytesAreOrdinary", std::string("\x00\x07\x08\x1b\xff\x7f\r\n", 8), 1},
      {"tabExpandedByDos", "A\tB\r\n", 1},
  };
  return kCases;
}

class LineModel : public ::testing::TestWithParam<LineCase> {};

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

}  // namespace
}  // namespace vuepage::testing
