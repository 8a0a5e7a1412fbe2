#pragma once

#include "host/terminal/capabilities.h"
#include "host/terminal/key_input.h"
#include "host/terminal/painter.h"
#include "host/terminal/terminal.h"
#include "signal_watch.h"
#include "terminal_guard.h"
#include "tty.h"

namespace host::terminal {

// What a session keeps from one run to the next. The guard is made after the signal watch
// and goes before it, so that a signal key that arrives while the modes come back is still
// taken by the watch.
struct TerminalSession::Parts {
  Parts(Tty terminal, std::string name, const Capabilities& capabilities, PaintStyle paintStyle);

  std::string programName;
  Tty tty;
  bool cursorReport;
  PaintStyle style;
  SignalWatch signals;
  TerminalGuard guard;
  KeyInput input;
};

}  // namespace host::terminal
