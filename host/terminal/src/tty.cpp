/*
 * Finds the user's terminal and carries bytes to and from it, hiding partial writes and
 * interrupted calls from its callers. Waiting is kept apart from reading: Wait reports what is
 * ready, and ReadAvailable then takes what is there without blocking. The object closes its input
 * descriptor only if it opened it, and never closes standard output.
 */
#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace host::terminal {

namespace {

// O_NOCTTY keeps the opened terminal from becoming the controlling one, and O_CLOEXEC keeps the
// descriptor out of programs started by exec.
int OpenTerminal(const char* path) {
  return open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

std::optional<Tty> Tty::Open() {
  if (isatty(STDOUT_FILENO)) {
    const char* name = ttyname(STDOUT_FILENO);
    // Standard output may be open for writing only, so keys get a descriptor of their own; if that
    // fails, both directions share descriptor 1, which is not owned.
    int input = name ? OpenTerminal(name) : -1;
    if (input >= 0) return Tty(input, STDOUT_FILENO, true);
    return Tty(STDOUT_FILENO, STDOUT_FILENO, false);
  }
  int terminal = OpenTerminal("/dev/tty");
  if (terminal < 0) return std::nullopt;
  return Tty(terminal, terminal, true);
}

// Ownership leaves the source, so the descriptor is closed once, by the last holder.
Tty::Tty(Tty&& other) noexcept
    : inputFd_(other.inputFd_),
      outputFd_(other.outputFd_),
      ownsInput_(std::exchange(other.ownsInput_, false)) {}

Tty::~Tty() {
  if (ownsInput_) close(inputFd_);
}

std::optional<TerminalSize> Tty::Size() const {
  winsize size{};
  // A terminal that does not know its size may report zeros, which count as unknown, so a returned
  // size is at least 1 by 1.
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

bool Tty::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t written = write(outputFd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      // A full non-blocking terminal is waited for without a limit, and the bytes still unsent are
      // then tried again.
      pollfd writable{outputFd_, POLLOUT, 0};
      poll(&writable, 1, -1);
      continue;
    }
    return false;
  }
  return true;
}

// Reads only what poll says is there, and gives up at a signal, so that no read can block:
// in the shell's cooked mode, after a stop, a read would otherwise wait for a whole line.
std::string Tty::ReadAvailable() const {
  std::string bytes;
  char buffer[4096];
  pollfd readable{inputFd_, POLLIN, 0};
  while (poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN) != 0) {
    ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

Readiness Tty::Wait(int wakeFd, std::optional<Clock::time_point> until) const {
  std::array<pollfd, 2> fds = {{{inputFd_, POLLIN, 0}, {wakeFd, POLLIN, 0}}};
  timespec timeout{};
  if (until) {
    // A deadline already past becomes zero, which makes ppoll look once and return; a negative
    // time would be refused. 1.5 s left becomes 1 s and 500,000,000 ns.
    auto left = std::max(Clock::duration::zero(), *until - Clock::now());
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  }
  Readiness ready;
  // A timeout, a signal and an error all return with nothing ready, so callers check their own
  // deadline and call again.
  if (ppoll(fds.data(), fds.size(), until ? &timeout : nullptr, nullptr) <= 0) return ready;
  ready.input = (fds[0].revents & POLLIN) != 0;
  ready.hungUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  ready.wake = (fds[1].revents & POLLIN) != 0;
  return ready;
}

}  // namespace host::terminal
