#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"

namespace host::terminal {

struct TerminalOptions {
  // Names the command in messages on standard error.
  std::string programName = "vuepage";
  // The blink bit selects one of the bright backgrounds, as a VGA can be set, instead of
  // blinking.
  bool brightBackgrounds = false;
  // Output paced as a serial line of this speed delivers it; 0 for full speed.
  uint32_t bitsPerSecond = 0;
  // The PC's row count; empty for as many rows as the terminal has.
  std::optional<int> rows;
};

// What one run of the program on the terminal came to.
struct TerminalRun {
  // The program's exit code; 255 when the host ended the run from the keyboard, 74 after a
  // host read error, 2 when the front end failed. The notices about it are written.
  int status = 0;
  pc::machine::Outcome outcome;
};

// The answer at the line between two runs; Failed when the terminal refused raw mode (the
// reason is on standard error).
enum class GoOn { Next, Stop, Break, Failed };

// The user's terminal, which is standard output if that is a terminal and otherwise the
// controlling terminal, for one run of the program or several one after another, as a DOS
// user's FOR loop runs them. DOS standard output goes to standard output when that is not
// the terminal. Between runs, and once the session ends, the terminal is the shell's again:
// its modes, default colours and a visible cursor, and the reset read by the terminal
// before a signal key can throw it away.
class TerminalSession {
 public:
  // The terminal; empty, with the reason on standard error, when there is none or it cannot
  // place its cursor (the command's status is then 2). `programName` names the command in
  // messages.
  static std::unique_ptr<TerminalSession> Open(const std::string& programName);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Runs the program once on a PC of 80 columns by `options.rows` that starts at the
  // terminal's cursor, shown and paced as `options` say; `config` gives everything else (video
  // mode, ANSI driver, files, arguments). The notices of the run (columns or rows that did not fit,
  // a run ended from the keyboard, a read error) are on standard error when it returns. A
  // terminating signal ends the process by that signal after restoring the terminal.
  TerminalRun Run(const TerminalOptions& options, pc::machine::MachineConfig config,
                  const pc::machine::Program& program);

  // Shows `line` on the row under the cursor and waits for a key typed after it appeared:
  // Escape stops, Ctrl-C, Ctrl-\ or SIGINT is a break, any other key goes on. The line is
  // then erased, so that the next run starts where it stood.
  GoOn AskToGoOn(std::string_view line);

  struct Parts;

 private:
  explicit TerminalSession(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

// One run in a session of its own; the status of TerminalRun, or 2 without a terminal.
int RunOnTerminal(const TerminalOptions& options, pc::machine::MachineConfig config,
                  const pc::machine::Program& program);

}  // namespace host::terminal
