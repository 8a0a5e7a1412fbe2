#pragma once

#include <algorithm>
#include <cstdint>

namespace pc::dos {

// The machine's clock on the display output path: the count of display-output requests, the
// request at which the machine's watch is due, and the next request that must look beyond its
// byte, the watch's or the very next while a key waits in the ring. One count down per
// request is the test for the watch and for a key, and the count itself.
class OutputClock {
 public:
  // Counts one request; true when it is the one that needs attention.
  [[gnu::always_inline]] bool Tick() { return --untilAttention_ == 0; }
  uint64_t Requests() const { return attentionAt_ - untilAttention_; }
  // How many requests may yet be counted before the one that needs attention; none while
  // that one is being served.
  uint64_t UnattendedAhead() const { return untilAttention_ > 0 ? untilAttention_ - 1 : 0; }
  // Counts that many of them.
  void CountUnattended(uint64_t count) { untilAttention_ -= count; }
  bool WatchDue() const { return Requests() == watchAt_; }

  // The watch is due at request `at`; 0 is never.
  void SetWatchAt(uint64_t at, bool keyWaiting) {
    watchAt_ = at == 0 ? UINT64_MAX : at;
    Schedule(keyWaiting);
  }
  // Looks ahead from the count so far; a watch asked for a count already past never runs.
  void Schedule(bool keyWaiting) {
    const uint64_t now = Requests();
    uint64_t at = watchAt_ > now ? watchAt_ : UINT64_MAX;
    if (keyWaiting) at = std::min(at, now + 1);
    attentionAt_ = at;
    untilAttention_ = at - now;
  }
  // A key entered the ring: the next request looks for Ctrl-C.
  void AttendNext() {
    attentionAt_ = Requests() + 1;
    untilAttention_ = 1;
  }
  // The request being served leaves the count and comes back to it, so that the requests
  // made meanwhile (a Ctrl-C handler's) count first.
  void Uncount() { ++untilAttention_; }
  void Recount() { --untilAttention_; }

 private:
  // With nothing due, the last count there is.
  uint64_t watchAt_ = UINT64_MAX;
  uint64_t attentionAt_ = UINT64_MAX;
  uint64_t untilAttention_ = UINT64_MAX;
};

}  // namespace pc::dos
