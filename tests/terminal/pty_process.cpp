/*
 * Runs a child on a new pseudo-terminal and plays the terminal from the test's side. The
 * constructor forks and runs the body in the child; output is gathered only while ReadUntil or
 * Finish is waiting, both through ReadFor, which also answers cursor requests. The parent keeps
 * the slave end open too, so the modes can still be read once the child has ended.
 */
#include "pty_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "tool_run.h"

namespace host::terminal::testing {

namespace {
constexpr std::string_view kCursorRequest = "\x1b[6n";
}

PtyProcess::PtyProcess(int rows, int columns, const std::function<int()>& body,
                       std::string cursorReport)
    : cursorReport_(std::move(cursorReport)) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  tcgetattr(slave_, &startModes_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    // Only a session leader without a controlling terminal can take one, so this comes before
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave_, fd);
    // A slave numbered 0 to 2 is itself a standard stream and must stay open.
    if (slave_ > STDERR_FILENO) close(slave_);
    _exit(body());
  }
}

PtyProcess::~PtyProcess() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtyProcess::Send(std::string_view bytes) const {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the pty");
  }
}

void PtyProcess::ReadFor(std::chrono::milliseconds wait) {
  pollfd readable{master_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return;
  char buffer[4096];
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count <= 0) return;
  output_.append(buffer, static_cast<size_t>(count));
  // Searching the whole output finds a request split over two reads. One at offset 0 moves
  // answered_ to 4, so it is answered once.
  for (size_t at; (at = output_.find(kCursorRequest, answered_)) != std::string::npos;) {
    answered_ = at + kCursorRequest.size();
    Send(cursorReport_);
  }
}

bool PtyProcess::ReadUntil(std::string_view text, size_t from, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output_.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ReadFor(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<int> PtyProcess::Finish(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // Reading while waiting matters: a child blocked on a full pty would never exit.
  while (waitpid(child_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ReadFor(std::chrono::milliseconds(10));
  }
  // The pid is reaped and may be reused, so the destructor must not signal it.
  child_ = -1;
  size_t before;
  // Last words can still sit in the pty; read until a pass adds nothing.
  do {
    before = output_.size();
    ReadFor(std::chrono::milliseconds(0));
  } while (output_.size() != before);
  return status;
}

void PtyProcess::Resize(int rows, int columns) const {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

termios PtyProcess::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::function<int()> ExecVuepage(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  // Captured by copy, as the body may outlive the arguments. It runs after the fork, so setenv
  // leaves the test's own environment alone.
  return [arguments, environment] {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::string binary = VuepageBinary();
    std::vector<char*> argv = {binary.data()};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only if execv fails; the child then exits with 127, as a shell reports a command not
    // found.
    return 127;
  };
}

}  // namespace host::terminal::testing
