// DOS standard output redirected away from the terminal into a place whose writes fail: the
// host says so once after the terminal is restored, or, for a reader that went away, only
// through the status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pty_process.h"
#include "tool_run.h"

namespace host::terminal::testing {
namespace {

constexpr std::string_view kReset = "\x1b[0m\x1b[?25h";

struct FailingOutputCase {
  std::string name;
  int (*open)();  // the descriptor standard output becomes, in the child
  std::string message;
};

class FailingStandardOutput : public ::testing::TestWithParam<FailingOutputCase> {};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST_P(FailingStandardOutput, IsReportedOnceWithStatus74) {
  TemporaryFolder folder;
  // One long line: the program never pauses.
  folder.Write("ONE.TXT", std::string(200000, 'x'));
  const std::string file = (folder.Path() / "ONE.TXT").string();
  const auto open = GetParam().open;
  PtyProcess pty(25, 80, [file, open] {
    dup2(open(), STDOUT_FILENO);
    return ExecVuepage({file}, {})();
  });
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 74) << pty.Output();
  const std::string& output = pty.Output();
  const size_t reset = output.rfind(kReset);
  ASSERT_NE(reset, std::string::npos);
  if (GetParam().message.empty()) {
    EXPECT_EQ(output.find("standard output"), std::string::npos) << output;
  } else {
    EXPECT_EQ(Count(output, GetParam().message), 1u) << output;
    EXPECT_GT(output.find(GetParam().message), reset);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingStandardOutput,
                         ::testing::Values(
                             FailingOutputCase{
                                 "FullDevice", [] { return ::open("/dev/full", O_WRONLY); },
                                 "vuepage: standard output: No space left on device after 0 bytes"},
                             FailingOutputCase{"ClosedPipe",
                                               [] {
                                                 int ends[2];
                                                 if (pipe(ends) != 0) return -1;
                                                 close(ends[0]);
                                                 return ends[1];
                                               },
                                               ""}),
                         [](const auto& test) { return test.param.name; });

// On the terminal too, --stdout's file is made beside its name and takes it when the run
// ends, holding what DOS wrote to standard output.
TEST(TerminalStdoutFile, TakesItsNameWhenTheRunEnds) {
  TemporaryFolder folder;
  folder.Write("ONE.TXT", "hello \x1b[1mworld");
  folder.Write("out.txt", "an older output");
  const std::string where = folder.Path().string();
  PtyProcess pty(25, 80, [where] {
    if (chdir(where.c_str()) != 0) return 127;
    std::string binary = std::string(VUEPAGE_BINARY_DIR) + "/apps/vuepage-pc";
    std::vector<std::string> arguments = {binary, "--stdout", "out.txt", "ONE.TXT"};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    return 127;
  });
  auto status = pty.Finish();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << pty.Output();
  EXPECT_EQ(folder.Read("out.txt"), "hello \x1b[1mworld");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

}  // namespace
}  // namespace host::terminal::testing
