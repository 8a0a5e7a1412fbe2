#pragma once

#include <optional>
#include <string>

namespace host::terminal {

// What the terminal's terminfo entry says it can do, as far as the painter cares.
struct Capabilities {
  bool cursorAddressing = true;
  int colours = 256;
  bool eraseCharacters = true;
  bool columnAddress = true;
  // Erases fill with the selected background rather than the terminal's default.
  bool backgroundErase = true;
  // Repeat the last glyph (rep) and erase to the end of the screen (ed).
  bool repeat = true;
  bool eraseBelow = true;
  bool cursorReport = true;
  std::string bellSequence = "\a";
};

// The capabilities of the terminal type `term` (TERM); empty when terminfo does not know
// it. `fd` is the terminal, which terminfo may ask for its size.
std::optional<Capabilities> CapabilitiesOf(const std::string& term, int fd);

}  // namespace host::terminal
