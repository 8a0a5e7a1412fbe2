#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace host::terminal {

using Clock = std::chrono::steady_clock;

// A lone ESC is the Escape key once this long has passed without a byte following it.
constexpr std::chrono::milliseconds kEscapeWait{50};

// The bytes read from the terminal, decoded into keys as they become complete.
class KeyInput {
 public:
  explicit KeyInput(bool utf8) : utf8_(utf8) {}

  void Add(std::string_view bytes, Clock::time_point now);
  std::vector<KeyEvent> Take(Clock::time_point now);
  // When an unfinished sequence will count as finished; empty when none waits.
  std::optional<Clock::time_point> Deadline() const;
  // Until `until`, or until the answer to a cursor position request has come, an unfinished
  // sequence waits for the rest of that answer, so that a late answer split in parts is
  // never taken for an Escape key and the characters after it.
  void AwaitReport(Clock::time_point until) { reportUntil_ = until; }

 private:
  bool ReportMayFollow(Clock::time_point now) const;

  bool utf8_;
  std::string pending_;
  Clock::time_point lastByte_{};
  std::optional<Clock::time_point> reportUntil_;
};

}  // namespace host::terminal
