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

 private:
  bool utf8_;
  std::string pending_;
  Clock::time_point lastByte_{};
};

}  // namespace host::terminal
