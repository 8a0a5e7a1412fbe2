#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/key_input.h"
#include "host/terminal/painter.h"

namespace host::terminal {

struct Readiness {
  bool input = false;
  bool wake = false;
  bool hungUp = false;
};

// The user's terminal: standard output when that is one, else the controlling terminal
// opened directly. Keys are read from the same terminal, never from standard input.
class Tty {
 public:
  static std::optional<Tty> Open();
  Tty(Tty&& other) noexcept;
  Tty& operator=(Tty&&) = delete;
  ~Tty();

  bool IsStandardOutput() const { return outputFd_ == 1; }
  int InputFd() const { return inputFd_; }
  int OutputFd() const { return outputFd_; }
  std::optional<TerminalSize> Size() const;

  // False when the terminal has gone away.
  bool Write(std::string_view bytes) const;
  // What has arrived, without waiting, in any terminal mode.
  std::string ReadAvailable() const;
  // Waits until a key byte arrives, `wakeFd` becomes readable or `until` passes.
  Readiness Wait(int wakeFd, std::optional<Clock::time_point> until) const;

 private:
  Tty(int inputFd, int outputFd, bool ownsInput)
      : inputFd_(inputFd), outputFd_(outputFd), ownsInput_(ownsInput) {}

  int inputFd_;
  int outputFd_;
  bool ownsInput_;
};

}  // namespace host::terminal
