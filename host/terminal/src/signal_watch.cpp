/*
 * Signal handlers record each arrival in file-scope atomics and write a byte to a pipe, so a poll
 * on WakeFd wakes and Take collects what came. A handler is given no object, so this state is
 * shared by the whole process and one watch at a time can use it. StopHere and EndBy briefly or
 * finally put the default action back and raise the signal.
 */
#include "signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace host::terminal {

namespace {

std::atomic<int> breakPending = 0;
std::atomic<int> resizePending = 0;
std::atomic<int> stopPending = 0;
std::atomic<int> continuePending = 0;
std::atomic<int> endPending = 0;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use these");
int wakePipe[2] = {-1, -1};

void OnSignal(int signalNumber) {
  int savedErrno = errno;
  if (signalNumber == SIGINT) {
    ++breakPending;
  } else if (signalNumber == SIGWINCH) {
    resizePending = 1;
  } else if (signalNumber == SIGTSTP) {
    stopPending = 1;
  } else if (signalNumber == SIGCONT) {
    continuePending = 1;
  } else {
    int none = 0;
    // The first terminating signal wins: SIGTERM (15) followed by SIGHUP leaves 15.
    endPending.compare_exchange_strong(none, signalNumber);
  }
  // A full pipe fails this write harmlessly, as it is already readable.
  char byte = 0;
  (void)!write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch() {
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make the signal pipe");
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kWatched.size(); ++i) {
    action.sa_handler = kWatched[i] == SIGPIPE ? SIG_IGN : OnSignal;
    sigaction(kWatched[i], &action, &previous_[i]);
  }
}

SignalWatch::~SignalWatch() {
  // Handlers go before the pipe closes, or one could write to a reused descriptor.
  for (size_t i = 0; i < kWatched.size(); ++i) sigaction(kWatched[i], &previous_[i], nullptr);
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}

int SignalWatch::WakeFd() const {
  return wakePipe[0];
}

SignalsSeen SignalWatch::Take() {
  char drain[64];
  // Drained before the flags are read: a signal landing in between leaves its byte, so the next
  // poll still wakes.
  while (read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  SignalsSeen seen;
  seen.breaks = breakPending.exchange(0);
  seen.resized = resizePending.exchange(0) != 0;
  seen.stop = stopPending.exchange(0) != 0;
  seen.continued = continuePending.exchange(0) != 0;
  seen.endWith = endPending.exchange(0);
  return seen;
}

void SignalWatch::StopHere() {
  struct sigaction stopByDefault {};
  stopByDefault.sa_handler = SIG_DFL;
  sigemptyset(&stopByDefault.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stopByDefault, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // The handler for SIGCONT has set this by now; its byte stays, so the next Take may find
  // nothing.
  continuePending = 0;
}

void SignalWatch::EndBy(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  std::_Exit(128 + signalNumber);
}

}  // namespace host::terminal
