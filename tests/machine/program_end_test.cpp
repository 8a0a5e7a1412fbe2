// How a program's end reaches the machine: a main block that returns ends through the same
// runtime end as a Halt, and what that end runs still decides the exit code.
#include <gtest/gtest.h>

#include <functional>

#include "machine_support.h"
#include "pc/crt/crt.h"
#include "pc/runtime/runtime.h"

namespace vuepage::testing {
namespace {

using pc::crt::Crt;
using pc::runtime::Runtime;

TEST(ProgramEnd, AMainBlockThatReturnsEndsThroughTheRuntime) {
  struct Case {
    const char* name;
    std::function<void(Runtime&)> mainBlock;
    int exitCode;
    bool vectorsRestored;
  };
  const Case cases[] = {
      {"returns", [](Runtime&) {}, 0, true},
      {"halts", [](Runtime& runtime) { runtime.Halt(3); }, 3, true},
      {"exit_procedure_halts",
       [](Runtime& runtime) { runtime.AddExitProc([&runtime] { runtime.Halt(7); }); }, 7, false},
      {"dos_end_taken_over",
       [](Runtime& runtime) {
         runtime.SetIntVec(0x21, pc::dos::MakeVector([](pc::dos::Registers&) {}));
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::machine::Machine machine(pc::machine::MachineConfig{});
    auto outcome = machine.Run([&](Runtime& runtime, Crt& crt) {
      runtime.Start();
      crt.Start();
      c.mainBlock(runtime);
    });
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.vectorsRestored, c.vectorsRestored);
  }
}

}  // namespace
}  // namespace vuepage::testing
