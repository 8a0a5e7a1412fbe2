/*
 * Sends the terminal a request that ends in a cursor position query, then collects what comes back
 * until the answer arrives, the wait runs out or the process has to end. One loop serves both the
 * question before a run and the confirmation after it; they differ in the bytes sent and the time
 * allowed. Each pass hands new bytes to the key input, deals with signals, then sorts the decoded
 * events into the report. Raw mode must already be on, or the answer would be echoed and held
 * until a line ends.
 */
#include "start.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

namespace host::terminal {

namespace {

constexpr std::string_view kCursorRequest = "\x1b[6n";
constexpr auto kReportWait = std::chrono::milliseconds(200);
// A terminal that answered at the start is slow only under a flood of output.
constexpr auto kConfirmWait = std::chrono::seconds(1);
// An answer that comes later than the wait, up to this long after the request, is still
// recognised in whatever parts it arrives, and dropped.
constexpr auto kLateReportWindow = std::chrono::seconds(1);

[[noreturn]] void EndBefore(TerminalGuard& guard, int signalNumber) {
  guard.Restore();
  SignalWatch::EndBy(signalNumber);
}

void Sort(const std::vector<KeyEvent>& events, StartReport& report) {
  for (const KeyEvent& event : events) {
    std::visit(
        [&](const auto& value) {
          using Kind = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<Kind, pc::bios::Key>) {
            report.typeAhead.push_back(value);
          } else if constexpr (std::is_same_v<Kind, BreakKey>) {
            report.breakPending = true;
          } else {
            // Whatever is neither a key nor a break is the position; a later one replaces an
            // earlier one.
            report.cursor = value;
          }
        },
        event);
  }
}

StartReport AwaitReport(const Tty& tty, SignalWatch& signals, TerminalGuard& guard, KeyInput& input,
                        std::string_view request, Clock::duration wait) {
  StartReport report;
  if (!tty.Write(request)) EndBefore(guard, SIGHUP);
  auto asked = Clock::now();
  // After a 200 ms wait the answer is still expected until 1 s after the request; with the 1 s
  // wait both end together.
  input.AwaitReport(asked + std::max<Clock::duration>(wait, kLateReportWindow));
  auto deadline = asked + wait;
  while (!report.cursor && Clock::now() < deadline) {
    Readiness ready = tty.Wait(signals.WakeFd(), deadline);
    if (ready.input) input.Add(tty.ReadAvailable(), Clock::now());
    if (ready.hungUp) EndBefore(guard, SIGHUP);
    if (ready.wake) {
      SignalsSeen seen = signals.Take();
      if (seen.endWith != 0) EndBefore(guard, seen.endWith);
      if (seen.stop) {
        guard.Suspend();
        signals.StopHere();
      }
      // A continue without a stop seen here needs this too, since SIGSTOP cannot be caught and the
      // shell may have changed the modes.
      if (seen.stop || seen.continued) guard.Resume();
      report.breakPending = report.breakPending || seen.breaks > 0;
    }
    Sort(input.Take(Clock::now()), report);
  }
  return report;
}

}  // namespace

StartReport AskCursorPosition(const Tty& tty, SignalWatch& signals, TerminalGuard& guard,
                              KeyInput& input) {
  return AwaitReport(tty, signals, guard, input, kCursorRequest, kReportWait);
}

bool ConfirmReset(const Tty& tty, SignalWatch& signals, TerminalGuard& guard, KeyInput& input) {
  std::string request = std::string(kResetSequence) + std::string(kCursorRequest);
  return AwaitReport(tty, signals, guard, input, request, kConfirmWait).cursor.has_value();
}

}  // namespace host::terminal
