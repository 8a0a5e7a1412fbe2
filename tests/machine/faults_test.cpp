// Failures the machine injects: each ends the display in bounded time with exit code 0.
#include <gtest/gtest.h>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::machine::Faults;
using pc::machine::StandardOutputKind;

std::string Repeat(char c, int count) {
  return std::string(static_cast<size_t>(count), c);
}

Faults OpenFailsAt(uint64_t open) {
  Faults faults;
  faults.openAt = open;
  return faults;
}
Faults ReadFailsAt(uint64_t block) {
  Faults faults;
  faults.readAt = block;
  return faults;
}
Faults OutputFailsAt(uint64_t byte) {
  Faults faults;
  faults.outputWriteAt = byte;
  return faults;
}

TEST(Faults, EachEndsWithExitCodeZero) {
  // 16 lines of 8 bytes fill the first block exactly; lines of 12 bytes put the boundary of
  // the third block inside line 22.
  const std::string sixteenLines = [] {
    std::string lines;
    for (int i = 0; i < 16; ++i) lines += "abcdef\r\n";
    return lines;
  }();
  const std::string twentyOneLines = [] {
    std::string lines;
    for (int i = 0; i < 21; ++i) lines += "abcdefghij\r\n";
    return lines;
  }();
  struct Case {
    const char* name;
    std::string bytes;
    Faults faults;
    std::vector<pc::machine::ScriptKey> keys;
    std::vector<std::string> screen;
    int cursorRow;
    int cursorColumn;
  };
  const Case cases[] = {
      {"checkOpenFails", "AB\r\n", OpenFailsAt(1), {}, {"", "Bad or Missing Filename."}, 2, 0},
      {"openAfterTheCheckFails",
       "AB\r\n",
       OpenFailsAt(2),
       {},
       {"", "Bad or Missing Filename."},
       2,
       0},
      {"readFailsInTheEndOfFileTest",
       sixteenLines + "more\r\n",
       ReadFailsAt(2),
       {},
       std::vector<std::string>(16, "abcdef"),
       16,
       0},
      {"readFailsInTheEndOfLineTest",
       Repeat('x', 200) + "\r\nmore\r\n",
       ReadFailsAt(2),
       {},
       {Repeat('x', 80), Repeat('x', 48)},
       1,
       48},
      {"readFailsInTheSkipAfterACr",
       Repeat('x', 127) + "\r\nmore\r\n",
       ReadFailsAt(2),
       {},
       {Repeat('x', 80), Repeat('x', 47)},
       1,
       47},
      {"readFailsOnTheFirstBlock", "AB\r\n", ReadFailsAt(1), {}, {}, 0, 0},
      {"readFailsInLine22",
       twentyOneLines + "0123456789\r\nmore\r\n",
       ReadFailsAt(3),
       {keys::kSpace},
       {},
       0,
       0},
      {"outputWriteFails", "ABCDE\r\nFG\r\n", OutputFailsAt(3), {}, {"ABDE", "FG"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", c.bytes);
    auto before = folder.Snapshot();
    auto config = ViewConfig(folder, "f");
    config.faults = c.faults;
    config.keys = c.keys;
    auto run = RunViewer(config).outcome;
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.vectorsRestored);
    EXPECT_EQ(ScreenText(run.screen), c.screen);
    EXPECT_EQ(run.screen.CursorRow(), c.cursorRow);
    EXPECT_EQ(run.screen.CursorColumn(), c.cursorColumn);
    EXPECT_EQ(folder.Snapshot(), before);
  }
}

TEST(Faults, ReadFailingInLine22DropsThePromptButStillReadsAKey) {
  std::string bytes;
  for (int i = 0; i < 21; ++i) bytes += "abcdefghij\r\n";
  bytes += "0123456789\r\nmore\r\n";
  TempFolder folder;
  folder.Write("f", bytes);
  auto config = ViewConfig(folder, "f");
  config.faults = ReadFailsAt(3);
  auto run = RunViewer(config).outcome;
  ASSERT_TRUE(run.waitingForKey);
  EXPECT_EQ(RowText(run.screen, 21), "0123");
  EXPECT_EQ(RowText(run.screen, 23), "") << "the pending error drops the prompt";
  EXPECT_EQ(run.screen.CursorRow(), 21);
  EXPECT_EQ(run.screen.CursorColumn(), 4);

  config.keys = {keys::kEscape};
  EXPECT_EQ(RunViewer(config).outcome.exitCode, 0);
}

TEST(Faults, LostOutputByteIsMissingFromARedirectedFile) {
  TempFolder folder;
  folder.Write("f", "ABCDE\r\nFG\r\n");
  auto config = ViewConfig(folder, "f");
  config.faults = OutputFailsAt(3);
  config.standardOutput.kind = StandardOutputKind::Memory;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "ABDEFG");
}

}  // namespace
}  // namespace vuepage::testing
