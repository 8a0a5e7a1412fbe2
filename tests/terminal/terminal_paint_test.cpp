// How vuepage paints a real terminal: the scrollback, the PC's black from the start cursor,
// wide terminals, resizes, and what each terminal type is sent.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "pty_process.h"
#include "tmux_terminal.h"
#include "tool_run.h"
#include "vocabulary.h"

namespace host::terminal::testing {
namespace {

constexpr std::string_view kPrompt = "Press a key. <ESC> to exit.";
constexpr std::string_view kPrintStatus = "; printf '%s=%d\\n' status $?";

std::string Numbers(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += std::to_string(n);
  return text;
}

// The glyphs of the rows from the one that starts with `from` up to the one that starts
// with `to`, blanks left out: rows lost, doubled or out of order all change it.
std::string GlyphsBetween(const Screen& rows, std::string_view from, std::string_view to) {
  auto begin = std::find_if(rows.begin(), rows.end(),
                            [&](const std::string& row) { return row.rfind(from, 0) == 0; });
  auto end = std::find_if(begin, rows.end(),
                          [&](const std::string& row) { return row.rfind(to, 0) == 0; });
  std::string glyphs;
  for (auto row = begin == rows.end() ? rows.end() : begin + 1; row < end; ++row) {
    std::copy_if(row->begin(), row->end(), std::back_inserter(glyphs),
                 [](char c) { return c != ' '; });
  }
  return glyphs;
}

// The rows one a line each, for a failure's message.
std::string Shown(const Screen& rows) {
  std::string text;
  for (const auto& row : rows) text += "|" + row + "\n";
  return text;
}

std::vector<std::string> RowsStartingWith(const Screen& rows, std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& row : rows) {
    if (row.rfind(prefix, 0) == 0) found.push_back(row.substr(0, 7));
  }
  return found;
}

class TerminalPaint : public ::testing::Test {
 protected:
  void Show(const std::string& arguments, const std::vector<std::string>& keysAfter = {}) {
    tmux_.Run("vuepage " + arguments + std::string(kPrintStatus), keysAfter);
  }

  TemporaryFolder folder_;
  TmuxTerminal tmux_{80, 30, folder_.Path()};
};

// One DOS line of 100 LF-ended numbers steps down the screen faster than frames come;
// every row that scrolled away is in the scrollback once, after the shell's own lines.
TEST_F(TerminalPaint, ScrollbackHoldsEveryRowOfAFastScroll) {
  std::string numbers;
  for (int n = 1; n <= 100; ++n) numbers += std::to_string(n) + "\n";
  folder_.Write("lf.txt", numbers);
  // The DOS view: one line that never pauses.
  tmux_.Run("export VUEPAGE=--line-ends=dos");
  ASSERT_TRUE(tmux_.WaitForPromptAfter("export VUEPAGE=--line-ends=dos"));
  tmux_.Run("seq 1 30");
  ASSERT_TRUE(tmux_.WaitForPromptAfter("seq 1 30"));
  Show("lf.txt");
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  Screen history = tmux_.History();
  EXPECT_EQ(GlyphsBetween(history, "$ seq", "$ vuepage"), Numbers(1, 30));
  EXPECT_EQ(GlyphsBetween(history, "$ vuepage", "status="), Numbers(1, 100));
}

// Runs `command` over 60 lines, three pages answered with Space, and checks that the
// scrollback holds every line once, in order.
void PageThroughSixtyLines(TmuxTerminal& tmux, const TemporaryFolder& folder,
                           const std::string& command) {
  folder.Write("art.ans", ColouredLines(60));
  tmux.Run(command + " art.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  tmux.Press("Space");
  ASSERT_TRUE(tmux.WaitForText("Line 44"));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  tmux.Press("Space");
  ASSERT_TRUE(tmux.WaitForText("status=0"));
  std::vector<std::string> expected;
  for (int line = 1; line <= 60; ++line) {
    char text[8];
    std::snprintf(text, sizeof text, "Line %02d", line);
    expected.push_back(text);
  }
  EXPECT_EQ(RowsStartingWith(tmux.History(), "Line "), expected);
}

// Each page's clear first sends it into the scrollback, so all three pages are there.
TEST_F(TerminalPaint, ScrollbackHoldsEveryPage) {
  PageThroughSixtyLines(tmux_, folder_, "vuepage");
}

// On a terminal shorter than the PC its top rows cannot be shown; what a page writes there
// still reaches the scrollback, in order, before the next page's clear.
TEST_F(TerminalPaint, ScrollbackHoldsThePagesOfAPcTallerThanTheTerminal) {
  tmux_.Resize(80, 15);
  PageThroughSixtyLines(tmux_, folder_, "vuepage-pc --rows 25");
}

// Cells the art skips with a cursor move, and the rows below it, are the PC's black.
TEST_F(TerminalPaint, SkippedCellsAreExplicitBlack) {
  folder_.Write("skip.ans", "\x1b[10Cx\r\n");
  Show("skip.ans");
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  Screen colours = tmux_.Capture(true);
  ASSERT_GE(colours.size(), 2u);
  EXPECT_EQ(colours[0].rfind("$ vuepage", 0), 0u) << "the command line stays as it was";
  const std::string black = "48;2;0;0;0m          ";
  EXPECT_NE(colours[1].find(black), std::string::npos) << colours[1];
}

// On a terminal wider than the PC, the art's clear leaves nothing past its 80 columns.
TEST_F(TerminalPaint, AClearOnAWideTerminalLeavesNothingPastThePc) {
  tmux_.Resize(120, 30);
  folder_.Write("clear.ans", "\x1b[2Jcleared\r\n");
  const std::string fill = "for n in $(seq 1 29); do printf '%0120d\\n' 0; done";
  tmux_.Run(fill);
  ASSERT_TRUE(tmux_.WaitForPromptAfter(fill));
  Show("clear.ans");
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  Screen screen = tmux_.Capture();
  EXPECT_EQ(screen[0], "cleared");
  for (size_t row = 0; row < screen.size(); ++row) EXPECT_LE(screen[row].size(), 80u) << row;
}

// The PC's screen as the terminal shows it after a resize to `columns` x `rows`, from its
// capture at 80x30: its bottom row on the terminal's, cut to the columns that fit, the
// shell's command line above the start forgotten.
Screen AfterResize(Screen pc, int columns, int rows) {
  pc[0] = "";
  Screen expected(static_cast<size_t>(std::max(0, rows - 30)), "");
  for (int row = std::max(0, 30 - rows); row < 30; ++row) {
    std::string text = pc[static_cast<size_t>(row)];
    // Cut by glyphs, not bytes: the shade glyphs are three bytes each.
    size_t end = 0;
    for (int glyph = 0; glyph < columns && end < text.size(); ++glyph) {
      auto lead = static_cast<unsigned char>(text[end]);
      end += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    }
    expected.push_back(text.substr(0, end));
  }
  return expected;
}

// After a resize at the pause the terminal shows exactly the PC's screen, its bottom row at
// the terminal's bottom; a smaller terminal shows the part that fits.
TEST_F(TerminalPaint, AResizeAtThePauseShowsThePcScreen) {
  struct Case {
    const char* name;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {"wider and taller", 100, 36}, {"narrower and shorter", 60, 20}, {"back", 80, 30}};
  folder_.Write("art.ans", ColouredLines(30));
  Show("art.ans");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  Screen pc = tmux_.Capture();
  for (const auto& c : cases) {
    tmux_.Resize(c.columns, c.rows);
    Screen expected = AfterResize(pc, c.columns, c.rows);
    EXPECT_TRUE(tmux_.WaitFor([&](const Screen& screen) { return screen == expected; },
                              std::chrono::seconds(3)))
        << c.name << " shown:\n"
        << Shown(tmux_.Capture()) << "expected:\n"
        << Shown(expected);
  }
  tmux_.Press("Escape");
  EXPECT_TRUE(tmux_.WaitForText("status=0"));
}

// A resize while paced output streams: once the page is done, the terminal shows the PC's
// screen as cleanly as after a resize at the pause. The second run starts on row 1 too.
TEST_F(TerminalPaint, AResizeDuringOutputShowsThePcScreen) {
  folder_.Write("art.ans", ColouredLines(30));
  Show("art.ans");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  Screen pc = tmux_.Capture();
  tmux_.Press("Escape");
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  tmux_.Run("clear; echo; VUEPAGE=--bps=19200 vuepage art.ans");
  // The first run's lines stay on the screen until the clear, so the second run is known to
  // stream only once its blank first row is there too.
  ASSERT_TRUE(tmux_.WaitFor([](const Screen& screen) {
    return !screen.empty() && screen[0].empty() && ScreenHas(screen, "Line 05");
  }));
  tmux_.Resize(100, 36);
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  Screen expected = AfterResize(pc, 100, 36);
  EXPECT_TRUE(tmux_.WaitFor([&](const Screen& screen) { return screen == expected; },
                            std::chrono::seconds(3)))
      << "shown:\n"
      << Shown(tmux_.Capture()) << "expected:\n"
      << Shown(expected);
  tmux_.Press("Escape");
}

struct TermCase {
  const char* name;
  const char* term;
  int status;
  // Sequences this terminal must never be sent.
  std::vector<std::string> never;
};

void PrintTo(const TermCase& c, std::ostream* out) {
  *out << c.name;
}

// Whatever TERM names, the terminal gets only what its terminfo entry offers: no colour
// where it has none, no erase-characters or column address where they are missing; one
// that cannot place its cursor is refused with status 2 before anything is sent.
class TerminalTypes : public ::testing::TestWithParam<TermCase> {};

TEST_P(TerminalTypes, SendsOnlyWhatTheTerminalCanDo) {
  const TermCase& c = GetParam();
  TemporaryFolder folder;
  std::string lines = ColouredLines(8);
  folder.Write("art.ans", lines.substr(0, lines.find('\x1a')) + "\x1b[2J\x1b[5Cend\r\n");
  PtyProcess pty(25, 100,
                 ExecVuepage({(folder.Path() / "art.ans").string()},
                             {{"LC_ALL", "C.UTF-8"}, {"COLORTERM", ""}, {"TERM", c.term}}));
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), c.status);
  const std::string& output = pty.Output();
  if (c.status == 2) {
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("vuepage: "), std::string::npos) << output;
    return;
  }
  EXPECT_EQ(FirstForeignBytes(output), std::nullopt);
  for (const auto& pattern : c.never) {
    EXPECT_FALSE(std::regex_search(output, std::regex(pattern))) << pattern;
  }
  EXPECT_NE(output.find("end"), std::string::npos);
}

// Patterns of what each must never get: erase characters, column address, repeat, colours
// of a depth it lacks, the alternate screen.
const char* const kEraseCharacters = "\x1b\\[[0-9]*X";
const char* const kColumnAddress = "\x1b\\[[0-9]*G";
const char* const kRepeat = "\x1b\\[[0-9]*b";
const char* const kAnyColour = "\x1b\\[([0-9]+;)*(3[0-9]|4[0-9]|9[0-7]|10[0-7])[;m]";
const char* const kBrightColour = "\x1b\\[([0-9]+;)*(9[0-7]|10[0-7])[;m]";
const char* const kPalette = "\x1b\\[([0-9]+;)*[34]8;5;";
const char* const kTrueColour = "\x1b\\[([0-9]+;)*[34]8;2;";
// Turning one attribute off, which a VT100 cannot: only its reset does.
const char* const kAttributeOff = "\x1b\\[([0-9]+;)*(22|25|27)[;m]";

INSTANTIATE_TEST_SUITE_P(
    Terminfo, TerminalTypes,
    ::testing::Values(
        TermCase{"xterm256", "xterm-256color", 0, {kTrueColour, "\x1b\\[\\?1049h"}},
        TermCase{"screen",
                 "screen",
                 0,
                 {kEraseCharacters, kRepeat, kPalette, kTrueColour, kBrightColour}},
        TermCase{"tmux", "tmux-256color", 0, {kEraseCharacters, kRepeat, kTrueColour}},
        TermCase{"linux", "linux", 0, {kRepeat, kPalette, kTrueColour, kBrightColour}},
        TermCase{"vt100",
                 "vt100",
                 0,
                 {kEraseCharacters, kColumnAddress, kRepeat, kAnyColour, kAttributeOff}},
        TermCase{"dumb", "dumb", 2, {}}, TermCase{"unset", "", 2, {}},
        TermCase{"unknown", "no-such-terminal", 2, {}}),
    [](const ::testing::TestParamInfo<TermCase>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace host::terminal::testing
