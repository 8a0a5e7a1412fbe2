#pragma once

#include <string>

#include "host/terminal/painter.h"
#include "pc/machine/machine.h"

namespace host::terminal {

// The smallest the terminal was during a run, and its size at the end, against the PC's.
struct RunFit {
  TerminalSize pc{25, 80};
  TerminalSize fewest{25, 80};
  TerminalSize final{25, 80};
};

// Writes the notices of a run on standard error, once the terminal is the shell's again,
// so that no frame paints over them, and returns the run's status: 255 ended from the
// keyboard, 74 after a host read error or a failed write of redirected standard output,
// else the program's exit code.
int StatusAfter(const std::string& programName, const pc::machine::Outcome& outcome,
                const RunFit& fit);

}  // namespace host::terminal
