#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Runs the program on a PC shown on the user's terminal, which is standard output if that
// is a terminal and otherwise the controlling terminal, with DOS standard output going to
// standard output unchanged. The PC is 80 columns by `options.rows` and starts at the
// terminal's cursor; `config` gives everything else (video mode, ANSI driver, files,
// arguments). Returns the program's exit code; 2 with a message on standard error when
// there is no terminal or the front end fails. The terminal is restored on every way out;
// a terminating signal ends the process by that signal after restoring it.
int RunOnTerminal(const TerminalOptions& options, pc::machine::MachineConfig config,
                  const pc::machine::Program& program);

}  // namespace host::terminal
