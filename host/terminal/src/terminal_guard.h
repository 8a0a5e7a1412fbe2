#pragma once

#include <termios.h>

#include <string_view>

namespace host::terminal {

// What the terminal is sent last on every way out: default colours and a visible cursor.
constexpr std::string_view kResetSequence = "\x1b[0m\x1b[?25h";

// Puts the terminal in raw mode for each run and gives back its modes on every way out:
// Restore, the destructor (an exception unwinding), or a fatal signal such as a crash or
// an abort, whose handler restores and then lets the signal do what it did before.
class TerminalGuard {
 public:
  // Saves the terminal's modes; it stays in them until TakeRaw.
  TerminalGuard(int inputFd, int outputFd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Idempotent; writes the reset sequence, then the saved modes once output has drained.
  // `confirmed`: the terminal has said it read the reset (ConfirmReset), so no signal key
  // can throw it away any more.
  void Restore(bool confirmed = false);
  // Raw mode, or an exception with the reason when the terminal refuses it.
  void TakeRaw();
  // Gives the terminal back as Restore does, between runs and for a stop; Resume takes raw
  // mode again.
  void Suspend(bool confirmed = false);
  void Resume();
};

}  // namespace host::terminal
