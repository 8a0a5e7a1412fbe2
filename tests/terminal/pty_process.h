#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::terminal::testing {

// A child process on a pty of its own, its controlling terminal and its standard input,
// output and error, with the test as the terminal: it reads everything the child writes
// and answers each cursor position request with `cursorReport`.
class PtyProcess {
 public:
  PtyProcess(int rows, int columns, const std::function<int()>& body,
             std::string cursorReport = "\x1b[1;1R");
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void Send(std::string_view bytes) const;
  // Reads until `text` has arrived at or after offset `from`; false after the timeout.
  bool ReadUntil(std::string_view text, size_t from = 0,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads until the child ends and returns its wait status; empty after the timeout.
  std::optional<int> Finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Resize(int rows, int columns) const;

  const std::string& Output() const { return output_; }
  termios Modes() const;
  // The modes the pty had before the child started, which may change them at once.
  const termios& StartModes() const { return startModes_; }

 private:
  void ReadFor(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string cursorReport_;
  std::string output_;
  size_t answered_ = 0;
  termios startModes_{};
};

// Field by field: the structure has padding, which a byte comparison would read.
bool SameModes(const termios& a, const termios& b);

// A body that runs the command under test with these arguments and environment settings.
std::function<int()> ExecVuepage(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment);

}  // namespace host::terminal::testing
