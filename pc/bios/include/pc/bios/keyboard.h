#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace pc::bios {

// One word of the type-ahead buffer: the character code and the scan code.
struct Key {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr int kTypeAheadKeys = 15;

// The keyboard as the BIOS keeps it: a ring of 16 words of which 15 can hold keys, and the
// break key, which empties the ring, stores a 0000h word and raises interrupt 1Bh.
class Keyboard {
 public:
  // Returns false, and drops the key, when the ring is full (the BIOS beeps).
  bool Push(Key key);
  std::optional<Key> Peek() const;
  std::optional<Key> Pop();
  void Flush() { head_ = tail_; }
  bool Empty() const { return head_ == tail_; }
  int Count() const { return (tail_ - head_ + kSlots) % kSlots; }
  // Whether a key with this character code waits anywhere in the ring.
  bool Holds(uint8_t character) const;

  void PressBreak();

  // int 16h function 00h: the next key, waiting while the ring is empty. Waiting means
  // calling the wait hook, which must push a key, press break or throw.
  Key Read();

  void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }
  // Called as interrupt 1Bh when the break key is pressed.
  void SetBreakHook(std::function<void()> hook) { breakHook_ = std::move(hook); }
  // Called after a key enters the ring.
  void SetArrivalHook(std::function<void()> hook) { arrivalHook_ = std::move(hook); }

 private:
  static constexpr int kSlots = kTypeAheadKeys + 1;
  std::array<Key, kSlots> ring_{};
  int head_ = 0;
  int tail_ = 0;
  std::function<void()> waitHook_;
  std::function<void()> breakHook_;
  std::function<void()> arrivalHook_;
};

}  // namespace pc::bios
