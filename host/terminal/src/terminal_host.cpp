#include "terminal_host.h"

#include <algorithm>
#include <type_traits>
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

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

TerminalHost::TerminalHost(TerminalParts parts, Painter painter, uint32_t bitsPerSecond,
                           bool breakPending)
    : parts_(parts),
      painter_(std::move(painter)),
      pacer_(bitsPerSecond),
      breakPending_(breakPending) {
  pacer_.Restart(0, Clock::now());
}

void TerminalHost::Attach(Machine& machine) {
  machine.Video().Watch(&painter_);
}

void TerminalHost::AtKeyWait(Machine& machine) {
  if (std::exchange(breakPending_, false)) machine.Keyboard().PressBreak();
  Frame(machine);
  while (machine.Keyboard().Empty()) Await(machine, std::nullopt);
  pacer_.Restart(machine.OutputBytes(), Clock::now());
}

void TerminalHost::Poll(Machine& machine) {
  if (std::exchange(breakPending_, false)) machine.Keyboard().PressBreak();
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

void TerminalHost::Await(Machine& machine, std::optional<Clock::time_point> until) {
  Readiness ready =
      parts_.tty.Wait(parts_.signals.WakeFd(), Earliest(until, parts_.input.Deadline()));
  if (ready.input) parts_.input.Add(parts_.tty.ReadAvailable(), Clock::now());
  if (ready.hungUp) EndBySignal(nullptr, SIGHUP);
  if (ready.wake) Answer(machine, parts_.signals.Take());
  Deliver(machine, parts_.input.Take(Clock::now()));
}

void TerminalHost::Deliver(Machine& machine, const std::vector<KeyEvent>& events) {
  auto& keyboard = machine.Keyboard();
  for (const KeyEvent& event : events) {
    std::visit(
        [&](const auto& key) {
          using Kind = std::decay_t<decltype(key)>;
          if constexpr (std::is_same_v<Kind, pc::bios::Key>) {
            // A full ring drops the key, and the BIOS beeps.
            if (!keyboard.Push(key)) Bell();
          } else if constexpr (std::is_same_v<Kind, BreakKey>) {
            keyboard.PressBreak();
          }
        },
        event);
  }
}

void TerminalHost::Answer(Machine& machine, const SignalsSeen& seen) {
  if (seen.endWith != 0) EndBySignal(&machine, seen.endWith);
  if (seen.resized) {
    if (auto size = parts_.tty.Size()) painter_.Resize(*size);
    Frame(machine);
  }
  if (seen.pressBreak) machine.Keyboard().PressBreak();
}

// A terminal that is still there first gets the last frame, so the shell's prompt follows
// the PC's cursor as it would after any other ending.
void TerminalHost::EndBySignal(Machine* machine, int signalNumber) {
  if (machine) {
    machine->FlushOutput();
    Frame(*machine);
  }
  parts_.guard.Restore();
  SignalWatch::EndBy(signalNumber);
}

}  // namespace host::terminal
