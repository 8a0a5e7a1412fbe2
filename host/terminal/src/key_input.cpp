#include "host/terminal/key_input.h"

namespace host::terminal {

void KeyInput::Add(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  pending_ += bytes;
  lastByte_ = now;
}

std::vector<KeyEvent> KeyInput::Take(Clock::time_point now) {
  bool final = now - lastByte_ >= kEscapeWait;
  DecodedKeys decoded = DecodeKeys(pending_, final, utf8_);
  pending_.erase(0, decoded.consumed);
  return std::move(decoded.events);
}

std::optional<Clock::time_point> KeyInput::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + kEscapeWait;
}

}  // namespace host::terminal
