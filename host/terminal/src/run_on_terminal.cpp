#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "host/terminal/capabilities.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/terminal.h"
#include "start.h"
#include "terminal_host.h"

namespace host::terminal {

namespace {

constexpr int kColumns = 80;
constexpr TerminalSize kUnknownSize{25, kColumns};

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string_view Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (!Environment(name).empty()) return Environment(name);
  }
  return "";
}

PaintStyle StyleFor(const Capabilities& capabilities, bool brightBackgrounds) {
  PaintStyle style;
  style.depth = DepthOf(Environment("COLORTERM"), capabilities.colours);
  style.brightBackgrounds = brightBackgrounds;
  style.utf8 = IsUtf8Locale(Locale());
  style.eraseCharacters = capabilities.eraseCharacters;
  style.columnAddress = capabilities.columnAddress;
  style.backgroundErase = capabilities.backgroundErase;
  style.bell = capabilities.bellSequence;
  return style;
}

// The PC's screen needs a terminal that can place its cursor; the reason when it cannot.
std::optional<std::string> Unusable(std::string_view term,
                                    const std::optional<Capabilities>& capabilities) {
  if (term.empty()) return "TERM is not set, so the terminal's type is unknown";
  if (!capabilities) return "terminal type '" + std::string(term) + "' is not known to terminfo";
  if (!capabilities->cursorAddressing) {
    return "terminal type '" + std::string(term) + "' cannot place its cursor";
  }
  return std::nullopt;
}

void NoticeClipping(const TerminalOptions& options, TerminalSize size) {
  if (size.columns >= kColumns) return;
  std::cerr << options.programName << ": only " << size.columns << " of the " << kColumns
            << " columns fit\n";
}

// The PC is 80 columns by the terminal's rows, its bottom row the terminal's, and starts as
// blanks in 07h with its cursor on the terminal's. Without an answer to the position request
// the cursor is taken to be at the start of the bottom row, where a full terminal leaves it
// after a command line; the first frame then moves there absolutely.
void FitToTerminal(const TerminalOptions& options, TerminalSize size, const StartReport& start,
                   pc::machine::MachineConfig& config) {
  int rows = std::clamp(options.rows.value_or(size.rows), 1, pc::bios::kMaxRows);
  CursorPosition cursor{size.rows - 1, 0};
  if (start.cursor) cursor = {start.cursor->row, start.cursor->column};
  config.columns = kColumns;
  config.rows = rows;
  config.cursorRow = std::clamp(cursor.row - (size.rows - rows), 0, rows - 1);
  config.cursorColumn = std::clamp(cursor.column, 0, kColumns - 1);
  config.startCells.assign(static_cast<size_t>(kColumns) * static_cast<size_t>(rows),
                           pc::bios::Cell{' ', 0x07});
  config.typeAhead.insert(config.typeAhead.end(), start.typeAhead.begin(), start.typeAhead.end());
}

std::optional<CursorPosition> TerminalCursor(const StartReport& start) {
  if (!start.cursor) return std::nullopt;
  return CursorPosition{start.cursor->row, start.cursor->column};
}

int Run(const Tty& tty, const TerminalOptions& options, pc::machine::MachineConfig config,
        const pc::machine::Program& program) {
  std::string_view term = Environment("TERM");
  std::optional<Capabilities> capabilities = CapabilitiesOf(std::string(term), tty.OutputFd());
  if (auto reason = Unusable(term, capabilities)) {
    std::cerr << options.programName << ": " << *reason << '\n';
    return 2;
  }
  NoticeClipping(options, tty.Size().value_or(kUnknownSize));
  SignalWatch signals;
  TerminalGuard guard(tty.InputFd(), tty.OutputFd());
  PaintStyle style = StyleFor(*capabilities, options.brightBackgrounds);
  KeyInput input(style.utf8);
  StartReport start =
      capabilities->cursorReport ? AskCursorPosition(tty, signals, guard, input) : StartReport{};
  TerminalSize size = tty.Size().value_or(kUnknownSize);
  FitToTerminal(options, size, start, config);
  if (!tty.IsStandardOutput()) {
    config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor, STDOUT_FILENO};
  }

  Painter painter(style, config.rows, size, TerminalCursor(start));
  TerminalHost host({tty, signals, guard, input}, std::move(painter), options.bitsPerSecond,
                    start.breakPending);
  pc::machine::Machine machine(std::move(config));
  host.Attach(machine);
  pc::machine::Outcome outcome = machine.Run(program, &host);
  host.Finish(machine);
  guard.Restore();
  return outcome.exitCode.value_or(2);
}

}  // namespace

int RunOnTerminal(const TerminalOptions& options, pc::machine::MachineConfig config,
                  const pc::machine::Program& program) {
  std::optional<Tty> tty = Tty::Open();
  if (!tty) {
    std::cerr << options.programName << ": no terminal\n";
    return 2;
  }
  try {
    return Run(*tty, options, std::move(config), program);
  } catch (const std::exception& error) {
    std::cerr << options.programName << ": " << error.what() << '\n';
    return 2;
  }
}

}  // namespace host::terminal
