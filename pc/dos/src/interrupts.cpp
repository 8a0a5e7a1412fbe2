#include "pc/dos/interrupts.h"

namespace pc::dos {

InterruptHandler::InterruptHandler(std::function<void(Registers&)> function)
    : entry_([](void* context, Registers& regs) {
        (*static_cast<std::function<void(Registers&)>*>(context))(regs);
      }),
      context_(&function_),
      function_(std::move(function)) {}

InterruptVector MakeVector(std::function<void(Registers&)> handler) {
  return std::make_shared<const InterruptHandler>(std::move(handler));
}

InterruptVector MakeVector(InterruptHandler::Entry entry, void* context) {
  return std::make_shared<const InterruptHandler>(entry, context);
}

std::array<const InterruptHandler*, 256> InterruptTable::Targets() const {
  std::array<const InterruptHandler*, 256> targets{};
  for (size_t i = 0; i < vectors_.size(); ++i) targets[i] = vectors_[i].get();
  return targets;
}

}  // namespace pc::dos
