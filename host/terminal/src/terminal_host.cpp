#include "terminal_host.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace host::terminal {

using pc::machine::Machine;

namespace {

// About 60 frames a second, as a monitor refreshes.
constexpr auto kFrameInterval = std::chrono::microseconds(16'667);
// How often streaming output stops to look for keys and signals.
constexpr auto kLookInterval = std::chrono::milliseconds(2);
constexpr auto kBellInterval = std::chrono::milliseconds(250);
constexpr uint8_t kCtrlC = 0x03;
constexpr auto kSecondBreakWithin = std::chrono::seconds(1);

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

TerminalHost::TerminalHost(TerminalParts parts, Painter painter, uint32_t bitsPerSecond,
                           bool breakPending, TerminalSize size)
    : parts_(parts),
      painter_(std::move(painter)),
      pacer_(bitsPerSecond),
      breakPending_(breakPending),
      size_(size),
      fewestColumns_(size.columns),
      fewestRows_(size.rows) {
  pacer_.Restart(0, Clock::now());
}

void TerminalHost::Attach(Machine& machine) {
  machine.Video().Watch(&painter_);
}

void TerminalHost::AtKeyWait(Machine& machine) {
  if (std::exchange(breakPending_, false)) UserBreak(machine, std::nullopt);
  droppedCtrlC_ = false;
  Frame(machine);
  while (machine.Keyboard().Empty()) Await(machine, std::nullopt);
  pacer_.Restart(machine.OutputBytes(), Clock::now());
}

void TerminalHost::Poll(Machine& machine) {
  if (std::exchange(breakPending_, false)) UserBreak(machine, std::nullopt);
  auto now = Clock::now();
  if (now - lastLook_ >= kLookInterval) {
    lastLook_ = now;
    Await(machine, now);
  }
  if (now - lastFrame_ >= kFrameInterval) Frame(machine);
  Pace(machine);
}

// Waits out the line's delivery time, still painting frames and taking keys meanwhile.
void TerminalHost::Pace(Machine& machine) {
  auto due = pacer_.Due(machine.OutputBytes());
  while (due && Clock::now() < *due) {
    Await(machine, std::min(*due, lastFrame_ + kFrameInterval));
    if (Clock::now() - lastFrame_ >= kFrameInterval) Frame(machine);
  }
}

void TerminalHost::Bell() {
  auto now = Clock::now();
  if (now - lastBell_ < kBellInterval) return;
  lastBell_ = now;
  painter_.Bell(out_);
  Flush();
}

void TerminalHost::Finish(Machine& machine) {
  Frame(machine);
  Leave(machine);
}

void TerminalHost::Frame(Machine& machine) {
  auto& video = machine.Video();
  painter_.Paint(video, out_);
  Flush();
  lastFrame_ = Clock::now();
}

void TerminalHost::Flush() {
  if (out_.empty()) return;
  bool written = parts_.tty.Write(out_);
  out_.clear();
  if (!written) EndBySignal(nullptr, SIGHUP);
}

// As after a DOS program, whatever comes next starts on a fresh row, in the terminal's own
// colours; the painter has just put the cursor on the PC's.
void TerminalHost::Leave(Machine& machine) {
  painter_.GiveBackBlankRows(machine.Video(), out_);
  out_ += "\x1b[0m";
  if (machine.Video().CursorColumn() != 0) out_ += "\r\n";
  Flush();
}

void TerminalHost::Await(Machine& machine, std::optional<Clock::time_point> until) {
  Readiness ready =
      parts_.tty.Wait(parts_.signals.WakeFd(), Earliest(until, parts_.input.Deadline()));
  if (ready.input) parts_.input.Add(parts_.tty.ReadAvailable(), Clock::now());
  if (ready.hungUp) EndBySignal(nullptr, SIGHUP);
  if (ready.wake) Answer(machine, parts_.signals.Take());
  Deliver(machine, parts_.input.Take(Clock::now()));
}

void TerminalHost::Deliver(Machine& machine, const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    if (const auto* key = std::get_if<pc::bios::Key>(&event)) {
      DeliverKey(machine, *key);
    } else if (std::holds_alternative<BreakKey>(event)) {
      UserBreak(machine, std::nullopt);
    }
  }
}

void TerminalHost::DeliverKey(Machine& machine, pc::bios::Key key) {
  if (key.character == kCtrlC) {
    UserBreak(machine, key);
  } else if (!machine.Keyboard().Push(key)) {
    Bell();  // a full ring drops the key, and the BIOS beeps
  }
}

// A Ctrl-C (a key) or a Ctrl-Break (none) goes to the PC as DOS has it, unless an earlier
// one still waits there or came less than a second ago: DOS may never look (it checks only
// the head of the ring, and the console only at its next write), and at a pause the first
// one is only a key, so the host gives the user the way out itself.
void TerminalHost::UserBreak(Machine& machine, std::optional<pc::bios::Key> ctrlC) {
  auto now = Clock::now();
  bool second = lastBreak_ && now - *lastBreak_ < kSecondBreakWithin;
  lastBreak_ = now;
  if (second || droppedCtrlC_ || machine.BreakWaiting()) throw pc::machine::EndedByHost{};
  if (!ctrlC) {
    machine.Keyboard().PressBreak();
  } else if (!machine.Keyboard().Push(*ctrlC)) {
    droppedCtrlC_ = true;
    Bell();
  }
}

void TerminalHost::Answer(Machine& machine, const SignalsSeen& seen) {
  if (seen.endWith != 0) EndBySignal(&machine, seen.endWith);
  if (seen.stop) {
    StopAndContinue(machine);
  } else if (seen.continued) {
    Continue(machine);
  }
  if (seen.resized) {
    TakeSize();
    Frame(machine);
  }
  for (int i = 0; i < seen.breaks; ++i) UserBreak(machine, std::nullopt);
}

// The terminal goes back to the shell as on any way out; on SIGCONT it is taken again.
void TerminalHost::StopAndContinue(Machine& machine) {
  machine.FlushOutput();
  Frame(machine);
  Leave(machine);
  parts_.guard.Suspend();
  parts_.signals.StopHere();
  Continue(machine);
}

// Whatever the terminal showed meanwhile, the PC's screen is painted again at its place
// (as after a resize),
// and paced output goes on from here rather than making up for the stop.
void TerminalHost::Continue(Machine& machine) {
  parts_.guard.Resume();
  TakeSize();
  pacer_.Restart(machine.OutputBytes(), Clock::now());
  Frame(machine);
}

void TerminalHost::TakeSize() {
  size_ = parts_.tty.Size().value_or(size_);
  painter_.Resize(size_);
  fewestColumns_ = std::min(fewestColumns_, size_.columns);
  fewestRows_ = std::min(fewestRows_, size_.rows);
}

// A terminal that is still there first gets the last frame, so the shell's prompt follows
// the PC's cursor as it would after any other ending.
void TerminalHost::EndBySignal(Machine* machine, int signalNumber) {
  if (machine) {
    machine->FlushOutput();
    Finish(*machine);
  }
  parts_.guard.Restore();
  SignalWatch::EndBy(signalNumber);
}

}  // namespace host::terminal
