#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "pc/dos/registers.h"

namespace pc::dos {

using InterruptHandler = std::function<void(Registers&)>;
// A vector points at a handler; two vectors are the same exactly when they point at the
// same handler, which is how a program proves it gave back what it took.
using InterruptVector = std::shared_ptr<const InterruptHandler>;

InterruptVector MakeVector(InterruptHandler handler);

class InterruptTable {
 public:
  const InterruptVector& Get(uint8_t number) const { return vectors_[number]; }
  void Set(uint8_t number, InterruptVector vector) { vectors_[number] = std::move(vector); }
  // As an INT instruction: the handler the table holds now; an empty vector is an IRET.
  void Call(uint8_t number, Registers& regs) const {
    if (const auto& vector = vectors_[number]) (*vector)(regs);
  }
  const std::array<InterruptVector, 256>& All() const { return vectors_; }

 private:
  std::array<InterruptVector, 256> vectors_{};
};

}  // namespace pc::dos
