/*
 * Drives a private tmux server by running one short-lived tmux process per request, and reads its
 * screen back as rows of text. Every request passes through Command, which names the server's
 * socket, and then through RunTool, which waits for the process and returns its output. Nothing is
 * pushed back from tmux, so the waiting methods poll: they capture, test and sleep 20 ms until a
 * deadline. The constructor starts the server and waits for the prompt; the destructor kills the
 * server and then removes its socket.
 */
#include "tmux_terminal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "tool_run.h"

namespace host::terminal::testing {

namespace {

// The process id keeps parallel test processes apart, and the counter keeps terminals within one
// process apart.
std::string UniqueSocket() {
  static std::atomic<int> counter = 0;
  return "vuepage-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TmuxTerminal::TmuxTerminal(int columns, int rows, const std::filesystem::path& folder)
    : socket_(UniqueSocket()) {
  std::string binaryFolder = std::filesystem::path(VuepageBinary()).parent_path().string();
  // The whole string is a shell command: the quoted $PATH and $HOME are expanded by the shell that
  // tmux starts, before env -i empties the environment for bash.
  std::string shell = "env -i PATH=\"" + binaryFolder +
                      ":$PATH\" HOME=\"$HOME\" TERM=tmux-256color LC_ALL=C.UTF-8 "
                      "COLORTERM=truecolor PS1='$ ' bash --norc --noprofile";
  // This starts the server, so it must come before the options and queries below.
  RunTool(Command({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows),
                   "-c", folder.string(), shell}));
  RunTool(Command({"set-option", "-g", "status", "off"}));
  std::string socketPath = RunTool(Command({"display-message", "-p", "#{socket_path}"}));
  socketPath_ = socketPath.substr(0, socketPath.find('\n'));
  WaitForText("$");
}

// The server leaves its socket behind when killed.
TmuxTerminal::~TmuxTerminal() {
  RunTool(Command({"kill-server"}));
  std::error_code ignored;
  std::filesystem::remove(socketPath_, ignored);
}

std::vector<std::string> TmuxTerminal::Command(std::vector<std::string> arguments) const {
  // Options for tmux itself must stand before the subcommand. The empty configuration file keeps
  // the user's own settings out of the tests.
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
  return arguments;
}

void TmuxTerminal::Run(std::string_view command, const std::vector<std::string>& keysAfter) {
  // With -l the text is typed literally, so a command that spells a key name, such as Enter, is
  // not taken for that key.
  RunTool(Command({"send-keys", "-l", std::string(command)}));
  std::vector<std::string> keys = {"send-keys", "Enter"};
  keys.insert(keys.end(), keysAfter.begin(), keysAfter.end());
  RunTool(Command(keys));
}

void TmuxTerminal::Press(const std::string& keyName) {
  RunTool(Command({"send-keys", keyName}));
}

Screen TmuxTerminal::Capture(bool withColours) const {
  std::vector<std::string> arguments = {"capture-pane", "-p"};
  if (withColours) arguments.push_back("-e");
  std::istringstream text(RunTool(Command(arguments)));
  Screen screen;
  for (std::string row; std::getline(text, row);) screen.push_back(row);
  return screen;
}

Screen TmuxTerminal::History() const {
  std::istringstream text(RunTool(Command({"capture-pane", "-p", "-S", "-"})));
  Screen screen;
  for (std::string row; std::getline(text, row);) screen.push_back(row);
  return screen;
}

void TmuxTerminal::Resize(int columns, int rows) {
  RunTool(Command({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)}));
}

void TmuxTerminal::SetOption(const std::string& name, const std::string& value) {
  RunTool(Command({"set-option", "-g", name, value}));
}

bool TmuxTerminal::WaitFor(const std::function<bool(const Screen&)>& ready,
                           std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The time is tested only before a capture, so a timeout of zero returns false without looking
  // at the screen.
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready(Capture())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxTerminal::WaitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  return WaitFor([&](const Screen& screen) { return ScreenHas(screen, text); }, timeout);
}

// The command's own row can scroll off the screen, so the scrollback is searched too.
bool TmuxTerminal::WaitForPromptAfter(std::string_view command,
                                      std::chrono::milliseconds timeout) const {
  std::string commandRow = "$ " + std::string(command);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    Screen history = History();
    // Both searches run from the bottom, so a greater iterator means a higher row. With the rows
    // "$ cmd", "out", "$" and "", last is at offset 1 and ran at offset 3, so the prompt follows
    // the command. Rows are compared whole: tmux trims the prompt's trailing blank, and a command
    // that wraps onto a second row is not found.
    auto last = std::find_if(history.rbegin(), history.rend(),
                             [](const std::string& row) { return !row.empty(); });
    auto ran = std::find(history.rbegin(), history.rend(), commandRow);
    if (last != history.rend() && *last == "$" && ran != history.rend() && ran > last) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

pid_t TmuxTerminal::ShellPid() const {
  // stoi stops at the newline after the number, and throws when the output holds no number.
  return static_cast<pid_t>(std::stoi(RunTool(Command({"display-message", "-p", "#{pane_pid}"}))));
}

std::string TmuxTerminal::PaneTty() const {
  std::string tty = RunTool(Command({"display-message", "-p", "#{pane_tty}"}));
  return tty.substr(0, tty.find('\n'));
}

bool ScreenHas(const Screen& screen, std::string_view text) {
  for (const auto& row : screen) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace host::terminal::testing
