// A DOS name the host serves from a descriptor it opened itself, and line ends chosen per
// file: what DOS's open and read give for them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "pc_fixture.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

using pc::dos::Carry;
using pc::dos::Registers;

constexpr const char* kAlias = "VUEPAGE.ANS";

// A pipe whose ends are closed with it.
struct Pipe {
  Pipe() {
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseWriter();
    ::close(ends[0]);
  }
  void CloseWriter() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
  void Write(std::string_view bytes) const {
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int ends[2] = {-1, -1};
};

pc::dos::DosSetup AliasOf(int descriptor, int openError = 0) {
  pc::dos::DosSetup setup;
  setup.alias = pc::dos::HostAlias{kAlias, descriptor, openError};
  return setup;
}

// Everything a handle gives until the end, read as the program reads: 128 bytes at a time.
std::string ReadAll(Pc& pc, uint16_t handle) {
  std::string bytes;
  for (int reads = 0; reads < 10000; ++reads) {
    Registers regs = pc.Read(handle, 128);
    if (Carry(regs) || regs.ax == 0) break;
    bytes += pc.Get(Pc::kScratch, 0x100, regs.ax);
  }
  return bytes;
}

TEST(HostAlias, FailsAsTheHostsOpenDidOrForWriting) {
  TempFolder folder;
  const int file = ::open(folder.Write("a.ans", "x").c_str(), O_RDONLY | O_CLOEXEC);
  struct Case {
    const char* name;
    int descriptor;
    int openError;
    uint8_t access;
    uint16_t error;
  };
  const Case cases[] = {
      {"missing", -1, ENOENT, 0, 2},   {"notAFolder", -1, ENOTDIR, 0, 3},
      {"directory", -1, EISDIR, 0, 5}, {"unreadable", -1, EACCES, 0, 5},
      {"forWriting", file, 0, 1, 5},   {"forReadingAndWriting", file, 0, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc(AliasOf(c.descriptor, c.openError));
    pc.StartProcess();
    Registers regs = pc.Open(kAlias, c.access);
    EXPECT_TRUE(Carry(regs));
    EXPECT_EQ(regs.ax, c.error);
  }
  ::close(file);
}

// Each open reads the file from where the host's descriptor stands, which no read moves: the
// host's offset is where a file given on standard input starts.
TEST(HostAlias, EachOpenReadsARegularFileFromTheHostsPlace) {
  TempFolder folder;
  const int file = ::open(folder.Write("a.ans", "skip|the file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::lseek(file, 5, SEEK_SET), 5);
  Pc pc(AliasOf(file));
  pc.StartProcess();
  const uint16_t first = pc.Open(kAlias, 0).ax;
  const uint16_t second = pc.Open(kAlias, 0).ax;
  EXPECT_EQ(ReadAll(pc, first), "the file");
  EXPECT_EQ(ReadAll(pc, second), "the file");
  EXPECT_FALSE(Carry(pc.Close(first)));
  EXPECT_EQ(::lseek(file, 0, SEEK_CUR), 5);
  ::close(file);
}

// The program's check opens and closes the name before it reads: the pipe keeps every byte,
// and the host's descriptor stays open.
TEST(HostAlias, AnOpenAndACloseLeaveAPipeWhole) {
  Pipe pipe;
  pipe.Write("every byte");
  pipe.CloseWriter();
  Pc pc(AliasOf(pipe.ends[0]));
  pc.StartProcess();
  EXPECT_FALSE(Carry(pc.Close(pc.Open(kAlias, 0).ax)));
  const uint16_t handle = pc.Open(kAlias, 0).ax;
  EXPECT_EQ(ReadAll(pc, handle), "every byte");
  EXPECT_NE(::fcntl(pipe.ends[0], F_GETFD), -1);
}

struct ChoiceCase {
  std::string name;
  std::string bytes;
  std::string read;  // what DOS gives
  bool choseCrLf;
};

class AutoLineEnds : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AutoLineEnds, AreChosenFromTheFirstChunk) {
  TempFolder folder;
  folder.Write("a.txt", GetParam().bytes);
  pc::dos::DosSetup setup;
  setup.filesFolder = folder.Path();
  setup.lineEnds = pc::dos::LineEnds::Auto;
  Pc pc(std::move(setup));
  pc.StartProcess();
  // Compared whole, without a difference listing, which would take long on a large file.
  EXPECT_TRUE(ReadAll(pc, pc.Open("a.txt", 0).ax) == GetParam().read);
  EXPECT_EQ(pc.dos.AutoChoseCrLf(), GetParam().choseCrLf);
}

// The host's whole first chunk of `fill`, then `after`.
std::string Chunked(std::string_view fill, std::string_view after) {
  std::string bytes;
  for (size_t i = 0; i < pc::dos::HostFile::kChunk; ++i) bytes += fill;
  return bytes + std::string(after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLineEnds,
    ::testing::Values(
        ChoiceCase{"LfOnly", "a\nb\n", "a\r\nb\r\n", true},
        ChoiceCase{"CrLf", "a\r\nb\n", "a\r\nb\n", false},
        ChoiceCase{"CrOnly", "a\rb\r", "a\rb\r", false}, ChoiceCase{"NoLineEnd", "ab", "ab", false},
        ChoiceCase{"Empty", "", "", false},
        ChoiceCase{"CrAfterCtrlZ", "a\nb\x1a\r\n", "a\r\nb\x1a\r\n", true},
        ChoiceCase{"LfOnlyAfterCtrlZ", "ab\x1a\n", "ab\x1a\n", false},
        ChoiceCase{"CrBeyondTheChunk", Chunked("\n", "\r\n"), Chunked("\r\n", "\r\n"), true},
        ChoiceCase{"LfBeyondTheChunk", Chunked("x", "\n"), Chunked("x", "\n"), false}),
    [](const auto& test) { return test.param.name; });

// A pipe that has nothing yet is waited on for its first chunk, which then decides; the
// bytes that come later are presented as it decided.
TEST(AutoLineEndsOfAPipe, WaitForTheFirstChunkAndLoseNothing) {
  Pipe pipe;
  pc::dos::DosSetup setup = AliasOf(pipe.ends[0]);
  setup.lineEnds = pc::dos::LineEnds::Auto;
  Pc pc(std::move(setup));
  pc.StartProcess();
  const uint16_t handle = pc.Open(kAlias, 0).ax;
  std::thread writer([&pipe] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pipe.Write("a\nb");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pipe.Write("\r\nc\n");
    pipe.CloseWriter();
  });
  const std::string read = ReadAll(pc, handle);
  writer.join();
  EXPECT_EQ(read, "a\r\nb\r\nc\r\n");
  EXPECT_TRUE(pc.dos.AutoChoseCrLf());
}

}  // namespace
}  // namespace vuepage::testing
