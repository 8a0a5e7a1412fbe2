// vuepage on a real terminal: tmux runs it in an interactive shell, the test types keys and
// reads the screen back, glyphs and colours.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "sauce/sauce_fixture.h"
#include "tmux_terminal.h"
#include "tool_run.h"

namespace host::terminal::testing {
namespace {

constexpr std::string_view kPrompt = "Press a key. <ESC> to exit.";
constexpr int kRows = 30;
// Printed after the command ends; the command line itself never holds the text "status=".
constexpr std::string_view kPrintStatus = "; printf '%s=%d\\n' status $?";

class TerminalSession : public ::testing::Test {
 protected:
  void Show(const std::string& arguments, const std::vector<std::string>& keysAfter = {}) {
    tmux_.Run("vuepage " + arguments + std::string(kPrintStatus), keysAfter);
  }

  TemporaryFolder folder_;
  TmuxTerminal tmux_{80, kRows, folder_.Path()};
};

std::string LineText(int line) {
  char text[32];
  std::snprintf(text, sizeof text, "Line %02d  blue ", line);
  return text + std::string("\u2591\u2592\u2593\u2588");
}

TEST_F(TerminalSession, PagesAColouredFileAndGivesThePromptBack) {
  folder_.Write("art.ans", ColouredLines(30));
  Show("art.ans");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  Screen page = tmux_.Capture();
  for (int line = 1; line <= 22; ++line) EXPECT_EQ(page[line], LineText(line)) << line;
  EXPECT_EQ(page[23], "");
  EXPECT_EQ(page[24], kPrompt);
  Screen colours = tmux_.Capture(true);
  EXPECT_NE(colours[24].find("\x1b[38;2;170;0;0m"), std::string::npos) << colours[24];
  EXPECT_NE(colours[1].find("\x1b[38;2;85;255;85m"), std::string::npos) << colours[1];
  EXPECT_NE(colours[1].find("\x1b[48;2;0;0;170m"), std::string::npos) << colours[1];

  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText("status="));
  Screen rest = tmux_.Capture();
  for (int line = 23; line <= 30; ++line) EXPECT_EQ(rest[line - 23], LineText(line)) << line;
  EXPECT_EQ(rest[8], "status=0");
  EXPECT_EQ(rest[9], "$");
  EXPECT_FALSE(ScreenHas(rest, "after the end"));
}

TEST_F(TerminalSession, EscapeLeavesThePageAndThePromptOnScreen) {
  folder_.Write("art.ans", ColouredLines(30));
  Show("art.ans");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  tmux_.Press("Escape");
  ASSERT_TRUE(tmux_.WaitForText("status="));
  Screen screen = tmux_.Capture();
  EXPECT_EQ(screen[1], LineText(1));
  EXPECT_EQ(screen[22], LineText(22));
  EXPECT_EQ(screen[24], kPrompt);
  EXPECT_EQ(screen[25], "status=0");
}

TEST_F(TerminalSession, OneArrowKeyAnswersTwoPauses) {
  folder_.Write("art.ans", ColouredLines(70));
  Show("art.ans");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  tmux_.Press("Up");
  ASSERT_TRUE(tmux_.WaitForText("Line 45"));
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  Screen screen = tmux_.Capture();
  EXPECT_EQ(screen[0], LineText(45));
  EXPECT_EQ(screen[21], LineText(66));
  EXPECT_EQ(screen[23], kPrompt);
  tmux_.Press("Escape");
  EXPECT_TRUE(tmux_.WaitForText("status=0"));
}

TEST_F(TerminalSession, KeysTypedAheadAnswerLaterPauses) {
  folder_.Write("art.ans", ColouredLines(70));
  Show("art.ans", {"Space", "Space"});
  ASSERT_TRUE(tmux_.WaitForText("Line 45"));
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  EXPECT_EQ(tmux_.Capture()[0], LineText(45));
  tmux_.Press("Space");
  EXPECT_TRUE(tmux_.WaitForText("status=0"));
}

TEST_F(TerminalSession, UsageLineAppearsUnderTheCommandLine) {
  tmux_.Run("echo one; echo two");
  ASSERT_TRUE(tmux_.WaitForPromptAfter("echo one; echo two"));
  Show("");
  ASSERT_TRUE(tmux_.WaitForText("status="));
  Screen screen = tmux_.Capture();
  EXPECT_EQ(screen[0], "$ echo one; echo two");
  EXPECT_EQ(screen[1], "one");
  EXPECT_EQ(screen[2], "two");
  EXPECT_EQ(screen[3].rfind("$ ", 0), 0u);
  EXPECT_EQ(screen[4], "");
  EXPECT_EQ(screen[5], "VUEPAGE [filename]");
  EXPECT_EQ(screen[6], "vuepage: no FILE given (vuepage --help says more)");
  EXPECT_EQ(screen[7], "status=64");
}

// The screen and keys stay on the terminal; DOS standard output gets the file's line bytes
// unchanged, escapes included, and the line ends go to the screen.
TEST_F(TerminalSession, RedirectedOutputGoesToTheFile) {
  std::string art = ColouredLines(30);
  folder_.Write("art.ans", art);
  Show("art.ans > out.bin");
  ASSERT_TRUE(tmux_.WaitForText(kPrompt));
  EXPECT_EQ(tmux_.Capture()[24], kPrompt);
  tmux_.Press("Space");
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  std::string expected;
  for (char byte : art.substr(0, art.find('\x1a'))) {
    if (byte != '\r' && byte != '\n') expected += byte;
  }
  EXPECT_EQ(folder_.Read("out.bin"), expected);
}

// The notice waits for the end of the run, so that no frame paints over it.
TEST(TerminalSessionNarrow, ShowsTheLeftPartWithOneNoticeAfterTheRun) {
  TemporaryFolder folder;
  TmuxTerminal tmux(40, kRows, folder.Path());
  std::string wide;
  for (int line = 1; line <= 30; ++line) {
    wide += "\x1b[1;33mRow " + std::to_string(10 + line) + std::string(50, '=') + "cut\r\n";
  }
  folder.Write("wide.ans", wide);
  tmux.Run("vuepage wide.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  Screen screen = tmux.Capture();
  const std::string notice = "vuepage: only 40 of the 80 columns fit";
  EXPECT_FALSE(ScreenHas(screen, notice));
  auto first = std::find(screen.begin(), screen.end(), "Row 11" + std::string(34, '='));
  ASSERT_LT(first + 21, screen.end());
  EXPECT_EQ(*(first + 21), "Row 32" + std::string(34, '='));
  EXPECT_FALSE(ScreenHas(screen, "cut"));
  tmux.Press("Space");
  ASSERT_TRUE(tmux.WaitForText("status=0"));
  screen = tmux.Capture();
  auto status = std::find(screen.begin(), screen.end(), "status=0");
  ASSERT_NE(status, screen.begin());
  EXPECT_EQ(*(status - 1), notice);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), notice), 1);
}

struct LfFileCase {
  const char* name;
  std::string setting;
  bool note;  // the line on standard error that says the file was paged as CR LF
};

class LfFile : public ::testing::TestWithParam<LfFileCase> {};

// The rows run together, so that a line the terminal wrapped reads whole.
std::string Joined(const Screen& screen) {
  std::string text;
  for (const auto& row : screen) text += row;
  return text;
}

// A file with Linux line ends pages like its CR LF twin, by default with a note after the
// run; asked for by name, without one.
TEST_P(LfFile, PagesLikeItsCrLfTwin) {
  TemporaryFolder folder;
  std::string art = ColouredLines(30);
  std::string lfOnly;
  for (char byte : art) {
    if (byte != '\r') lfOnly += byte;
  }
  folder.Write("lf.ans", lfOnly);
  TmuxTerminal tmux(80, kRows, folder.Path());
  tmux.Run(GetParam().setting + "vuepage lf.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  Screen page = tmux.Capture();
  for (int line = 1; line <= 22; ++line) EXPECT_EQ(page[line], LineText(line)) << line;
  EXPECT_EQ(page[24], kPrompt);
  tmux.Press("Escape");
  ASSERT_TRUE(tmux.WaitForText("status=0"));
  const std::string note =
      "vuepage: lf.ans has Linux line ends; paged as CR LF (--line-ends dos shows the DOS view)"
      "status=0";
  EXPECT_EQ(Joined(tmux.Capture()).find(note) != std::string::npos, GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Cases, LfFile,
                         ::testing::Values(LfFileCase{"ByDefault", "", true},
                                           LfFileCase{"AskedFor", "VUEPAGE=--lf-as-crlf ", false},
                                           LfFileCase{"AskedForByName",
                                                      "VUEPAGE='--line-ends crlf' ", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Art made for 40 columns in iCE colour: its record puts the PC in mode 01h, where a line of
// 50 characters wraps at the 40th, and makes the blink bit a bright background.
TEST_F(TerminalSession, VuepageSettingTakesThePcFromTheSauceRecord) {
  vuepage::testing::SauceFields fields;
  fields.width = 40;
  fields.flags = 0x01;
  folder_.Write("narrow.ans", vuepage::testing::ArtWithSauce(
                                  std::string(50, 'x') + "\r\n\x1b[5;44mB\x1b[0m\r\n", fields));
  tmux_.Run("VUEPAGE=--sauce vuepage narrow.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux_.WaitForText("status=0"));
  Screen screen = tmux_.Capture();
  EXPECT_EQ(screen[1], std::string(40, 'x'));
  EXPECT_EQ(screen[2], std::string(10, 'x'));
  Screen colours = tmux_.Capture(true);
  EXPECT_NE(colours[3].find("\x1b[48;2;85;85;255m"), std::string::npos) << colours[3];
  EXPECT_EQ(colours[3].find("\x1b[5m"), std::string::npos) << colours[3];

  // Without the setting the PC keeps its 80 columns.
  tmux_.Run("vuepage narrow.ans");
  EXPECT_TRUE(tmux_.WaitForText(std::string(50, 'x')));
}

struct StopCase {
  const char* name;
  std::string command;
  std::string stopAfter;  // shown before the stop
};

bool PageShown(const Screen& screen, int firstRow) {
  if (static_cast<int>(screen.size()) <= firstRow + 23) return false;
  for (int line = 1; line <= 22; ++line) {
    if (screen[firstRow + line - 1] != LineText(line)) return false;
  }
  return screen[firstRow + 22].empty() && screen[firstRow + 23] == kPrompt;
}

// A stop from outside gives the shell its terminal; `fg` takes raw mode again and paints the
// PC's screen over whatever the shell wrote meanwhile, and the run goes on from there.
TEST(TerminalSessionJobControl, StopFromOutsideThenContinue) {
  const StopCase cases[] = {
      {"at the pause", "vuepage art.ans", std::string(kPrompt)},
      {"during paced output", "vuepage-pc --bps 4800 art.ans", "Line 04"},
  };
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(30));
  for (const auto& stop : cases) {
    SCOPED_TRACE(stop.name);
    TmuxTerminal tmux(80, kRows, folder.Path());
    tmux.Run(stop.command);
    ASSERT_TRUE(tmux.WaitForText(stop.stopAfter));
    pid_t vuepage = ChildOf(tmux.ShellPid());
    ASSERT_GT(vuepage, 0);
    kill(vuepage, SIGTSTP);
    ASSERT_TRUE(tmux.WaitForText("Stopped"));
    tmux.Run("fg");
    ASSERT_TRUE(tmux.WaitFor([](const Screen& screen) { return PageShown(screen, 1); }))
        << "the page is painted again at its place";
    EXPECT_FALSE(ScreenHas(tmux.Capture(), "Stopped"));
    std::string modes = RunTool({"stty", "-a", "-F", tmux.PaneTty()});
    EXPECT_NE(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find("-echo "), std::string::npos) << modes;
    tmux.Press("Escape");
    // Keys typed right behind the Escape would make it an Alt combination.
    for (int wait = 0; wait < 500 && ChildOf(tmux.ShellPid()) > 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tmux.Run("echo status=$?");
    EXPECT_TRUE(tmux.WaitForText("status=0"));
  }
}

struct WayOut {
  const char* name;
  std::string arguments;
  std::function<void(TmuxTerminal&)> act;
  int status;
};

void AtPause(TmuxTerminal& tmux, const std::string& key) {
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  tmux.Press(key);
}

void SignalAtPause(TmuxTerminal& tmux, int signalNumber) {
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  pid_t vuepage = ChildOf(tmux.ShellPid());
  ASSERT_GT(vuepage, 0);
  kill(vuepage, signalNumber);
}

// Every way out leaves the terminal's modes as they were, with the program's exit status
// (or the signal's).
TEST(TerminalSessionWaysOut, ModesAreRestored) {
  const WayOut ways[] = {
      {"end of file", "short.ans", [](TmuxTerminal&) {}, 0},
      {"escape", "art.ans", [](TmuxTerminal& t) { AtPause(t, "Escape"); }, 0},
      {"usage", "", [](TmuxTerminal&) {}, 64},
      {"missing file", "missing.ans", [](TmuxTerminal&) {}, 66},
      {"ctrl-c during output", "long.txt",
       [](TmuxTerminal& t) {
         ASSERT_TRUE(t.WaitForText("abcdefghij"));
         t.Press("C-c");
       },
       255},
      {"ctrl-backslash at the pause", "art.ans", [](TmuxTerminal& t) { AtPause(t, "C-\\"); }, 255},
      {"SIGINT at the pause", "art.ans", [](TmuxTerminal& t) { SignalAtPause(t, SIGINT); }, 255},
      {"SIGTERM", "art.ans", [](TmuxTerminal& t) { SignalAtPause(t, SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", "art.ans", [](TmuxTerminal& t) { SignalAtPause(t, SIGHUP); }, 128 + SIGHUP},
  };
  TemporaryFolder folder;
  folder.Write("short.ans", ColouredLines(5));
  folder.Write("art.ans", ColouredLines(30));
  std::string longLine;
  for (int i = 0; i < 1000000; ++i) longLine += "abcdefghij";
  folder.Write("long.txt", longLine);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TmuxTerminal tmux(80, kRows, folder.Path());
    tmux.Run("stty -a > before.txt; vuepage " + way.arguments +
             "; code=$?; stty -a > after.txt; printf '%s=%d\\n' status $code");
    way.act(tmux);
    ASSERT_TRUE(tmux.WaitForText("status="));
    EXPECT_TRUE(ScreenHas(tmux.Capture(), "status=" + std::to_string(way.status)));
    EXPECT_EQ(folder.Read("after.txt"), folder.Read("before.txt"));
  }
}

}  // namespace
}  // namespace host::terminal::testing

namespace host::terminal::testing {
namespace {

struct BreaksAtThePromptCase {
  const char* name;
  std::chrono::milliseconds gap;
  // After the second Ctrl-C: the run ended from the host, or the next page as on DOS.
  bool ended;
};

class BreaksAtThePrompt : public ::testing::TestWithParam<BreaksAtThePromptCase> {};

// At the prompt a Ctrl-C is a key, which shows the next page; a second one within a second
// ends the run whatever the first did.
TEST_P(BreaksAtThePrompt, TwoWithinASecondEndTheRun) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(70));
  TmuxTerminal tmux(80, kRows, folder.Path());
  tmux.Run("vuepage art.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  tmux.Press("C-c");
  ASSERT_TRUE(tmux.WaitForText("Line 44"));
  std::this_thread::sleep_for(GetParam().gap);
  tmux.Press("C-c");
  if (GetParam().ended) {
    ASSERT_TRUE(tmux.WaitForText("status="));
    EXPECT_TRUE(ScreenHas(tmux.Capture(), "status=255"));
    EXPECT_TRUE(ScreenHas(tmux.Capture(), "vuepage: the run was ended from the keyboard"));
  } else {
    ASSERT_TRUE(tmux.WaitForText("Line 66"));
    tmux.Press("Escape");
    ASSERT_TRUE(tmux.WaitForText("status="));
    EXPECT_TRUE(ScreenHas(tmux.Capture(), "status=0"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreaksAtThePrompt,
    ::testing::Values(
        BreaksAtThePromptCase{"ApartByAThirdOfASecond", std::chrono::milliseconds(300), true},
        BreaksAtThePromptCase{"ApartByMoreThanASecond", std::chrono::milliseconds(1200), false}),
    [](const auto& test) { return std::string(test.param.name); });

// True colour black as tmux reports a cell's background.
constexpr std::string_view kBlackBackground = "48;2;0;0;0m";

// With the terminal's own colours light, nothing the shell writes after the run stands in
// black: only the rows the art drew keep it.
TEST(TerminalSessionLightTheme, RowsBelowTheEndKeepTheTerminalsColours) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(5));
  folder.Write("open.ans", "\x1b[44mblue\x1b[0m and the cursor stays on this row");
  TmuxTerminal tmux(80, kRows, folder.Path());
  tmux.SetOption("window-style", "fg=black,bg=white");
  for (const std::string file : {"art.ans", "open.ans"}) {
    SCOPED_TRACE(file);
    // The command line holds the words too, and the last file's rows may still show: the
    // row that ends this run is waited for.
    const std::string end = "and here after " + file;
    std::string command = "clear; vuepage " + file;
    command += "; echo the shell writes here; echo " + end;
    tmux.Run(command);
    ASSERT_TRUE(tmux.WaitFor([&](const Screen& screen) {
      return std::find(screen.begin(), screen.end(), end) != screen.end();
    }));
    Screen colours = tmux.Capture(true);
    Screen text = tmux.Capture();
    auto shell = std::find(text.begin(), text.end(), "the shell writes here");
    ASSERT_NE(shell, text.end());
    for (auto row = static_cast<size_t>(shell - text.begin()); row < colours.size(); ++row) {
      EXPECT_EQ(colours[row].find(kBlackBackground), std::string::npos) << row << colours[row];
    }
    EXPECT_NE(colours[0].find(kBlackBackground), std::string::npos) << "the art keeps its black";
  }
}

// A PC taller than the terminal shows its bottom rows; the user is told once, after the run.
TEST(TerminalSessionShort, TellsOnceAfterTheRunThatRowsDidNotFit) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(30));
  TmuxTerminal tmux(80, 20, folder.Path());
  tmux.Run("VUEPAGE='--rows 25' vuepage art.ans" + std::string(kPrintStatus));
  ASSERT_TRUE(tmux.WaitForText(kPrompt));
  const std::string notice =
      "vuepage: only 20 of the 25 rows fit; each page's top rows are in the scrollback";
  EXPECT_FALSE(ScreenHas(tmux.Capture(), notice));
  tmux.Press("Space");
  ASSERT_TRUE(tmux.WaitForText("status=0"));
  Screen screen = tmux.Capture();
  auto status = std::find(screen.begin(), screen.end(), "status=0");
  ASSERT_NE(status, screen.begin());
  EXPECT_EQ(*(status - 1), notice);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), notice), 1);
}

}  // namespace
}  // namespace host::terminal::testing
