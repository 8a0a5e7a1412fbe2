// vuepage FILE: the program on the user's terminal. Every argument goes into the DOS
// command tail; the command has no options of its own, as the program has none.
#include <string>
#include <vector>

#include "host/terminal/terminal.h"
#include "viewer/vuepage.h"

int main(int argc, char** argv) {
  pc::machine::MachineConfig config;
  config.arguments.assign(argv + 1, argv + argc);
  host::terminal::TerminalOptions options;
  options.programName = "vuepage";
  return host::terminal::RunOnTerminal(options, std::move(config), viewer::VuepageMain);
}
