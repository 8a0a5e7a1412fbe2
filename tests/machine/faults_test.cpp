// Failures the machine injects, at the seams a screen case cannot show: each ends the display
// in bounded time with exit code 0; the screens they leave are screen cases (faults.case).
#include <gtest/gtest.h>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::machine::Faults;
using pc::machine::StandardOutputKind;

Faults ReadFailsAt(uint64_t block) {
  Faults faults;
  faults.readAt = block;
  return faults;
}
Faults OutputFailsAt(uint64_t byte) {
  Faults faults;
  faults.outputWriteAt = byte;
  return faults;
}

TEST(Faults, ReadFailingInLine22DropsThePromptButStillReadsAKey) {
  std::string bytes;
  for (int i = 0; i < 21; ++i) bytes += "abcdefghij\r\n";
  bytes += "0123456789\r\nmore\r\n";
  TempFolder folder;
  folder.Write("f", bytes);
  auto config = ViewConfig(folder, "f");
  config.faults = ReadFailsAt(3);
  auto run = RunViewer(config).outcome;
  ASSERT_TRUE(run.waitingForKey);
  EXPECT_EQ(RowText(run.screen, 21), "0123");
  EXPECT_EQ(RowText(run.screen, 23), "") << "the pending error drops the prompt";
  EXPECT_EQ(run.screen.CursorRow(), 21);
  EXPECT_EQ(run.screen.CursorColumn(), 4);

  config.keys = {keys::kEscape};
  EXPECT_EQ(RunViewer(config).outcome.exitCode, 0);
}

TEST(Faults, LostOutputByteIsMissingFromARedirectedFile) {
  TempFolder folder;
  folder.Write("f", "ABCDE\r\nFG\r\n");
  auto config = ViewConfig(folder, "f");
  config.faults = OutputFailsAt(3);
  config.standardOutput.kind = StandardOutputKind::Memory;
  auto run = RunViewer(config).outcome;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "ABDEFG");
}

}  // namespace
}  // namespace vuepage::testing
