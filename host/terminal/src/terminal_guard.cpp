#include "terminal_guard.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {

namespace {

// How long after the modes come back a signal key still leaves the output alone.
constexpr std::chrono::nanoseconds kResetSettle = std::chrono::milliseconds(20);

constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                              SIGABRT, SIGTRAP, SIGSYS};

// One guard at a time; the handler may only touch what is here.
struct Saved {
  int inputFd = -1;
  int outputFd = -1;
  termios modes{};
  volatile sig_atomic_t active = 0;
  bool guarded = false;
  std::array<struct sigaction, kFatalSignals.size()> previous{};
};
Saved saved;

// A signal key typed once the terminal's modes are back makes the kernel throw away what
// the terminal has not read yet, the reset included. So the reset is written while the keys
// are still plain bytes, and the modes come back once it has drained; where the terminal
// has not confirmed it read the reset, for a while longer a signal key only signals.
void RestoreDrained(bool confirmed) {
  (void)!write(saved.outputFd, kResetSequence.data(), kResetSequence.size());
  tcdrain(saved.outputFd);
  if (!confirmed) {
    termios keepOutput = saved.modes;
    keepOutput.c_lflag |= NOFLSH;
    tcsetattr(saved.inputFd, TCSADRAIN, &keepOutput);
    timespec settle{0, kResetSettle.count()};
    while (nanosleep(&settle, &settle) != 0 && errno == EINTR) {
    }
  }
  tcsetattr(saved.inputFd, TCSADRAIN, &saved.modes);
}

// A fatal signal restores at once, since output that cannot drain must not block the
// handler.
void RestoreNow() {
  (void)!write(saved.outputFd, kResetSequence.data(), kResetSequence.size());
  tcsetattr(saved.inputFd, TCSANOW, &saved.modes);
}

enum class Way { Now, Drained, Confirmed };

void RestoreSaved(Way way) {
  if (!saved.active) return;
  saved.active = 0;
  if (way == Way::Now) {
    RestoreNow();
  } else {
    RestoreDrained(way == Way::Confirmed);
  }
}

void OnFatalSignal(int signalNumber) {
  int savedErrno = errno;
  RestoreSaved(Way::Now);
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
  if (saved.guarded) throw std::logic_error("the terminal is already guarded");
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
  saved.guarded = true;
}

TerminalGuard::~TerminalGuard() {
  Restore();
  saved.guarded = false;
}

void TerminalGuard::Suspend(bool confirmed) {
  RestoreSaved(confirmed ? Way::Confirmed : Way::Drained);
}

// The modes saved at the start stay the ones to give back: a terminal continued after a
// SIGSTOP may still be in raw mode, and reading its modes now would save those.
void TerminalGuard::Resume() {
  saved.active = 1;
  SetRaw();
}

void TerminalGuard::TakeRaw() {
  saved.active = 1;
  if (!SetRaw()) {
    RestoreSaved(Way::Now);
    throw std::runtime_error(std::string("cannot set the terminal modes: ") + std::strerror(errno));
  }
}

void TerminalGuard::Restore(bool confirmed) {
  RestoreSaved(confirmed ? Way::Confirmed : Way::Drained);
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &saved.previous[i], nullptr);
  }
}

}  // namespace host::terminal
