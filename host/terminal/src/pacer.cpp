#include "host/terminal/pacer.h"

#include <algorithm>

namespace host::terminal {

namespace {

constexpr uint64_t kBitsPerByte = 10;
// Unpaced, a poll every few hundred bytes is often enough to paint at the frame rate and
// rare enough to cost nothing.
constexpr uint64_t kUnpacedInterval = 256;
constexpr uint64_t kPacedPollsPerSecond = 120;

}  // namespace

void Pacer::Restart(uint64_t bytes, Clock::time_point now) {
  baseBytes_ = bytes;
  baseTime_ = now;
}

std::optional<Clock::time_point> Pacer::Due(uint64_t bytes) const {
  if (bitsPerSecond_ == 0) return std::nullopt;
  uint64_t sent = bytes > baseBytes_ ? bytes - baseBytes_ : 0;
  // Whole seconds and the rest apart, so that no run is long enough to overflow the sum.
  uint64_t bits = sent * kBitsPerByte;
  uint64_t seconds = bits / bitsPerSecond_;
  uint64_t restNanoseconds = bits % bitsPerSecond_ * 1'000'000'000 / bitsPerSecond_;
  auto nanoseconds = static_cast<int64_t>(seconds * 1'000'000'000 + restNanoseconds);
  return baseTime_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds));
}

uint64_t Pacer::PollInterval() const {
  if (bitsPerSecond_ == 0) return kUnpacedInterval;
  return std::clamp<uint64_t>(bitsPerSecond_ / kBitsPerByte / kPacedPollsPerSecond, 1,
                              kUnpacedInterval);
}

}  // namespace host::terminal
