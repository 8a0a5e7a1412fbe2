/*
 * Queues keys in a ring where equal head and tail mean empty, so one slot stays free and kSlots -
 * 1 keys fit.
 */
#include "pc/bios/keyboard.h"

#include <stdexcept>

namespace pc::bios {

bool Keyboard::Push(Key key) {
  int next = (tail_ + 1) % kSlots;
  if (next == head_) return false;
  ring_[tail_] = key;
  tail_ = next;
  if (arrivalHook_) arrivalHook_();
  return true;
}

std::optional<Key> Keyboard::Peek() const {
  if (Empty()) return std::nullopt;
  return ring_[head_];
}

std::optional<Key> Keyboard::Pop() {
  if (Empty()) return std::nullopt;
  Key key = ring_[head_];
  head_ = (head_ + 1) % kSlots;
  return key;
}

bool Keyboard::Holds(uint8_t character) const {
  for (int slot = head_; slot != tail_; slot = (slot + 1) % kSlots) {
    if (ring_[slot].character == character) return true;
  }
  return false;
}

void Keyboard::PressBreak() {
  // Flushing first guarantees room for the zero key, which ends a waiting Read.
  Flush();
  Push(Key{0, 0});
  if (breakHook_) breakHook_();
}

Key Keyboard::Read() {
  // The wait hook may return without a key, so emptiness is tested again.
  while (Empty()) {
    if (!waitHook_) throw std::logic_error("keyboard read with no key source");
    waitHook_();
  }
  return *Pop();
}

}  // namespace pc::bios
