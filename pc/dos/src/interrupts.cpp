/*
 * Wraps interrupt handlers as an entry function with a context pointer, and keeps a table of them
 * that can tell whether vectors changed since a mark are back.
 */
#include "pc/dos/interrupts.h"

namespace pc::dos {

// context_ points into this very object, so it must stay where it was built.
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

void InterruptTable::Set(uint8_t number, InterruptVector vector) {
  // Only the first change of a number after the mark is noted, so its old handler's address
  // survives later changes.
  if (marking_ && !changed_[number]) {
    changed_[number] = true;
    changedNumbers_[changedCount_++] = number;
    atMark_[number] = vectors_[number].get();
  }
  routes_[number] = vector ? Route{vector->EntryPoint(), vector->Context()} : kIretRoutes[number];
  vectors_[number] = std::move(vector);
}

void InterruptTable::Mark() {
  marking_ = true;
  changed_.reset();
  changedCount_ = 0;
}

bool InterruptTable::RestoredSinceMark() const {
  for (size_t i = 0; i < changedCount_; ++i) {
    uint8_t number = changedNumbers_[i];
    if (vectors_[number].get() != atMark_[number]) return false;
  }
  return true;
}

}  // namespace pc::dos
