// The line between two runs, which waits for a key so that the last page of a file is seen
// before the next one begins.
#include <exception>
#include <iostream>
#include <variant>

#include "host/text/shown_name.h"
#include "session_parts.h"

namespace host::terminal {

namespace {

constexpr uint8_t kEscape = 0x1b;
constexpr uint8_t kCtrlC = 0x03;
// Takes the line away, so that the next run starts where it stood.
constexpr std::string_view kEraseLine = "\r\x1b[K";

std::optional<GoOn> AnswerOf(const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    if (std::holds_alternative<BreakKey>(event)) return GoOn::Break;
    const auto* key = std::get_if<pc::bios::Key>(&event);
    if (!key) continue;
    if (key->character == kEscape) return GoOn::Stop;
    if (key->character == kCtrlC) return GoOn::Break;
    return GoOn::Next;
  }
  return std::nullopt;
}

// The line with its control bytes escaped, on one row: it stops short of the last column,
// where a terminal would wait to wrap, and the erase would leave the row above. A UTF-8
// character is one column, and is never cut.
std::string Fitted(std::string_view line, const Tty& tty) {
  std::string shown = host::text::ShownName(line);
  auto size = tty.Size();
  if (!size) return shown;
  int columns = 0;
  for (size_t at = 0; at < shown.size(); ++at) {
    bool starts = (static_cast<uint8_t>(shown[at]) & 0xC0) != 0x80;
    if (starts && ++columns >= size->columns) {
      shown.resize(at);
      break;
    }
  }
  return shown;
}

// Signals as at any wait of the run: a break answers, a stop gives the terminal back and
// shows the line again on SIGCONT, a terminating signal ends the process.
std::optional<GoOn> AnswerSignals(TerminalSession::Parts& parts, std::string_view shown) {
  SignalsSeen seen = parts.signals.Take();
  if (seen.endWith != 0) {
    (void)parts.tty.Write(kEraseLine);
    parts.guard.Restore();
    SignalWatch::EndBy(seen.endWith);
  }
  if (seen.stop) {
    (void)parts.tty.Write(kEraseLine);
    parts.guard.Suspend();
    parts.signals.StopHere();
  }
  if (seen.stop || seen.continued) {
    parts.guard.Resume();
    (void)parts.tty.Write(std::string(kEraseLine) + std::string(shown));
  }
  if (seen.breaks > 0) return GoOn::Break;
  return std::nullopt;
}

GoOn AwaitAnswer(TerminalSession::Parts& parts, std::string_view shown) {
  for (;;) {
    Readiness ready = parts.tty.Wait(parts.signals.WakeFd(), parts.input.Deadline());
    if (ready.hungUp) {
      parts.guard.Restore();
      SignalWatch::EndBy(SIGHUP);
    }
    if (ready.input) parts.input.Add(parts.tty.ReadAvailable(), Clock::now());
    if (ready.wake) {
      if (auto answer = AnswerSignals(parts, shown)) return *answer;
    }
    if (auto answer = AnswerOf(parts.input.Take(Clock::now()))) return *answer;
  }
}

}  // namespace

GoOn TerminalSession::AskToGoOn(std::string_view line) {
  Parts& parts = *parts_;
  try {
    parts.guard.TakeRaw();
  } catch (const std::exception& error) {
    std::cerr << parts.programName << ": " << error.what() << '\n';
    return GoOn::Failed;
  }
  // Keys typed before the line showed were meant for the run before it.
  (void)parts.tty.ReadAvailable();
  parts.input = KeyInput(parts.style.utf8);
  std::string shown = Fitted(line, parts.tty);
  if (!parts.tty.Write(std::string(kEraseLine) + shown)) {
    parts.guard.Restore();
    SignalWatch::EndBy(SIGHUP);
  }
  GoOn answer = AwaitAnswer(parts, shown);
  // Only the erase can still be unread, and losing it to a signal key would leave no more
  // than the line: the modes come back at once, and the next file is opened, which may
  // wait for a writer, with the signal keys on.
  (void)parts.tty.Write(kEraseLine);
  parts.guard.Suspend(true);
  return answer;
}

}  // namespace host::terminal
