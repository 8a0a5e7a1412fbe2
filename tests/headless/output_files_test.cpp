// The files vuepage-pc writes, and what it says when it cannot: taken names in the out
// folder, failed writes of standard output and of screens, and names in messages.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "pc/temp_folder.h"

namespace {

using vuepage::testing::CommandRun;
using vuepage::testing::Lines;
using vuepage::testing::RunCommand;
using vuepage::testing::TempFolder;

// Lines "Line N" filled out with dots to `width` characters.
std::string WideLines(int from, int to, size_t width) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    std::string line = "Line " + std::to_string(i);
    line.resize(std::max(width, line.size()), '.');
    text += line + "\r\n";
  }
  return text;
}

bool HoldsControlBytes(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') continue;  // the messages' own line ends
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return true;
  }
  return false;
}

struct TakenScreenCase {
  const char* name;
  void (*make)(const TempFolder& folder, const std::filesystem::path& at);
  const char* reason;
};

class TakenScreenName : public ::testing::TestWithParam<TakenScreenCase> {};

// Whatever stands at the first screen's name is neither followed nor opened, so a FIFO
// cannot hang the run; the run ends there and makes no later screen.
TEST_P(TakenScreenName, EndsTheRunAndTouchesNothingOutside) {
  TempFolder folder;
  folder.Write("THIRTY.TXT", Lines(1, 30));
  folder.Write("outside/mine.txt", "mine");
  const auto shots = folder.MakeFolder("shots");
  GetParam().make(folder, shots / "screen-0001.txt");
  const auto before = TempFolder::Read(folder.Path() / "outside/mine.txt");
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "--out", "shots", "THIRTY.TXT"});
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, std::string("vuepage-pc: cannot write 'shots/screen-0001.txt': ") +
                         GetParam().reason + "\n");
  EXPECT_EQ(TempFolder::Read(folder.Path() / "outside/mine.txt"), before);
  EXPECT_EQ(TempFolder::Names(shots), std::vector<std::string>{"screen-0001.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenScreenName,
    ::testing::Values(TakenScreenCase{"LinkToAFileOutside",
                                      [](const TempFolder& folder,
                                         const std::filesystem::path& at) {
                                        std::filesystem::create_symlink(
                                            folder.Path() / "outside/mine.txt", at);
                                      },
                                      "a symbolic link stands at the name (it is not followed)"},
                      TakenScreenCase{"Fifo",
                                      [](const TempFolder&, const std::filesystem::path& at) {
                                        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                                      },
                                      "it is a FIFO, not a regular file"},
                      TakenScreenCase{"Directory",
                                      [](const TempFolder&, const std::filesystem::path& at) {
                                        std::filesystem::create_directory(at);
                                      },
                                      "it is a directory"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OutFolder, ScreensSortInAListing) {
  TempFolder folder;
  folder.Write("LONG.TXT", Lines(1, 250));
  std::vector<std::string> keys(11, "SPACE");
  std::string list;
  for (const auto& key : keys) list += (list.empty() ? "" : ",") + key;
  CommandRun run = RunCommand(folder, {"--keys", list, "--out", "shots", "LONG.TXT"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto names = TempFolder::Names(folder.Path() / "shots");
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "screen-0001.txt");
  EXPECT_EQ(names[9], "screen-0010.txt");
  EXPECT_EQ(names.back(), "screen-0012.txt");
}

// Each screen is bigger than the last: under a file size limit the second fails, which
// leaves the first whole and no second or third screen, empty or not.
TEST(OutFolder, FirstFailedScreenEndsTheRunAndLeavesNoEmptyScreen) {
  TempFolder folder;
  folder.Write("GROWING.TXT", Lines(1, 22) + WideLines(23, 44, 79) + Lines(45, 50));
  CommandRun run = RunCommand(folder, {"--keys", "SPACE,SPACE", "--out", "shots", "GROWING.TXT"},
                              {.fileSizeLimit = 1000});
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "vuepage-pc: cannot write 'shots/screen-0002.txt': File too large\n");
  EXPECT_EQ(TempFolder::Names(folder.Path() / "shots"),
            std::vector<std::string>{"screen-0001.txt"});
  EXPECT_TRUE(
      TempFolder::Read(folder.Path() / "shots/screen-0001.txt").ends_with("\nlegend . 07 a 04\n"));
}

struct FailedOutputCase {
  const char* name;
  std::string stdoutName;
  std::optional<rlim_t> fileSizeLimit;
  std::string err;
};

class FailedStandardOutput : public ::testing::TestWithParam<FailedOutputCase> {};

// The program loses the bytes as on a failing device and ends as its own; the host says
// once what was lost after how much.
TEST_P(FailedStandardOutput, IsReportedOnceWithTheByteCount) {
  TempFolder folder;
  // One long line: the program never pauses.
  folder.Write("ONE.TXT", std::string(200000, 'x'));
  CommandRun run =
      RunCommand(folder, {"--out", "shots", "--stdout", GetParam().stdoutName, "ONE.TXT"},
                 {.fileSizeLimit = GetParam().fileSizeLimit});
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(TempFolder::Names(folder.Path() / "shots"),
            std::vector<std::string>{"screen-0001.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStandardOutput,
    ::testing::Values(
        FailedOutputCase{"FullDevice", "/dev/full", std::nullopt,
                         "vuepage-pc: standard output: No space left on device after 0 bytes\n"},
        FailedOutputCase{"FileSizeLimit", "out.txt", 100000,
                         "vuepage-pc: standard output: File too large after 100000 bytes\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// A fault the test options inject is the program's to meet, not the host's to report.
TEST(StandardOutputFile, InjectedWriteFaultKeepsTheProgramsStatus) {
  TempFolder folder;
  folder.Write("ONE.TXT", std::string(1000, 'x'));
  CommandRun run =
      RunCommand(folder, {"--out", "shots", "--fail-write", "5", "--stdout", "out.txt", "ONE.TXT"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() / "out.txt"), 999u);
}

// What was written stays, as a shell's > leaves it, and the byte count says how much.
TEST(StandardOutputFile, KeepsWhatWasWrittenBeforeTheFailure) {
  TempFolder folder;
  folder.Write("ONE.TXT", std::string(200000, 'x'));
  RunCommand(folder, {"--out", "shots", "--stdout", "out.txt", "ONE.TXT"},
             {.fileSizeLimit = 100000});
  EXPECT_EQ(std::filesystem::file_size(folder.Path() / "out.txt"), 100000u);
}

// A reader that went away knows: the status says it, nothing else does. /dev/stdout leads
// to the pipe, a FIFO, which is written as it is.
TEST(StandardOutputFile, ClosedPipeIsQuiet) {
  TempFolder folder;
  folder.Write("ONE.TXT", std::string(200000, 'x'));
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  CommandRun run = RunCommand(folder, {"--out", "shots", "--stdout", "/dev/stdout", "ONE.TXT"},
                              {.output = pipeFds[1]});
  close(pipeFds[1]);
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, "");
}

TEST(StandardOutputFile, LinkToAFileOutsideIsRefused) {
  TempFolder folder;
  folder.Write("ONE.TXT", "x");
  const auto mine = folder.Write("outside/mine.txt", "mine");
  std::filesystem::create_symlink(mine, folder.Path() / "out.txt");
  CommandRun run = RunCommand(folder, {"--out", "shots", "--stdout", "out.txt", "ONE.TXT"});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(
      run.err.starts_with("vuepage-pc: --stdout: cannot create 'out.txt': a symbolic "
                          "link stands at the name (it is not followed)\n"))
      << run.err;
  EXPECT_EQ(TempFolder::Read(mine), "mine");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "out.txt"));
}

TEST(StandardOutputFile, FifoTheUserNamesIsWritten) {
  TempFolder folder;
  folder.Write("ONE.TXT", "through the FIFO");
  const auto fifo = folder.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string read;
  std::thread reader([&] { read = TempFolder::Read(fifo); });
  CommandRun run = RunCommand(folder, {"--out", "shots", "--stdout", "pipe", "ONE.TXT"});
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read, "through the FIFO");
}

struct NamedCase {
  const char* name;
  std::vector<std::string> arguments;  // NAME stands for the hostile name
};

class HostileName : public ::testing::TestWithParam<NamedCase> {};

// A name that would retitle the window and clear the screen reaches standard error only as
// visible escapes.
TEST_P(HostileName, ReachesStandardErrorWithoutControlBytes) {
  TempFolder folder;
  const std::string hostile =
      "n\x1b]0;T\x07\x9b\xc2\x9b"
      "2J";
  folder.Write(hostile, "no record here");
  std::vector<std::string> arguments;
  for (std::string argument : GetParam().arguments) {
    if (const size_t at = argument.find("NAME"); at != std::string::npos) {
      argument.replace(at, 4, hostile);
    }
    arguments.push_back(argument);
  }
  CommandRun run = RunCommand(folder, arguments);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("n\\x1b]0;T\\x07\\x9b\\xc2\\x9b2J"), std::string::npos) << run.err;
  EXPECT_FALSE(HoldsControlBytes(run.err)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileName,
    ::testing::Values(NamedCase{"SauceInfo", {"--sauce-info", "NAME"}},
                      NamedCase{"Font", {"--snapshot", "png", "--out", "s", "--font", "NAME"}},
                      NamedCase{"StartScreen", {"--snapshot", "text", "--start-screen", "NAME"}},
                      NamedCase{"Files", {"--snapshot", "text", "--files", "NAME"}},
                      NamedCase{"Stdout", {"--snapshot", "text", "--stdout", "NAME/x"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A host path handed over holds any byte; its read error names it safely.
TEST(NameInMessages, ReadErrorOfAHandedPathShowsItSafely) {
  TempFolder folder;
  std::filesystem::create_symlink("/proc/self/mem", folder.Path() /
                                                        "n\x1b]0;T\x07\x9b"
                                                        "2J");
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "--file",
                                       "n\x1b]0;T\x07\x9b"
                                       "2J"});
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err,
            "vuepage-pc: n\\x1b]0;T\\x07\\x9b2J: read error after 0 bytes: Input/output error\n");
}

// DOS names hold no control bytes below 20h, but 9Bh and the UTF-8 C1 encoding pass.
TEST(NameInMessages, ReadErrorShowsTheNameSafely) {
  TempFolder folder;
  std::filesystem::create_symlink("/proc/self/mem", folder.Path() / "r\x9b\xc2\x9b.TXT");
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "r\x9b\xc2\x9b.TXT"});
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err,
            "vuepage-pc: r\\x9b\\xc2\\x9b.TXT: read error after 0 bytes: Input/output error\n");
}

}  // namespace
