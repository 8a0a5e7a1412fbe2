// What the program's waits let through: redirected output reaches its reader before a key
// wait, and a read that waits on a pipe still answers Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine_support.h"
#include "viewer/vuepage_main.h"

namespace vuepage::testing {
namespace {

// A host that records what it saw and can type a key while the program waits.
class WatchingHost : public pc::machine::Host {
 public:
  std::function<void(pc::machine::Machine&)> atKeyWait;
  std::function<void(pc::machine::Machine&)> atPoll;
  int polls = 0;
  void AtKeyWait(pc::machine::Machine& machine) override {
    if (atKeyWait) atKeyWait(machine);
  }
  void Poll(pc::machine::Machine& machine) override {
    ++polls;
    if (atPoll) atPoll(machine);
  }
};

TEST(Waits, RedirectedOutputReachesItsFileBeforeTheKeyWait) {
  TempFolder folder;
  folder.Write("art.ans", NumberedLines(30));
  auto outPath = folder.Path() / "out.txt";
  int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  pc::machine::MachineConfig config = ViewConfig(folder, "art.ans");
  config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor, out};
  config.keys = {keys::kSpace};
  WatchingHost host;
  std::uintmax_t sizeAtPause = 0;
  host.atKeyWait = [&](pc::machine::Machine&) {
    sizeAtPause = std::filesystem::file_size(outPath);
  };
  pc::machine::Machine machine(config);
  auto outcome = machine.Run(viewer::VuepageMain, &host);
  ::close(out);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(sizeAtPause, 22u * 3u);  // "L01".."L22" without their line ends
  EXPECT_EQ(std::filesystem::file_size(outPath), 30u * 3u);
}

TEST(Waits, CtrlCTypedWhileAReadWaitsOnAPipeEndsTheProgram) {
  TempFolder folder;
  auto pipePath = folder.Path() / "pipe";
  ASSERT_EQ(::mkfifo(pipePath.c_str(), 0644), 0);
  // Held open for reading and writing, the pipe has a writer that sends nothing, so the
  // program's read must wait.
  int writer = ::open(pipePath.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  WatchingHost host;
  host.atPoll = [](pc::machine::Machine& machine) { machine.Keyboard().Push({0x03, 0x2E}); };
  pc::machine::Machine machine(ViewConfig(folder, "pipe"));
  auto outcome = machine.Run(viewer::VuepageMain, &host);
  ::close(writer);
  EXPECT_EQ(outcome.exitCode, 255);
  EXPECT_GE(host.polls, 1);
  EXPECT_TRUE(outcome.vectorsRestored);
}

}  // namespace
}  // namespace vuepage::testing
