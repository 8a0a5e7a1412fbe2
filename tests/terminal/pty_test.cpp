// vuepage on a pty, with the test as the terminal: every byte the front end sends is read.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "host/terminal/terminal.h"
#include "pty_process.h"
#include "tool_run.h"
#include "vocabulary.h"

namespace host::terminal::testing {
namespace {

constexpr std::string_view kPrompt = "Press a key. <ESC> to exit.";

TEST(Vocabulary, TellsOwnBytesFromForeignOnes) {
  EXPECT_EQ(FirstForeignBytes("\x1b[6n\x1b[3;4H\x1b[0;38;2;170;0;0;48;5;16;5mA\xe2\x96\x91\r\n"
                              "\x1b[12X\x1b[C\b\a\x1b[0m\x1b[?25h"),
            std::nullopt);
  for (std::string_view foreign : {"\x1b]0;x\a", "\033c", "\x1b[?1049h", "\x9b", "\x1b[38;2;1;2;3m",
                                   "\x1b[2J", "\xc2\x9b", "\x1bP"}) {
    EXPECT_NE(FirstForeignBytes(foreign), std::nullopt) << foreign.substr(1);
  }
}

// Everything a file could try on a terminal: titles, the clipboard, hyperlinks, device
// control strings, a full reset, 8-bit controls, reports, key reassignment, the alternate
// screen and mouse reporting, every byte value, and a burst of bells.
std::string HostileFile() {
  std::string bytes;
  const std::string_view attacks[] = {
      "\x1b]0;pwned title\a",
      "\x1b]52;c;cm0gLXJmIH4K\a",
      "\x1b]8;;http://x.invalid/\x1b\\link\x1b]8;;\x1b\\",
      "\x1bP+q544e\x1b\\",
      "\x1bPq#0;2;0;0;0~-\x1b\\",
      "\033c",
      "\x1b[6n",
      "\x1b[0;68;\"dir\";13p",
      "\x1b[?1049h",
      "\x1b[?1000h",
      "\x1b[?2004h\x1b[>c\x1b[21t",
      "\x1b[5n\x1b[?25l\x1b[?7l",
  };
  for (int round = 0; round < 3; ++round) {
    for (auto attack : attacks) bytes += std::string(attack) + "\r\n";
    for (int byte = 0x80; byte <= 0x9F; ++byte) bytes += static_cast<char>(byte);
    bytes += "\r\n";
    for (int byte = 0; byte < 256; ++byte) {
      if (byte != '\r' && byte != '\n' && byte != 0x1A) bytes += static_cast<char>(byte);
    }
    bytes += "\r\n" + std::string(200, '\a') + "\r\n";
  }
  return bytes;
}

// Pages through the file with Space until the program ends. A later page's prompt may stand
// on cells that already show it, so it need not be sent again: a quiet spell is the pause.
std::optional<int> PageToTheEnd(PtyProcess& pty) {
  for (int page = 0; page < 50; ++page) {
    if (auto status = pty.Finish(std::chrono::milliseconds(200))) return status;
    pty.Send(" ");
  }
  return pty.Finish();
}

TEST(PtySafety, HostileFileReachesTheTerminalOnlyAsTheFrontEndsOwnBytes) {
  TemporaryFolder folder;
  folder.Write("hostile.ans", HostileFile());
  const std::vector<std::pair<std::string, std::string>> terminals[] = {
      {{"LC_ALL", "C.UTF-8"}, {"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}},
      {{"LC_ALL", "C.UTF-8"}, {"COLORTERM", ""}, {"TERM", "xterm-256color"}},
      {{"LC_ALL", "C"}, {"COLORTERM", ""}, {"TERM", "xterm"}},
  };
  for (const auto& environment : terminals) {
    SCOPED_TRACE(environment[0].second + " " + environment[2].second);
    PtyProcess pty(25, 80, ExecVuepage({(folder.Path() / "hostile.ans").string()}, environment));
    auto status = PageToTheEnd(pty);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string& output = pty.Output();
    EXPECT_EQ(FirstForeignBytes(output), std::nullopt);
    EXPECT_NE(output.find("]0;pwned title"), std::string::npos) << "shown as plain glyphs";
    // The front end's own two requests: the start's cursor, and at the end the one whose
    // answer says the terminal has read the reset.
    EXPECT_EQ(output.find("\x1b[6n"), 0u);
    size_t confirm = output.find("\x1b[0m\x1b[?25h\x1b[6n");
    ASSERT_NE(confirm, std::string::npos);
    EXPECT_EQ(output.find("\x1b[6n", 1), confirm + 10);
    EXPECT_EQ(output.find("\x1b[6n", confirm + 11), std::string::npos);
    auto bells = std::count(output.begin(), output.end(), '\a');
    EXPECT_GE(bells, 1);
    EXPECT_LE(bells, 3);
  }
}

TEST(PtyResize, AResizeRepaintsThePage) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(30));
  PtyProcess pty(30, 80, ExecVuepage({(folder.Path() / "art.ans").string()}, {}));
  ASSERT_TRUE(pty.ReadUntil(kPrompt));
  size_t before = pty.Output().size();
  pty.Resize(30, 100);
  EXPECT_TRUE(pty.ReadUntil("Line 01", before));
  EXPECT_TRUE(pty.ReadUntil(kPrompt, before));
  pty.Send("\x1b");
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// The front end's own failures: an exception thrown through it, and an abort, which
// only the fatal-signal handler sees.
TEST(PtyRestore, TerminalIsRestoredWhenTheRunFails) {
  struct Failure {
    const char* name;
    pc::machine::Program program;
    bool exits;
  };
  const Failure failures[] = {
      {"exception", [](auto&, auto&) { throw std::runtime_error("boom"); }, true},
      {"abort", [](auto&, auto&) { std::abort(); }, false},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    PtyProcess pty(25, 80, [&] {
      return RunOnTerminal(TerminalOptions{}, pc::machine::MachineConfig{}, failure.program);
    });
    auto status = pty.Finish();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(SameModes(pty.StartModes(), pty.Modes()));
    EXPECT_NE(pty.Output().find("\x1b[0m\x1b[?25h"), std::string::npos);
    if (failure.exits) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
      EXPECT_NE(pty.Output().find("vuepage: boom"), std::string::npos);
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT);
    }
  }
}

TEST(NoTerminal, SaysSoAndExitsWithTwo) {
  TemporaryFolder folder;
  folder.Write("art.ans", ColouredLines(3));
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    _exit(ExecVuepage({(folder.Path() / "art.ans").string()}, {})());
  }
  close(errors[1]);
  std::string message;
  char buffer[256];
  for (ssize_t count; (count = read(errors[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<size_t>(count));
  }
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_EQ(message, "vuepage: no terminal\n");
}

}  // namespace
}  // namespace host::terminal::testing
