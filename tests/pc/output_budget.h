#pragma once

#include <cstdint>
#include <stdexcept>

#include "pc/machine/machine.h"

namespace vuepage::testing {

// Stops a run that keeps writing long after any input could have ended, so that a display
// which never ends fails its test instead of hanging it.
class OutputBudget : public pc::machine::Host {
 public:
  explicit OutputBudget(uint64_t maxOutput) : maxOutput_(maxOutput) {}
  void AtKeyWait(pc::machine::Machine&) override {}
  uint64_t PollInterval() const override { return kInterval; }
  void Poll(pc::machine::Machine& machine) override {
    if (machine.OutputBytes() > maxOutput_ || ++polls_ > kMaxPolls) {
      throw std::runtime_error("the program kept writing: the display did not end");
    }
  }

 private:
  static constexpr uint64_t kInterval = 1 << 16;
  static constexpr uint64_t kMaxPolls = 1 << 20;
  uint64_t maxOutput_;
  uint64_t polls_ = 0;
};

}  // namespace vuepage::testing
