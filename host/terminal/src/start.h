#pragma once

#include <optional>
#include <vector>

#include "host/terminal/key_input.h"
#include "pc/bios/keyboard.h"
#include "signal_watch.h"
#include "terminal_guard.h"
#include "tty.h"

namespace host::terminal {

// What the terminal said before the program starts: where its cursor stands, and the keys
// the user typed ahead, which wait in the type-ahead ring as on a PC.
struct StartReport {
  std::optional<CursorReport> cursor;
  std::vector<pc::bios::Key> typeAhead;
  bool breakPending = false;
};

// Asks for the cursor position and waits a short while for the answer; a terminal that
// gives none leaves the cursor unknown.
StartReport AskCursorPosition(const Tty& tty, SignalWatch& signals, TerminalGuard& guard,
                              KeyInput& input);

// Sends the reset and then a position request, and waits for the answer, which says the
// terminal has read everything before it; false when none came in time. Keys typed
// meanwhile are dropped: the PC they were typed at has ended.
bool ConfirmReset(const Tty& tty, SignalWatch& signals, TerminalGuard& guard, KeyInput& input);

}  // namespace host::terminal
