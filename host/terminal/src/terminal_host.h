#pragma once

#include <string>
#include <vector>

#include "host/terminal/key_input.h"
#include "host/terminal/pacer.h"
#include "host/terminal/painter.h"
#include "pc/machine/machine.h"
#include "signal_watch.h"
#include "terminal_guard.h"
#include "tty.h"

namespace host::terminal {

// What the front end needs while the program runs, besides the painter's own state.
struct TerminalParts {
  const Tty& tty;
  SignalWatch& signals;
  TerminalGuard& guard;
  KeyInput& input;
};

// The machine's host on a real terminal: paints at key waits and at the frame rate while
// output streams, turns what the terminal sends into keys in the type-ahead ring, answers
// signals, paces output and rings the bell.
class TerminalHost : public pc::machine::Host {
 public:
  TerminalHost(TerminalParts parts, Painter painter, uint32_t bitsPerSecond, bool breakPending);

  void AtKeyWait(pc::machine::Machine& machine) override;
  uint64_t PollInterval() const override { return pacer_.PollInterval(); }
  void Poll(pc::machine::Machine& machine) override;
  void Bell() override;

  // Watches the machine's screen, which must be done before the program runs.
  void Attach(pc::machine::Machine& machine);
  // The last frame, once the program has ended.
  void Finish(pc::machine::Machine& machine) { Frame(machine); }

 private:
  void Frame(pc::machine::Machine& machine);
  void Flush();
  void Await(pc::machine::Machine& machine, std::optional<Clock::time_point> until);
  void Deliver(pc::machine::Machine& machine, const std::vector<KeyEvent>& events);
  void Answer(pc::machine::Machine& machine, const SignalsSeen& seen);
  void Pace(pc::machine::Machine& machine);
  [[noreturn]] void EndBySignal(pc::machine::Machine* machine, int signalNumber);

  TerminalParts parts_;
  Painter painter_;
  Pacer pacer_;
  bool breakPending_;
  std::string out_;
  Clock::time_point lastFrame_{};
  Clock::time_point lastLook_{};
  Clock::time_point lastBell_{};
};

}  // namespace host::terminal
