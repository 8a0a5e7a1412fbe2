// vuepage-pc on the files a Linux user has: line ends chosen per file, and any path handed
// to the program with --file, or the reason it could not be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"

namespace vuepage::testing {
namespace {

// The runs' screens follow "screen N pause" at each key wait.
int Pauses(const CommandRun& run) {
  std::vector<std::string> headers;
  Screens(run.out, &headers);
  return static_cast<int>(std::count_if(headers.begin(), headers.end(), [](const auto& header) {
    return header.ends_with(" pause");
  }));
}

std::string WithoutCr(const std::string& text) {
  std::string bare;
  for (char c : text) {
    if (c != '\r') bare += c;
  }
  return bare;
}

// Twenty lines of over 3 KB each, ended by CR LF: more than 64 KB before what follows.
std::string LongCrLfLines() {
  std::string text;
  for (int line = 0; line < 20; ++line) text += std::string(3300, 'x') + "\r\n";
  return text;
}

std::string NoteFor(const std::string& name) {
  return "vuepage-pc: " + name +
         " has Linux line ends; paged as CR LF (--line-ends dos shows the DOS view)\n";
}

struct LineEndsCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> options;
  int pauses;  // 30 lines page once; one DOS line never does
  bool noted;  // the note on standard error
};

class LineEnds : public ::testing::TestWithParam<LineEndsCase> {};

TEST_P(LineEnds, PagesAsChosenAndSaysWhenAutoChoseCrLf) {
  TempFolder folder;
  folder.Write("A.TXT", GetParam().bytes);
  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"--keys", "SPACE,SPACE,SPACE", "A.TXT"});
  CommandRun run = RunCommand(folder, args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Pauses(run), GetParam().pauses);
  EXPECT_EQ(run.err, GetParam().noted ? NoteFor("A.TXT") : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(
        LineEndsCase{"CrLf", Lines(1, 30), {}, 1, false},
        LineEndsCase{"LfOnly", WithoutCr(Lines(1, 30)), {}, 1, true},
        LineEndsCase{"LfOnlyAsDos", WithoutCr(Lines(1, 30)), {"--line-ends", "dos"}, 0, false},
        LineEndsCase{"LfOnlyAsCrLf", WithoutCr(Lines(1, 30)), {"--line-ends=crlf"}, 1, false},
        LineEndsCase{"LfAsCrLfIsCrLf", WithoutCr(Lines(1, 30)), {"--lf-as-crlf"}, 1, false},
        LineEndsCase{"CrOnly", "x\r" + WithoutCr(Lines(1, 30)), {}, 0, false},
        LineEndsCase{"Mixed", "x\r\n" + WithoutCr(Lines(1, 30)), {}, 0, false},
        LineEndsCase{"CrOnlyAfterCtrlZ", WithoutCr(Lines(1, 30)) + "\x1a\r\n", {}, 1, true},
        LineEndsCase{
            "LfOnlyAfter64KbOfCrLf", LongCrLfLines() + WithoutCr(Lines(1, 30)), {}, 0, false},
        LineEndsCase{"LfOnlyAfter64KbOfCrLfAsCrLf",
                     LongCrLfLines() + WithoutCr(Lines(1, 30)),
                     {"--line-ends", "crlf"},
                     2,
                     false},
        LineEndsCase{"Empty", "", {}, 0, false}),
    [](const auto& test) { return test.param.name; });

// A pipe is judged on its first chunk and loses no byte of it: the last line is shown.
TEST(LineEndsOfAPipe, AreChosenWithoutLosingAByte) {
  TempFolder folder;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string lines = WithoutCr(Lines(1, 30));
  ASSERT_EQ(::write(pipeFds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(pipeFds[1]);
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "--file", "-"}, {.input = pipeFds[0]});
  ::close(pipeFds[0]);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Pauses(run), 1);
  const auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 2u) << run.out;
  EXPECT_EQ(Row(screens[0], 0), "Line 1");
  EXPECT_EQ(Row(screens[1], 7), "Line 30");
  EXPECT_EQ(run.err, NoteFor("standard input"));
}

// A FIFO is waited on for its writer, and its first chunk decides even when the rest comes
// later.
TEST(LineEndsOfAFifo, AreChosenFromTheFirstWrite) {
  TempFolder folder;
  const auto fifo = folder.Path() / "art fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string lines = WithoutCr(Lines(1, 30));
  std::thread writer([&fifo, &lines] {
    const int end = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    const size_t half = lines.size() / 2;
    EXPECT_EQ(::write(end, lines.data(), half), static_cast<ssize_t>(half));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(end, lines.data() + half, lines.size() - half),
              static_cast<ssize_t>(lines.size() - half));
    ::close(end);
  });
  CommandRun run = RunCommand(folder, {"--keys", "SPACE", "--file", "art fifo"});
  // A command that never opened the FIFO must not leave the writer waiting for ever.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  ::close(reader);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Pauses(run), 1);
  const auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 2u) << run.out;
  EXPECT_EQ(Row(screens[1], 7), "Line 30");
  EXPECT_EQ(run.err, NoteFor("art fifo"));
}

struct PathCase {
  std::string name;
  std::string path;  // in the test's folder
};

class AnyPath : public ::testing::TestWithParam<PathCase> {};

// The file is shown from its first line, whatever its name.
TEST_P(AnyPath, IsShownWithFile) {
  TempFolder folder;
  folder.Write(GetParam().path, Lines(1, 3));
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "--file", GetParam().path});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 1u) << run.out;
  EXPECT_EQ(Row(screens[0], 0), "Line 1");
  EXPECT_EQ(Row(screens[0], 2), "Line 3");
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnyPath,
    ::testing::Values(PathCase{"LongerThan79",
                               std::string(60, 'd') + "/" + std::string(60, 'f') + ".ans"},
                      PathCase{"Blanks", "my art/a file.ans"},
                      PathCase{"ControlBytes", "ctl\x01\x1b[2J\x1f.txt"},
                      PathCase{"HighBytes", "caf\xc3\xa9 \x80\xff.nfo"},
                      PathCase{"DosDevice", "con.txt"}, PathCase{"NoExtension", "-x"}),
    [](const auto& test) { return test.param.name; });

TEST(AnyPathTest, ASymlinkIsFollowed) {
  TempFolder folder;
  folder.Write("real.ans", Lines(1, 3));
  std::filesystem::create_symlink(folder.Path() / "real.ans", folder.Path() / "link to.ans");
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "--file", "link to.ans"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 1u) << run.out;
  EXPECT_EQ(Row(screens[0], 0), "Line 1");
}

struct RefusedCase {
  std::string name;
  std::string path;
  std::string reason;
  bool withoutRights = false;
};

class RefusedPath : public ::testing::TestWithParam<RefusedCase> {};

// The program says its own message, and the reason follows on standard error; the status
// stays the program's exit code. The unreadable file is read as "nobody" when the tests run
// as root, who could read it.
TEST_P(RefusedPath, ShowsTheProgramsMessageAndSaysWhy) {
  TempFolder folder;
  folder.MakeFolder("folder");
  folder.Write("secret.ans", Lines(1, 3), 0000);
  CommandRun run = RunCommand(folder, {"--snapshot", "text", "--file", GetParam().path},
                              {.withoutRights = GetParam().withoutRights});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screens = Screens(run.out);
  ASSERT_EQ(screens.size(), 1u) << run.out;
  EXPECT_EQ(Row(screens[0], 1), "Bad or Missing Filename.");
  EXPECT_EQ(run.err, "vuepage-pc: " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPath,
    ::testing::Values(RefusedCase{"Missing", "nosuch.txt", "nosuch.txt: No such file or directory"},
                      RefusedCase{"MissingWithControlBytes", "no\x1b[2Jsuch",
                                  "no\\x1b[2Jsuch: No such file or directory"},
                      RefusedCase{"Directory", "folder", "folder: Is a directory"},
                      RefusedCase{"NotAFolder", "secret.ans/x", "secret.ans/x: Not a directory"},
                      RefusedCase{"Unreadable", "secret.ans", "secret.ans: Permission denied",
                                  true}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace vuepage::testing
