#pragma once

#include <signal.h>

#include <array>

namespace host::terminal {

// What the signals that arrived since the last look ask the front end to do.
struct SignalsSeen {
  int breaks = 0;          // SIGINTs: the terminal has no Break key
  bool resized = false;    // SIGWINCH
  bool stop = false;       // SIGTSTP: give the terminal back, then stop
  bool continued = false;  // SIGCONT: the terminal may have been used meanwhile
  int endWith = 0;         // a terminating signal: restore the terminal and end by it
};

// Signals the front end answers between its own steps: the handlers only note them and
// wake a poll through a pipe. SIGPIPE is ignored, so a closed pipe fails a write instead.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals are waiting to be taken.
  int WakeFd() const;
  SignalsSeen Take();

  // Gives the signal its default action and raises it, so the process ends as by it.
  [[noreturn]] static void EndBy(int signalNumber);
  // Stops the process as SIGTSTP's default action does and returns once it is continued;
  // the SIGCONT that continued it is not reported.
  void StopHere();

 private:
  static constexpr std::array<int, 15> kWatched = {SIGINT,  SIGWINCH,  SIGTERM, SIGHUP,  SIGQUIT,
                                                   SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU, SIGXFSZ,
                                                   SIGPROF, SIGVTALRM, SIGPIPE, SIGTSTP, SIGCONT};
  std::array<struct sigaction, kWatched.size()> previous_{};
};

}  // namespace host::terminal
