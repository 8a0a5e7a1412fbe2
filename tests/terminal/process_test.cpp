// The front end's process side on a pty, with the test as the terminal: the way out from
// the keyboard, host read errors, the start-up position answer, and the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "pty_process.h"
#include "tool_run.h"

namespace host::terminal::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPrompt = "Press a key. <ESC> to exit.";
constexpr std::string_view kCursorRequest = "\x1b[6n";
constexpr std::string_view kReset = "\x1b[0m\x1b[?25h";

// Reads what the child writes for a while; the text waited for never comes.
void Drain(PtyProcess& pty, std::chrono::milliseconds wait) {
  pty.ReadUntil("\x01never\x01", 0, wait);
}

struct WayOutCase {
  std::string name;
  // Made by the fixture: "fifo" held open, "zeros" a sparse NUL file; or an absolute path.
  std::string file;
  std::string keys;
};

class WayOutFromTheKeyboard : public ::testing::TestWithParam<WayOutCase> {
 protected:
  void SetUp() override {
    fifo_ = folder_.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    writer_ = open(fifo_.c_str(), O_RDWR);
    ASSERT_GE(writer_, 0);
    int zeros = open((folder_.Path() / "zeros").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(zeros, 0);
    ASSERT_EQ(ftruncate(zeros, off_t{1} << 30), 0);
    close(zeros);
  }
  void TearDown() override { close(writer_); }

  TemporaryFolder folder_;
  std::filesystem::path fifo_;
  int writer_ = -1;
};

// A key typed ahead hides the Ctrl-C behind it from DOS, and the console acts on a break
// only at its next write: the second one ends the run from the host at once.
TEST_P(WayOutFromTheKeyboard, ASecondBreakEndsTheRunWithinASecond) {
  PtyProcess pty(25, 80, ExecVuepage({(folder_.Path() / GetParam().file).string()}, {}));
  ASSERT_TRUE(pty.ReadUntil(kCursorRequest));
  Drain(pty, 300ms);
  size_t sent = pty.Output().size();
  pty.Send(GetParam().keys);
  auto status = pty.Finish(1s);
  ASSERT_TRUE(status.has_value()) << "still running a second after the second break";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255);
  EXPECT_TRUE(SameModes(pty.StartModes(), pty.Modes()));
  const std::string after = pty.Output().substr(sent);
  size_t reset = after.rfind(kReset);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_NE(after.find("vuepage: the run was ended from the keyboard", reset), std::string::npos)
      << "the notice comes after the terminal is restored";
}

INSTANTIATE_TEST_SUITE_P(Cases, WayOutFromTheKeyboard,
                         ::testing::Values(WayOutCase{"FifoCtrlC", "fifo", " \x03\x03"},
                                           WayOutCase{"FifoBreak", "fifo", "\x1c\x1c"},
                                           WayOutCase{"ZerosCtrlC", "zeros", " \x03\x03"},
                                           WayOutCase{"ZerosBreak", "zeros", "\x1c\x1c"},
                                           WayOutCase{"DevZeroCtrlC", "/dev/zero", " \x03\x03"}),
                         [](const auto& test) { return test.param.name; });

// A single Ctrl-C at the head of the ring is DOS's, as ever: the program's own 255, with
// no word from the host.
TEST(WayOutFromTheKeyboardOnce, OneCtrlCIsTheProgramsOwn) {
  TemporaryFolder folder;
  int zeros = open((folder.Path() / "zeros").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(ftruncate(zeros, off_t{1} << 30), 0);
  close(zeros);
  PtyProcess pty(25, 80, ExecVuepage({(folder.Path() / "zeros").string()}, {}));
  ASSERT_TRUE(pty.ReadUntil(kCursorRequest));
  Drain(pty, 200ms);
  pty.Send("\x03");
  auto status = pty.Finish(1s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255);
  EXPECT_EQ(pty.Output().find("ended from the keyboard"), std::string::npos);
}

// Whether the last colour sequence sent is the reset and the cursor was shown after it.
bool EndsReset(const std::string& output) {
  static const std::regex kColour("\x1b\\[[0-9;]*m");
  std::string last;
  for (std::sregex_iterator it(output.begin(), output.end(), kColour), end; it != end; ++it) {
    last = it->str();
  }
  size_t reset = output.rfind(kReset);
  return last == "\x1b[0m" && reset != std::string::npos &&
         output.find("\x1b[?25l", reset) == std::string::npos;
}

// The second Ctrl-C comes while the terminal has not read the end of the run: it must not
// throw the final reset away (a signal key flushes what a terminal has not read). The test
// reads nothing in the gap, as a busy terminal would.
TEST(WayOutFromTheKeyboardTwice, TheFinalResetIsNeverThrownAway) {
  for (int gap : {0, 5, 20, 50, 100}) {
    SCOPED_TRACE(gap);
    PtyProcess pty(25, 80, ExecVuepage({"/dev/zero"}, {}));
    ASSERT_TRUE(pty.ReadUntil(kCursorRequest));
    Drain(pty, 150ms);
    pty.Send("\x03");
    std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    pty.Send("\x03");
    auto status = pty.Finish(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255);
    EXPECT_TRUE(EndsReset(pty.Output()));
    EXPECT_TRUE(SameModes(pty.StartModes(), pty.Modes()));
  }
}

TEST(HostReadError, IsReportedAfterTheTerminalIsRestored) {
  PtyProcess pty(25, 80, ExecVuepage({"/proc/self/mem"}, {}));
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 74);
  const std::string& output = pty.Output();
  size_t reset = output.rfind(kReset);
  ASSERT_NE(reset, std::string::npos);
  EXPECT_NE(
      output.find("vuepage: /proc/self/mem: read error after 0 bytes: Input/output error", reset),
      std::string::npos)
      << output;
}

struct StatusCase {
  std::string name;
  std::vector<std::string> files;  // in the fixture's folder
  int status;
  std::string err;  // written after the terminal is restored; empty for none
};

class StatusOfTheCommand : public ::testing::TestWithParam<StatusCase> {};

// What a script that runs vuepage can tell from its status, and the reason it is told.
TEST_P(StatusOfTheCommand, SaysWhatHappened) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(3));
  std::filesystem::create_directory(folder.Path() / "folder");
  std::vector<std::string> paths;
  for (const auto& file : GetParam().files) paths.push_back((folder.Path() / file).string());
  PtyProcess pty(25, 80, ExecVuepage(paths, {}));
  std::optional<int> status;
  // A quiet spell is a wait for a key: the line between two files.
  for (int wait = 0; wait < 20 && !status; ++wait) {
    status = pty.Finish(200ms);
    if (!status) pty.Send(" ");
  }
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == GetParam().status);
  if (GetParam().err.empty()) return;
  std::string err = GetParam().err;
  for (size_t at; (at = err.find("DIR/")) != std::string::npos;) {
    err.replace(at, 3, folder.Path().string());
  }
  size_t at = pty.Output().find(err);
  ASSERT_NE(at, std::string::npos) << pty.Output();
  EXPECT_NE(pty.Output().rfind(kReset, at), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusOfTheCommand,
    ::testing::Values(
        StatusCase{"Shown", {"art.ans"}, 0, ""},
        StatusCase{
            "Missing", {"nosuch.ans"}, 66, "vuepage: DIR/nosuch.ans: No such file or directory"},
        StatusCase{"Directory", {"folder"}, 66, "vuepage: DIR/folder: Is a directory"},
        StatusCase{"NoFile", {}, 64, "vuepage: no FILE given"},
        StatusCase{"WorstOfSeveral",
                   {"art.ans", "nosuch.ans", "art.ans"},
                   66,
                   "vuepage: DIR/nosuch.ans: No such file or directory"}),
    [](const auto& test) { return test.param.name; });

struct LateAnswerCase {
  std::string name;
  std::vector<std::pair<std::chrono::milliseconds, std::string>> parts;
};

class LateCursorAnswer : public ::testing::TestWithParam<LateAnswerCase> {};

// An answer that comes after the start-up wait is dropped: taken as keys, its ESC would end
// the run at the first prompt, or its characters answer the prompt.
TEST_P(LateCursorAnswer, IsNeverTakenAsKeys) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(30));
  PtyProcess pty(25, 80, ExecVuepage({(folder.Path() / "art.ans").string()}, {}), "");
  ASSERT_TRUE(pty.ReadUntil(kCursorRequest));
  auto asked = std::chrono::steady_clock::now();
  for (const auto& [at, bytes] : GetParam().parts) {
    Drain(pty, std::chrono::duration_cast<std::chrono::milliseconds>(
                   asked + at - std::chrono::steady_clock::now()));
    pty.Send(bytes);
  }
  ASSERT_TRUE(pty.ReadUntil(kPrompt));
  EXPECT_FALSE(pty.Finish(300ms).has_value()) << "the answer was taken as keys";
  size_t before = pty.Output().size();
  pty.Send(" ");
  EXPECT_TRUE(pty.ReadUntil("Line 30", before));
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateCursorAnswer,
                         ::testing::Values(LateAnswerCase{"Whole", {{400ms, "\x1b[24;1R"}}},
                                           LateAnswerCase{"Split",
                                                          {{400ms, "\x1b"}, {500ms, "[24;1R"}}}),
                         [](const auto& test) { return test.param.name; });

// A position past the terminal's edge is taken as its last row and column.
TEST(CursorAnswer, IsClampedToTheTerminal) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(30));
  PtyProcess pty(25, 80, ExecVuepage({(folder.Path() / "art.ans").string()}, {}),
                 "\x1b[99999;99999R");
  ASSERT_TRUE(pty.ReadUntil(kPrompt));
  pty.Send("\x1b");
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(pty.Output().find("999"), std::string::npos);
  EXPECT_NE(pty.Output().find("Line 22"), std::string::npos);
}

struct CommandLineCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string vuepageSetting;
  int status;
  std::string out;  // the start of standard output
  std::string err;
  // Standard output is a device that is always full, so that no write succeeds.
  bool fullOutput = false;
};

class CommandLineWithoutTerminal : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineWithoutTerminal, AnswersOnItsOwn) {
  const auto& c = GetParam();
  int out[2];
  int err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(c.fullOutput ? open("/dev/full", O_WRONLY) : out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    _exit(ExecVuepage(c.arguments, {{"VUEPAGE", c.vuepageSetting}})());
  }
  close(out[1]);
  close(err[1]);
  auto readAll = [](int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return text;
  };
  std::string output = readAll(out[0]);
  std::string errors = readAll(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << errors;
  EXPECT_TRUE(output.starts_with(c.out)) << output;
  EXPECT_EQ(errors, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineWithoutTerminal,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, "", 0, "Usage: vuepage FILE...\n", ""},
        CommandLineCase{"HelpDespiteABadSetting", {"--help"}, "--rows x", 0, "Usage: vuepage", ""},
        CommandLineCase{"Version", {"--version"}, "", 0, "vuepage 0.1", ""},
        CommandLineCase{"HelpToAFullDevice",
                        {"--help"},
                        "",
                        74,
                        "",
                        "vuepage: cannot write to standard output: No space left on device\n",
                        true},
        CommandLineCase{"VersionToAFullDevice",
                        {"--version"},
                        "",
                        74,
                        "",
                        "vuepage: cannot write to standard output: No space left on device\n",
                        true},
        CommandLineCase{"HelpWithMoreGoesToTheProgram",
                        {"--help", "ART.ANS"},
                        "",
                        2,
                        "",
                        "vuepage: no terminal\n"},
        CommandLineCase{"BadSetting",
                        {"ART.ANS"},
                        "--rows x",
                        64,
                        "",
                        "vuepage: VUEPAGE: --rows takes a number from 1 to 255, not 'x'\n"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace host::terminal::testing
