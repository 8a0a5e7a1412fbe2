#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "pc/dos/registers.h"

namespace pc::dos {

// What a vector points at: an entry point and the state it works on, as a handler's code
// and data segment are on a PC. One indirect call reaches it.
class InterruptHandler {
 public:
  using Entry = void (*)(void* context, Registers& regs);
  InterruptHandler(Entry entry, void* context) : entry_(entry), context_(context) {}
  // A handler that is a function object, kept here for the handler's lifetime.
  explicit InterruptHandler(std::function<void(Registers&)> function);
  InterruptHandler(const InterruptHandler&) = delete;
  InterruptHandler& operator=(const InterruptHandler&) = delete;

  void operator()(Registers& regs) const { entry_(context_, regs); }
  Entry EntryPoint() const { return entry_; }
  void* Context() const { return context_; }

 private:
  Entry entry_;
  void* context_;
  std::function<void(Registers&)> function_;
};

// A vector points at a handler; two vectors are the same exactly when they point at the
// same handler, which is how a program proves it gave back what it took.
using InterruptVector = std::shared_ptr<const InterruptHandler>;

InterruptVector MakeVector(std::function<void(Registers&)> handler);
// A vector straight to an entry point, with no function object between.
InterruptVector MakeVector(InterruptHandler::Entry entry, void* context);

class InterruptTable {
 public:
  const InterruptVector& Get(uint8_t number) const { return vectors_[number]; }
  void Set(uint8_t number, InterruptVector vector);
  // As an INT instruction: the handler the table holds now; an empty vector is an IRET.
  void Call(uint8_t number, Registers& regs) const {
    const Route& route = routes_[number];
    route.entry(route.context, regs);
  }
  // As Call, for a caller that knows where the vector nearly always leads: when it leads
  // there, the call is direct, so the compiler can build the handler into the caller. The
  // vector is read all the same, so a handler that took it over is called as before.
  template <InterruptHandler::Entry kExpected>
  [[gnu::always_inline]] void CallExpecting(uint8_t number, Registers& regs) const {
    const Route& route = routes_[number];
    if (route.entry == kExpected) [[likely]] {
      kExpected(route.context, regs);
      return;
    }
    route.entry(route.context, regs);
  }
  // The context the vector's route gives its entry when that is the expected one, else null.
  template <InterruptHandler::Entry kExpected>
  void* ContextWhenLeadingTo(uint8_t number) const {
    const Route& route = routes_[number];
    return route.entry == kExpected ? route.context : nullptr;
  }
  const std::array<InterruptVector, 256>& All() const { return vectors_; }

  // From now on, the first change of each vector keeps where it pointed before.
  void Mark();
  // Whether every vector changed since the mark points where it did at the mark.
  bool RestoredSinceMark() const;

 private:
  // Where each vector leads, copied out of its handler, an empty vector to an IRET: a call
  // loads the entry and its context and calls, with no test.
  struct Route {
    InterruptHandler::Entry entry;
    void* context;
  };
  static void Iret(void*, Registers&) {}
  static constexpr std::array<Route, 256> kIretRoutes = [] {
    std::array<Route, 256> routes{};
    routes.fill(Route{&Iret, nullptr});
    return routes;
  }();

  std::array<InterruptVector, 256> vectors_{};
  std::array<Route, 256> routes_ = kIretRoutes;
  bool marking_ = false;
  // The vectors changed since the mark, in the order of their first change, with where
  // each pointed at the mark.
  std::bitset<256> changed_;
  std::array<uint8_t, 256> changedNumbers_{};
  size_t changedCount_ = 0;
  std::array<const InterruptHandler*, 256> atMark_{};
};

}  // namespace pc::dos
