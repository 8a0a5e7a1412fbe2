#pragma once

#include <cstdint>
#include <optional>

#include "host/terminal/key_input.h"

namespace host::terminal {

// Output as a serial line of so many bits per second delivers it, ten bits a byte (start,
// eight data bits, stop). Restarted after every key wait, so a pause earns no credit.
class Pacer {
 public:
  explicit Pacer(uint32_t bitsPerSecond) : bitsPerSecond_(bitsPerSecond) {}

  void Restart(uint64_t bytes, Clock::time_point now);
  // When the line would have delivered `bytes`; empty when output is not paced.
  std::optional<Clock::time_point> Due(uint64_t bytes) const;
  // How many bytes to let through between polls so that a paced run still polls often.
  uint64_t PollInterval() const;

 private:
  uint32_t bitsPerSecond_;
  uint64_t baseBytes_ = 0;
  Clock::time_point baseTime_{};
};

}  // namespace host::terminal
