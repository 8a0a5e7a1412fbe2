// The display loop on the machine: DOS standard output redirected to a host file. Screens of
// the display, and the lines a file makes, are screen cases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "machine_support.h"

namespace vuepage::testing {
namespace {

using pc::machine::StandardOutputKind;

TEST(Display, RedirectedFileGetsEveryByteButTheLineFeeds) {
  TempFolder folder;
  const std::string art = "AB\nC\x1b[31mD\r\nE\x1a\r\n\xdb\xb0\r\nF\n";
  folder.Write("art.ans", art +
                              "\x1a"
                              "never");
  auto outPath = folder.Path() / "out.txt";
  int descriptor = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  auto config = ViewConfig(folder, "art.ans");
  config.standardOutput = {StandardOutputKind::HostDescriptor, descriptor};
  auto run = RunViewer(config).outcome;
  ::close(descriptor);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(TempFolder::Read(outPath), "ABC\x1b[31mDE");
  // The screen saw only the line feeds and line ends: AB LF C D, the line end, E's line end.
  EXPECT_TRUE(RowsBlank(run.screen, 0, 24, 0x07));
  EXPECT_EQ(run.screen.CursorRow(), 3);
  EXPECT_EQ(run.screen.CursorColumn(), 0);
}

}  // namespace
}  // namespace vuepage::testing
