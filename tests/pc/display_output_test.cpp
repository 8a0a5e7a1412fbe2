// DOS function 02h ahead of the console device: the Ctrl-C check at the head of the
// type-ahead ring, DOS's own column counter and the TAB expansion it drives.
#include <gtest/gtest.h>

#include "pc_fixture.h"

namespace vuepage::testing {
namespace {

using pc::bios::Key;

// A sink the test keeps a view of after DOS has taken ownership of it; it refuses its
// n-th byte when told to, as a failing device does.
class SharedSink : public pc::dos::OutputSink {
 public:
  explicit SharedSink(std::string& bytes, uint64_t refuseAt = 0)
      : bytes_(bytes), refuseAt_(refuseAt) {}
  bool Put(uint8_t byte) override {
    if (++count_ == refuseAt_) return false;
    bytes_.push_back(static_cast<char>(byte));
    return true;
  }
  bool Flush() override { return true; }

 private:
  std::string& bytes_;
  uint64_t refuseAt_;
  uint64_t count_ = 0;
};

struct CapturingPc {
  CapturingPc() : pc(Setup(bytes)) { pc.StartProcess(); }
  static pc::dos::DosSetup Setup(std::string& bytes) {
    pc::dos::DosSetup setup;
    setup.standardOutput = std::make_unique<SharedSink>(bytes);
    return setup;
  }
  void Send(std::string_view text) {
    for (char byte : text) pc.DisplayOutput(static_cast<uint8_t>(byte));
  }
  std::string bytes;
  Pc pc;
};

TEST(DisplayOutput, TabExpandsToTheNextMultipleOfEightOfDosColumn) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"atStart", "\tX", "        X"},
      {"afterOne", "A\tB", "A       B"},
      {"onAStop", "ABCDEFGH\tX", "ABCDEFGH        X"},
      {"escapeIsNotCountedButItsLettersAre", "\x1b[1mA\tB", "\x1b[1mA    B"},
      {"carriageReturnResets", "ABC\r\tX", "ABC\r        X"},
      {"backspaceCountsBack", "ABC\b\tX", "ABC\b      X"},
      {"deleteAndControlsLeaveIt", "\x7f\x01\x1a\x1b\tX", "\x7f\x01\x1a\x1b        X"},
      {"lineFeedLeavesIt", "AB\n\tX", "AB\n      X"},
      {"highBytesCount", "\xb0\xdb\tX", "\xb0\xdb      X"},
      {"counterWrapsAt256", std::string(255, 'a') + "\tX", std::string(255, 'a') + " X"},
      {"backspaceBelowZeroWraps", "\b\tX", "\b X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturingPc pc;
    pc.Send(c.in);
    EXPECT_EQ(pc.bytes, c.out);
  }
}

TEST(DisplayOutput, ConsoleLibraryWritesDoNotMoveDosColumn) {
  CapturingPc capture;
  Pc& pc = capture.pc;
  pc.runtime.Start();
  pc.crt.Start();
  capture.Send("AB");
  pc.runtime.Write(pc.runtime.Output(), std::string_view("\r\nxyz"));
  capture.Send("\tX");
  EXPECT_EQ(capture.bytes, "AB      X");
  EXPECT_EQ(pc.dos.Column(), 9);
}

TEST(DisplayOutput, CtrlZAndEveryOtherByteReachTheConsoleDevice) {
  Pc pc;
  pc.StartProcess();
  for (uint8_t byte : {uint8_t{'A'}, uint8_t{0x1A}, uint8_t{0x00}, uint8_t{0xFF}}) {
    pc.DisplayOutput(byte);
  }
  EXPECT_EQ(pc.RowText(0), std::string("A\x1a\x00\xff", 4));
  EXPECT_EQ(pc.video.CursorColumn(), 4);
}

TEST(DisplayOutput, CtrlCAtTheHeadOfTheRingCallsInterrupt23) {
  struct Case {
    const char* name;
    std::vector<Key> ring;
    int calls;
    int keysLeft;
  };
  const Key ctrlC{0x03, 0x2E};
  const Key letter{'a', 0x1E};
  const Case cases[] = {
      {"alone", {ctrlC}, 1, 0},
      {"aheadOfOthers", {ctrlC, letter}, 1, 1},
      {"behindAnotherKey", {letter, ctrlC}, 0, 2},
      {"emptyRing", {}, 0, 0},
      {"scanCodeOnlyKey", {Key{0x00, 0x2E}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturingPc capture;
    Pc& pc = capture.pc;
    int calls = 0;
    pc.interrupts.Set(0x23, pc::dos::MakeVector([&](pc::dos::Registers&) { ++calls; }));
    for (Key key : c.ring) pc.keyboard.Push(key);
    pc.DisplayOutput('x');
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(pc.keyboard.Count(), c.keysLeft);
    EXPECT_EQ(capture.bytes, "x") << "a handler that returns lets the byte out";
  }
}

TEST(DisplayOutput, RuntimeCtrlCHandlerEndsTheProgramWith255BeforeTheByte) {
  CapturingPc capture;
  Pc& pc = capture.pc;
  pc.runtime.Start();
  pc.keyboard.Push(Key{0x03, 0x2E});
  try {
    pc.DisplayOutput('x');
    FAIL() << "the program went on";
  } catch (const pc::dos::ProcessEnded& ended) {
    EXPECT_EQ(ended.exitCode, 255);
  }
  EXPECT_EQ(capture.bytes, "");
}

// The watch runs as the request that reaches its count begins, at the count it asked for,
// and says when it runs next; the count of requests stays true whatever the watch asks,
// and a Ctrl-C handler's own requests count ahead of the one it interrupted.
TEST(DisplayOutput, OutputWatchRunsAtTheCountsItAsksFor) {
  struct Case {
    const char* name;
    uint64_t firstAt;
    std::vector<uint64_t> nextAfter;  // what the watch answers at each run
    std::vector<uint64_t> runsAt;
  };
  const Case cases[] = {
      {"everySecond", 2, {4, 6, 8}, {2, 4, 6}}, {"onceThenNever", 3, {0}, {3}},
      {"firstRequest", 1, {5, 0}, {1, 5}},      {"neverSet", 0, {}, {}},
      {"askedForAPastCount", 2, {1}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturingPc capture;
    Pc& pc = capture.pc;
    std::vector<uint64_t> runs;
    std::vector<size_t> bytesAtRun;
    pc.dos.SetOutputWatch(c.firstAt, [&](uint64_t now) {
      runs.push_back(now);
      bytesAtRun.push_back(capture.bytes.size());
      return runs.size() <= c.nextAfter.size() ? c.nextAfter[runs.size() - 1] : 0;
    });
    capture.Send("abcdefg");
    EXPECT_EQ(runs, c.runsAt);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(bytesAtRun[i], runs[i] - 1);
    EXPECT_EQ(pc.dos.OutputRequests(), 7u);
  }
  CapturingPc capture;
  Pc& pc = capture.pc;
  pc.interrupts.Set(0x23, pc::dos::MakeVector([&](pc::dos::Registers&) {
                      EXPECT_EQ(pc.dos.OutputRequests(), 1u)
                          << "the interrupted request is not counted yet";
                      pc.DisplayOutput('^');
                    }));
  pc.DisplayOutput('a');
  pc.keyboard.Push(Key{0x03, 0x2E});
  pc.DisplayOutput('b');
  EXPECT_EQ(capture.bytes, "a^b");
  EXPECT_EQ(pc.dos.OutputRequests(), 3u);
}

TEST(DisplayOutput, FailingOutputWriteLosesOnlyThatByte) {
  std::string bytes;
  pc::dos::DosSetup setup;
  setup.standardOutput = std::make_unique<SharedSink>(bytes, 2);
  Pc pc(std::move(setup));
  pc.StartProcess();
  std::vector<uint8_t> errors;
  pc.interrupts.Set(0x24, pc::dos::MakeVector([&](pc::dos::Registers& regs) {
                      errors.push_back(pc::dos::Low(regs.di));
                      EXPECT_EQ(pc::dos::High(regs.ax) & 1, 1) << "a write";
                      pc::dos::SetLow(regs.ax, 3);
                    }));
  for (char byte : std::string_view("ABC")) pc.DisplayOutput(static_cast<uint8_t>(byte));
  EXPECT_EQ(bytes, "AC");
  EXPECT_EQ(errors, std::vector<uint8_t>{0x0A}) << "write fault";
}

// The runtime's request goes where the vector leads: to a handler that took it over, and
// to DOS again once the vector is given back.
TEST(DisplayOutput, TheRuntimesRequestFollowsTheVector) {
  Pc pc;
  pc.StartProcess();
  auto put = [&pc](char byte) {
    pc::dos::Registers regs;
    pc::dos::SetHigh(regs.ax, 0x02);
    pc::dos::SetLow(regs.dx, static_cast<uint8_t>(byte));
    pc.runtime.Intr(0x21, regs);
  };
  std::string taken;
  pc::dos::InterruptVector dos = pc.interrupts.Get(0x21);
  pc.interrupts.Set(0x21, pc::dos::MakeVector([&taken](pc::dos::Registers& regs) {
                      taken.push_back(static_cast<char>(pc::dos::Low(regs.dx)));
                    }));
  put('A');
  pc.interrupts.Set(0x21, dos);
  put('B');
  EXPECT_EQ(taken, "A");
  EXPECT_EQ(pc.RowText(0), "B");
}

}  // namespace
}  // namespace vuepage::testing
