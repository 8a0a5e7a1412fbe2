#pragma once

#include <optional>
#include <string>

namespace host::terminal {

// A terminal cursor, 0-based. A column of kUnknownColumn is one the terminal does not
// tell us: after a glyph in the last column it waits to wrap, and only CR or an absolute
// move leave that state predictably.
constexpr int kUnknownColumn = -1;

struct CursorPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Appends the shortest sequence among absolute, relative and CR/LF/BS moves that takes
// the cursor from `from` (empty: anywhere) to `to`; the column address (CHA) only where
// the terminal has it. Moving down by LF is safe because `to` is on the screen, so the
// LFs never reach the bottom margin.
void AppendCursorMove(std::optional<CursorPosition> from, CursorPosition to, std::string& out,
                      bool columnAddress = true);

}  // namespace host::terminal
