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
// signals, paces output and rings the bell. A second Ctrl-C or Ctrl-Break within a second
// of the first, or while the first still waits for the program, ends the run
// (pc::machine::EndedByHost).
class TerminalHost : public pc::machine::Host {
 public:
  TerminalHost(TerminalParts parts, Painter painter, uint32_t bitsPerSecond, bool breakPending,
               TerminalSize size);

  void AtKeyWait(pc::machine::Machine& machine) override;
  uint64_t PollInterval() const override { return pacer_.PollInterval(); }
  void Poll(pc::machine::Machine& machine) override;
  void Bell() override;

  // Watches the machine's screen, which must be done before the program runs.
  void Attach(pc::machine::Machine& machine);
  // The last frame once the program has ended, and the cursor put where the shell's prompt
  // belongs.
  void Finish(pc::machine::Machine& machine);
  // The fewest terminal columns and rows of the run, for the notices after it.
  int FewestColumns() const { return fewestColumns_; }
  int FewestRows() const { return fewestRows_; }

 private:
  void Frame(pc::machine::Machine& machine);
  void Flush();
  void Leave(pc::machine::Machine& machine);
  void Await(pc::machine::Machine& machine, std::optional<Clock::time_point> until);
  void Deliver(pc::machine::Machine& machine, const std::vector<KeyEvent>& events);
  void DeliverKey(pc::machine::Machine& machine, pc::bios::Key key);
  void UserBreak(pc::machine::Machine& machine, std::optional<pc::bios::Key> ctrlC);
  void Answer(pc::machine::Machine& machine, const SignalsSeen& seen);
  void StopAndContinue(pc::machine::Machine& machine);
  void Continue(pc::machine::Machine& machine);
  void TakeSize();
  void Pace(pc::machine::Machine& machine);
  [[noreturn]] void EndBySignal(pc::machine::Machine* machine, int signalNumber);

  TerminalParts parts_;
  Painter painter_;
  Pacer pacer_;
  bool breakPending_;
  // A Ctrl-C the full ring dropped still counts as one the program has not acted on.
  bool droppedCtrlC_ = false;
  std::optional<Clock::time_point> lastBreak_;
  TerminalSize size_;
  int fewestColumns_;
  int fewestRows_;
  std::string out_;
  Clock::time_point lastFrame_{};
  Clock::time_point lastLook_{};
  Clock::time_point lastBell_{};
};

}  // namespace host::terminal
