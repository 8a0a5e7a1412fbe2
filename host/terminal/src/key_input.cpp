/*
 * Holds back bytes until DecodeKeys can settle them. Add notes when the last ones came, Take
 * decodes what it can, and Deadline says when a waiting caller should call Take again though
 * nothing new has arrived.
 */
#include "host/terminal/key_input.h"

#include <algorithm>
#include <variant>

namespace host::terminal {

void KeyInput::Add(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  pending_ += bytes;
  lastByte_ = now;
}

std::vector<KeyEvent> KeyInput::Take(Clock::time_point now) {
  bool final = now - lastByte_ >= kEscapeWait && !ReportMayFollow(now);
  DecodedKeys decoded = DecodeKeys(pending_, final, utf8_);
  pending_.erase(0, decoded.consumed);
  for (const KeyEvent& event : decoded.events) {
    // The awaited report is here, so a later lone ESC waits only kEscapeWait again.
    if (std::holds_alternative<CursorReport>(event)) reportUntil_.reset();
  }
  return std::move(decoded.events);
}

std::optional<Clock::time_point> KeyInput::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  auto deadline = lastByte_ + kEscapeWait;
  // The later of the two times, matching the test in Take: a call at this moment already decodes
  // as final.
  if (reportUntil_) deadline = std::max(deadline, *reportUntil_);
  return deadline;
}

bool KeyInput::ReportMayFollow(Clock::time_point now) const {
  return reportUntil_ && now < *reportUntil_;
}

}  // namespace host::terminal
