/*
 * Loads a terminfo entry, copies what it says into a plain struct and frees the entry again.
 */
#include "host/terminal/capabilities.h"

#include <algorithm>
#include <cstdint>

#include <curses.h>
#include <term.h>

namespace host::terminal {

namespace {

// tigetstr answers a null pointer for an absent string and -1 for a name it does not know.
bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && reinterpret_cast<intptr_t>(value) != -1;
}

}  // namespace

std::optional<Capabilities> CapabilitiesOf(const std::string& term, int fd) {
  if (term.empty()) return std::nullopt;
  int status = 0;
  // With a status pointer, setupterm returns an error; with a null one it would print a message
  // and exit the process.
  if (setupterm(term.c_str(), fd, &status) != OK) return std::nullopt;
  Capabilities capabilities;
  capabilities.cursorAddressing = HasString("cup");
  // An absent number comes back negative and counts as no colours.
  capabilities.colours = std::max(tigetnum("colors"), 0);
  capabilities.eraseCharacters = HasString("ech");
  capabilities.columnAddress = HasString("hpa");
  capabilities.backgroundErase = tigetflag("bce") > 0;
  capabilities.repeat = HasString("rep");
  capabilities.eraseBelow = HasString("ed");
  capabilities.cursorReport = HasString("u7");
  capabilities.bellSequence = HasString("bel") ? tigetstr("bel") : "";
  // Must follow the last lookup and the copy of the bell string, which belongs to the entry.
  del_curterm(cur_term);
  return capabilities;
}

}  // namespace host::terminal
