// The gallery's progress bar on a terminal: a pseudo-terminal stands for one.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pc/temp_folder.h"

namespace {

using vuepage::testing::TempFolder;

// Runs the gallery with its standard error (and input and output) on a new pseudo-terminal
// and returns all it wrote there.
std::string GalleryOnTerminal(const TempFolder& folder) {
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(folder.Path().c_str()) == 0) {
      ::execl(VUEPAGE_BINARY_DIR "/apps/vuepage-pc", "vuepage-pc", "--gallery", "out", "--jobs",
              "2", "art", static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  std::string written;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(terminal, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the command has ended and closed its side
    written.append(block, static_cast<size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
  return written;
}

TEST(GalleryProgress, ShowsPiecesRateAndTimeLeftThenClearsItsBar) {
  TempFolder folder;
  for (int i = 0; i < 6; ++i) {
    folder.Write("art/piece" + std::to_string(i) + ".ans", "\x1b[1;36mpiece\r\n");
  }
  const std::string written = GalleryOnTerminal(folder);
  const size_t bar = written.find("] 6/6 pieces  ");
  ASSERT_NE(bar, std::string::npos) << written;
  EXPECT_NE(written.find("/s  0:00 left", bar), std::string::npos) << written;
  const size_t cleared = written.rfind("\r\x1b[K");
  ASSERT_NE(cleared, std::string::npos) << written;
  EXPECT_LT(bar, cleared);
  EXPECT_NE(written.find("vuepage-pc: gallery: 6 drawn, 0 skipped, 0 failed", cleared),
            std::string::npos)
      << written;
}

}  // namespace
