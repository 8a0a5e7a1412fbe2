#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "host/files/run_report.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/terminal.h"
#include "start.h"
#include "terminal_host.h"

namespace host::terminal {

namespace {

constexpr int kColumns = 80;
constexpr TerminalSize kUnknownSize{25, kColumns};
// As a user break of the program's own ends it.
constexpr int kEndedFromKeyboardStatus = 255;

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
  style.repeat = capabilities.repeat;
  style.eraseBelow = capabilities.eraseBelow;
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

// A terminal's answer is taken only within its own size, so that no move is sent past it.
std::optional<CursorPosition> TerminalCursor(const StartReport& start, TerminalSize size) {
  if (!start.cursor) return std::nullopt;
  return CursorPosition{std::clamp(start.cursor->row, 0, size.rows - 1),
                        std::clamp(start.cursor->column, 0, size.columns - 1)};
}

// Notices wait until the terminal is the shell's again, so that no frame paints over them.
// A terminal that was narrow only for a while is said to have been, so that the notice is
// not taken for the terminal as it is at the end.
int StatusAfter(const TerminalOptions& options, const pc::machine::Outcome& outcome,
                int narrowestColumns, int finalColumns) {
  const std::string& name = options.programName;
  if (narrowestColumns < kColumns) {
    std::cerr << name << ": " << (finalColumns >= kColumns ? "for part of the run, " : "")
              << "only " << narrowestColumns << " of the " << kColumns << " columns fit\n";
  }
  if (outcome.endedByHost) {
    std::cerr << name << ": the run was ended from the keyboard (a second break came before "
              << "the program took the first)\n";
    return kEndedFromKeyboardStatus;
  }
  if (auto status = host::files::ReportHostFailures(name, outcome, std::cerr)) return *status;
  return outcome.exitCode.value_or(2);
}

int Run(const Tty& tty, const TerminalOptions& options, pc::machine::MachineConfig config,
        const pc::machine::Program& program) {
  std::string_view term = Environment("TERM");
  std::optional<Capabilities> capabilities = CapabilitiesOf(std::string(term), tty.OutputFd());
  if (auto reason = Unusable(term, capabilities)) {
    std::cerr << options.programName << ": " << *reason << '\n';
    return 2;
  }
  SignalWatch signals;
  TerminalGuard guard(tty.InputFd(), tty.OutputFd());
  PaintStyle style = StyleFor(*capabilities, options.brightBackgrounds);
  KeyInput input(style.utf8);
  StartReport start =
      capabilities->cursorReport ? AskCursorPosition(tty, signals, guard, input) : StartReport{};
  TerminalSize size = tty.Size().value_or(kUnknownSize);
  std::optional<CursorPosition> cursor = TerminalCursor(start, size);
  if (cursor) start.cursor = CursorReport{cursor->row, cursor->column};
  FitToTerminal(options, size, start, config);
  if (!tty.IsStandardOutput()) {
    config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor, STDOUT_FILENO};
  }

  Painter painter(style, config.rows, size, cursor);
  TerminalHost host({tty, signals, guard, input}, std::move(painter), options.bitsPerSecond,
                    start.breakPending, size);
  pc::machine::Machine machine(std::move(config));
  host.Attach(machine);
  pc::machine::Outcome outcome = machine.Run(program, &host);
  host.Finish(machine);
  guard.Restore();
  return StatusAfter(options, outcome, host.NarrowestColumns(),
                     tty.Size().value_or(kUnknownSize).columns);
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
