/*
 * Opens the terminal once and runs programs on it, each run in raw mode with the terminal given
 * back in between. Opening checks the terminal type before anything is changed, and the parts it
 * builds are shared by all runs of the session. A run asks for the cursor, fits the PC's screen to
 * the terminal, connects painter, host and machine, and afterwards confirms the reset before the
 * modes return. Exceptions derived from std::exception become a message and a failure status, both
 * while opening and while running.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "host/terminal/glyphs.h"
#include "run_notices.h"
#include "session_parts.h"
#include "start.h"
#include "terminal_host.h"

namespace host::terminal {

namespace {

constexpr int kColumns = 80;
constexpr TerminalSize kUnknownSize{25, kColumns};
constexpr int kFrontEndFailedStatus = 2;

// An unset variable and an empty one look the same to callers. The view points into the
// environment itself, so it holds only while the variable is left unchanged.
std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first variable that is not empty wins, in the order of precedence POSIX gives them: with
// LC_ALL empty and LC_CTYPE set, LANG is not looked at.
std::string_view Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (!Environment(name).empty()) return Environment(name);
  }
  return "";
}

PaintStyle StyleFor(const Capabilities& capabilities) {
  PaintStyle style;
  style.depth = DepthOf(Environment("COLORTERM"), capabilities.colours);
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
  // A row count from the options wins over the terminal's own, and either is held between 1 and
  // the most the BIOS side allows.
  int rows = std::clamp(options.rows.value_or(size.rows), 1, pc::bios::kMaxRows);
  CursorPosition cursor{size.rows - 1, 0};
  if (start.cursor) cursor = {start.cursor->row, start.cursor->column};
  config.columns = kColumns;
  config.rows = rows;
  // The PC's rows are the terminal's bottom ones, so the rows above them are subtracted. With 50
  // terminal rows and 25 PC rows, terminal row 40 becomes PC row 15, while row 10 would be -15 and
  // is held at 0.
  config.cursorRow = std::clamp(cursor.row - (size.rows - rows), 0, rows - 1);
  config.cursorColumn = std::clamp(cursor.column, 0, kColumns - 1);
  config.startCells.assign(static_cast<size_t>(kColumns) * static_cast<size_t>(rows),
                           pc::bios::Cell{' ', 0x07});
  // Keys typed during the question go behind those the caller had already put in the
  // configuration, which keeps them in typing order.
  config.typeAhead.insert(config.typeAhead.end(), start.typeAhead.begin(), start.typeAhead.end());
}

// A terminal's answer is taken only within its own size, so that no move is sent past it.
std::optional<CursorPosition> TerminalCursor(const StartReport& start, TerminalSize size) {
  if (!start.cursor) return std::nullopt;
  return CursorPosition{std::clamp(start.cursor->row, 0, size.rows - 1),
                        std::clamp(start.cursor->column, 0, size.columns - 1)};
}

TerminalRun RunOnce(TerminalSession::Parts& parts, const TerminalOptions& options,
                    pc::machine::MachineConfig config, const pc::machine::Program& program) {
  parts.guard.TakeRaw();
  StartReport start = parts.cursorReport
                          ? AskCursorPosition(parts.tty, parts.signals, parts.guard, parts.input)
                          : StartReport{};
  // Read after the question, because a stop and continue during it can bring the terminal back at
  // another size.
  TerminalSize size = parts.tty.Size().value_or(kUnknownSize);
  std::optional<CursorPosition> cursor = TerminalCursor(start, size);
  // The clamped position replaces the raw answer, so the machine and the painter start from the
  // same place. Without an answer it stays empty: the painter is told nothing, and only the
  // machine assumes the bottom row.
  if (cursor) start.cursor = CursorReport{cursor->row, cursor->column};
  FitToTerminal(options, size, start, config);
  // With output redirected, the screen is painted on the terminal while the program's standard
  // output still goes to descriptor 1.
  if (!parts.tty.IsStandardOutput()) {
    config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor, STDOUT_FILENO};
  }
  // Kept aside because config is moved into the machine below, and the fit after the run needs the
  // number again.
  int pcRows = config.rows;
  PaintStyle style = parts.style;
  style.brightBackgrounds = options.brightBackgrounds;
  Painter painter(style, pcRows, size, cursor);
  TerminalHost host({parts.tty, parts.signals, parts.guard, parts.input}, std::move(painter),
                    options.bitsPerSecond, start.breakPending, size);
  // Declared after the host, so it is destroyed first: its video holds a pointer to the host's
  // painter from Attach on.
  pc::machine::Machine machine(std::move(config));
  host.Attach(machine);
  TerminalRun run;
  run.outcome = machine.Run(program, &host);
  host.Finish(machine);
  // A terminal that gave no position at the start is not asked again, which spares the user a full
  // second's wait at the end of each run.
  bool confirmed = start.cursor && ConfirmReset(parts.tty, parts.signals, parts.guard, parts.input);
  // Must follow the confirmation, which needs raw mode to read the answer. A confirmed reset also
  // skips the short settling pause.
  parts.guard.Suspend(confirmed);
  TerminalSize final = parts.tty.Size().value_or(kUnknownSize);
  RunFit fit{{pcRows, kColumns}, {host.FewestRows(), host.FewestColumns()}, final};
  run.status = StatusAfter(parts.programName, run.outcome, fit);
  return run;
}

}  // namespace

// The guard takes its descriptors from tty and the input its encoding from style. Members are
// initialised in the order of their declaration, so tty must be declared before guard, and style
// before input.
TerminalSession::Parts::Parts(Tty terminal, std::string name, const Capabilities& capabilities,
                              PaintStyle paintStyle)
    : programName(std::move(name)),
      tty(std::move(terminal)),
      cursorReport(capabilities.cursorReport),
      style(std::move(paintStyle)),
      guard(tty.InputFd(), tty.OutputFd()),
      input(style.utf8) {}

TerminalSession::TerminalSession(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

TerminalSession::~TerminalSession() = default;

std::unique_ptr<TerminalSession> TerminalSession::Open(const std::string& programName) {
  std::optional<Tty> tty = Tty::Open();
  if (!tty) {
    std::cerr << programName << ": no terminal\n";
    return nullptr;
  }
  std::string_view term = Environment("TERM");
  std::optional<Capabilities> capabilities = CapabilitiesOf(std::string(term), tty->OutputFd());
  if (auto reason = Unusable(term, capabilities)) {
    std::cerr << programName << ": " << *reason << '\n';
    return nullptr;
  }
  // Building the parts creates the guard, which throws when the modes cannot be read or another
  // guard exists, so a second session cannot open while one is alive.
  try {
    auto parts = std::make_unique<Parts>(std::move(*tty), programName, *capabilities,
                                         StyleFor(*capabilities));
    return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(parts)));
  } catch (const std::exception& error) {
    std::cerr << programName << ": " << error.what() << '\n';
    return nullptr;
  }
}

TerminalRun TerminalSession::Run(const TerminalOptions& options, pc::machine::MachineConfig config,
                                 const pc::machine::Program& program) {
  try {
    return RunOnce(*parts_, options, std::move(config), program);
  } catch (const std::exception& error) {
    // Comes before the message, since raw mode turns off output processing and a newline would not
    // return to the first column. It does nothing if the modes are already back, as after a failed
    // TakeRaw.
    parts_->guard.Suspend();
    std::cerr << parts_->programName << ": " << error.what() << '\n';
    return TerminalRun{kFrontEndFailedStatus, {}};
  }
}

int RunOnTerminal(const TerminalOptions& options, pc::machine::MachineConfig config,
                  const pc::machine::Program& program) {
  auto session = TerminalSession::Open(options.programName);
  if (!session) return kFrontEndFailedStatus;
  return session->Run(options, std::move(config), program).status;
}

}  // namespace host::terminal
