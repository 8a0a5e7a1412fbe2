// vuepage with several files in tmux: each is its own run of the program, with a line
// between two that waits for a key.
#include <gtest/gtest.h>

#include <algorithm>

#include "tmux_terminal.h"
#include "tool_run.h"

namespace host::terminal::testing {
namespace {

constexpr std::string_view kPrintStatus = "; printf '%s=%d\\n' status $?";
constexpr std::string_view kLineToB = "vuepage: next b.ans (2 of 3): a key, or Escape to stop";
constexpr std::string_view kLineToC = "vuepage: next c.ans (3 of 3): a key, or Escape to stop";

class SeveralFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("a.ans", "\x1b[1;32mfirst file\x1b[0m\r\n");
    folder_.Write("b.ans", "second file\r\n");
    folder_.Write("c.ans", "third file\r\n");
  }
  void Show(const std::string& files) {
    command_ = "vuepage " + files + std::string(kPrintStatus);
    tmux_.Run(command_);
  }
  // The rows from the command line down to the status, as text.
  std::vector<std::string> RowsOfTheRun() const {
    Screen screen = tmux_.Capture();
    auto from = std::find(screen.begin(), screen.end(), "$ " + command_);
    auto to = std::find_if(from, screen.end(),
                           [](const std::string& row) { return row.starts_with("status="); });
    if (from == screen.end() || to == screen.end()) return screen;
    return {from + 1, to + 1};
  }

  TemporaryFolder folder_;
  TmuxTerminal tmux_{80, 30, folder_.Path()};
  std::string command_;
};

// As a FOR loop would leave them: each file where the one before ended, the lines between
// gone once answered.
TEST_F(SeveralFiles, EachFileFollowsAKeyAtTheLineBetween) {
  Show("a.ans b.ans c.ans");
  ASSERT_TRUE(tmux_.WaitForText(kLineToB));
  EXPECT_TRUE(ScreenHas(tmux_.Capture(), "first file"));
  EXPECT_FALSE(ScreenHas(tmux_.Capture(), "second file")) << "the next file waits for a key";
  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText(kLineToC));
  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText("status="));
  EXPECT_EQ(RowsOfTheRun(),
            (std::vector<std::string>{"first file", "second file", "third file", "status=0"}));
}

// The program says so on the screen as on DOS, the command names the reason, and the
// files after it are still shown; the status says one could not be opened.
TEST_F(SeveralFiles, AFileThatCannotBeOpenedIsReportedAndTheRestGoOn) {
  Show("a.ans nosuch.ans c.ans");
  ASSERT_TRUE(tmux_.WaitForText("vuepage: next nosuch.ans (2 of 3)"));
  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText("vuepage: next c.ans (3 of 3)"));
  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText("status="));
  EXPECT_EQ(RowsOfTheRun(),
            (std::vector<std::string>{"first file", "", "Bad or Missing Filename.",
                                      "vuepage: nosuch.ans: No such file or directory",
                                      "third file", "status=66"}));
}

// A name is shown with its control bytes as visible escapes, so that none can act on the
// terminal.
TEST_F(SeveralFiles, TheLineShowsANameSafely) {
  folder_.Write("evil\x1b[31m.ans", "evil file\r\n");
  Show("a.ans evil*");
  ASSERT_TRUE(tmux_.WaitForText("vuepage: next evil\\x1b[31m.ans (2 of 2)"));
  Screen colours = tmux_.Capture(true);
  auto line = std::find_if(colours.begin(), colours.end(), [](const std::string& row) {
    return row.find("vuepage: next") != std::string::npos;
  });
  ASSERT_NE(line, colours.end());
  EXPECT_EQ(line->find("\x1b[31m"), std::string::npos) << "the name turned the line red";
  tmux_.Press("Space");
  EXPECT_TRUE(tmux_.WaitForText("status=0"));
}

struct AtTheLineCase {
  const char* name;
  std::string key;
  std::string status;
};

class SeveralFilesAtTheLine : public SeveralFiles,
                              public ::testing::WithParamInterface<AtTheLineCase> {};

TEST_P(SeveralFilesAtTheLine, StopsTheRest) {
  Show("a.ans b.ans c.ans");
  ASSERT_TRUE(tmux_.WaitForText(kLineToB));
  tmux_.Press(GetParam().key);
  ASSERT_TRUE(tmux_.WaitForText("status="));
  EXPECT_EQ(RowsOfTheRun(), (std::vector<std::string>{"first file", GetParam().status}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SeveralFilesAtTheLine,
                         ::testing::Values(AtTheLineCase{"Escape", "Escape", "status=0"},
                                           AtTheLineCase{"CtrlC", "C-c", "status=255"},
                                           AtTheLineCase{"CtrlBackslash", "C-\\", "status=255"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace host::terminal::testing
