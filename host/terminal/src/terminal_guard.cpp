#include "terminal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {

namespace {

constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};

// One guard at a time; the handler may only touch what is here.
struct Saved {
  int inputFd = -1;
  int outputFd = -1;
  termios modes{};
  volatile sig_atomic_t active = 0;
  std::array<struct sigaction, kFatalSignals.size()> previous{};
};
Saved saved;

// `when` is TCSADRAIN on a normal way out, so the last frame is not post-processed; a fatal
// signal uses TCSANOW, since output that cannot drain must not block the handler.
void RestoreSaved(int when) {
  if (!saved.active) return;
  saved.active = 0;
  (void)!write(saved.outputFd, kResetSequence.data(), kResetSequence.size());
  tcsetattr(saved.inputFd, when, &saved.modes);
}

void OnFatalSignal(int signalNumber) {
  int savedErrno = errno;
  RestoreSaved(TCSANOW);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signalNumber) sigaction(signalNumber, &saved.previous[i], nullptr);
  }
  errno = savedErrno;
  raise(signalNumber);
}

termios RawModes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

bool SetRaw() {
  termios raw = RawModes(saved.modes);
  return tcsetattr(saved.inputFd, TCSANOW, &raw) == 0;
}

}  // namespace

TerminalGuard::TerminalGuard(int inputFd, int outputFd) {
  if (saved.active) throw std::logic_error("the terminal is already guarded");
  if (tcgetattr(inputFd, &saved.modes) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal modes: ") +
                             std::strerror(errno));
  }
  saved.inputFd = inputFd;
  saved.outputFd = outputFd;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &saved.previous[i]);
  }
  saved.active = 1;
  if (!SetRaw()) {
    Restore();
    throw std::runtime_error(std::string("cannot set the terminal modes: ") + std::strerror(errno));
  }
}

TerminalGuard::~TerminalGuard() {
  Restore();
}

void TerminalGuard::Suspend() {
  RestoreSaved(TCSADRAIN);
}

// The modes saved at the start stay the ones to give back: a terminal continued after a
// SIGSTOP may still be in raw mode, and reading its modes now would save those.
void TerminalGuard::Resume() {
  saved.active = 1;
  SetRaw();
}

void TerminalGuard::Restore() {
  RestoreSaved(TCSADRAIN);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &saved.previous[i], nullptr);
  }
}

}  // namespace host::terminal
