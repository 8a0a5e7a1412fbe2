// DOS requests through the interrupt vector table: registers in and out, the carry flag,
// handles, and device errors handed to interrupt 24h.
#include <gtest/gtest.h>

#include "pc_fixture.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

using pc::dos::Carry;
using pc::dos::DosError;
using pc::dos::kCarryFlag;
using pc::dos::Registers;

// Each test builds a Pc, calls StartProcess before its first request, and looks at registers or
// memory afterwards. Most requests go through the fixture's Open, Read and Close, which place the
// name at kScratch:0 and the data at kScratch:100h, then call interrupt 21h on a copy of the
// registers. A failed request comes back with carry set and the error code in AX. Tests of device
// errors set a fault in the setup before the Pc is built, because the Pc takes the setup over, and
// install their interrupt 24h probe after StartProcess.
constexpr uint16_t kFailedThroughInt24 = static_cast<uint16_t>(DosError::FailOnInt24);

// Faults keep their defaults here, so a test that wants a failing device sets them on the returned
// setup.
pc::dos::DosSetup FilesIn(const TempFolder& folder) {
  pc::dos::DosSetup setup;
  setup.filesFolder = folder.Path();
  return setup;
}

TEST(CommandTail, BuiltAsACommandInterpreterDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string tail;
  };
  // Each argument is preceded by one blank, even an empty one: "a", "b c" and "" give " a", " b c"
  // and " ". The limit of 126 includes the leading blank, so 200 characters are cut to 125 while
  // 125 fit whole.
  const Case cases[] = {
      {"none", {}, ""},
      {"one", {"ART.ANS"}, " ART.ANS"},
      {"joinedBySingleBlanks", {"a", "b c", ""}, " a b c "},
      {"cutAt126", {std::string(200, 'x')}, " " + std::string(125, 'x')},
      {"exactly126", {std::string(125, 'y')}, " " + std::string(125, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pc::dos::BuildCommandTail(c.arguments), c.tail);
    Pc pc;
    pc.StartProcess(c.arguments);
    EXPECT_EQ(pc.memory.At(Pc::kPsp, 0x80), c.tail.size());
    // The count byte at 80h leaves out the closing carriage return, hence the one extra byte read
    // here. With a tail of 126 the return lands at 81h + 126 = FFh, the last byte of the 256-byte
    // PSP.
    EXPECT_EQ(pc.Get(Pc::kPsp, 0x81, c.tail.size() + 1), c.tail + "\r");
  }
}

TEST(DosServices, OpenAccessCodesAndTheirErrors) {
  TempFolder folder;
  folder.Write("art.ans", "x");
  folder.Write("locked.ans", "x", 0444);
  folder.MakeFolder("dir");
  struct Case {
    std::string_view name;
    uint8_t access;
    uint16_t error;  // 0: opens
  };
  // The low three bits choose read, write or both (0, 1, 2); 3 and 7 name no mode and give error
  // 12. 40h has zeros there and opens as a read. A missing last component gives 2, a missing
  // folder before it gives 3, and a folder or a forbidden mode gives 5.
  const Case cases[] = {
      {"art.ans", 0, 0},     {"art.ans", 1, 0},         {"art.ans", 2, 0},
      {"art.ans", 0x40, 0},  // sharing bits do not matter
      {"art.ans", 3, 12},    {"art.ans", 7, 12},        {"locked.ans", 0, 0},
      {"locked.ans", 1, 5},  {"locked.ans", 2, 5},      {"dir", 0, 5},
      {"missing.ans", 0, 2}, {"missing/art.ans", 0, 3}, {"NUL", 2, 0},
      {"CON", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " access " + std::to_string(c.access));
    // A new Pc for each case starts with an unused handle table, which the expected handle 5
    // depends on.
    Pc pc(FilesIn(folder));
    pc.StartProcess();
    Registers regs = pc.Open(c.name, c.access);
    EXPECT_EQ(Carry(regs), c.error != 0);
    if (c.error != 0) {
      EXPECT_EQ(regs.ax, c.error);
    } else {
      EXPECT_EQ(regs.ax, 5) << "the first handle after the five standard ones";
      EXPECT_FALSE(Carry(pc.Close(regs.ax)));
    }
  }
}

TEST(DosServices, ReadAndCloseThroughHandles) {
  TempFolder folder;
  // 300 bytes run through every byte value, so a read that stopped at a zero or at 1Ah, or that
  // changed line ends, would be noticed.
  std::string bytes(300, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  folder.Write("data.bin", bytes);
  Pc pc(FilesIn(folder));
  pc.StartProcess();

  Registers open = pc.Open("data.bin", 0);
  ASSERT_FALSE(Carry(open));
  uint16_t handle = open.ax;

  std::string got;
  // 128 + 128 + 44 = 300. The fourth read meets the end of the file and answers 0 with carry
  // clear, since the end is not an error.
  for (int expected : {128, 128, 44, 0}) {
    // The registers are filled by hand instead of through Pc::Read so that SI has a known value
    // and carry is set on entry. Apart from AX, the registers compared below must come back
    // unchanged.
    Registers in;
    in.ax = 0x3F00;
    in.bx = handle;
    in.cx = 128;
    in.ds = Pc::kScratch;
    in.dx = 0x100;
    in.si = 0x1234;
    in.flags = kCarryFlag;  // a success clears it
    Registers out = pc.Int21(in);
    EXPECT_FALSE(Carry(out));
    EXPECT_EQ(out.ax, expected);
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
    EXPECT_EQ(out.dx, in.dx);
    EXPECT_EQ(out.si, in.si);
    EXPECT_EQ(out.ds, in.ds);
    got += pc.Get(Pc::kScratch, 0x100, out.ax);
  }
  EXPECT_EQ(got, bytes);

  EXPECT_FALSE(Carry(pc.Close(handle)));
  Registers again = pc.Close(handle);
  EXPECT_TRUE(Carry(again));
  EXPECT_EQ(again.ax, 6);
  Registers stale = pc.Read(handle, 128);
  EXPECT_TRUE(Carry(stale));
  EXPECT_EQ(stale.ax, 6);
  // 19 is the last slot of the twenty and was never opened, 20 is the first number past the table,
  // and FFFFh is far outside it. All three must be refused as an invalid handle, not used as an
  // index.
  EXPECT_EQ(pc.Read(19, 1).ax, 6);
  EXPECT_EQ(pc.Read(20, 1).ax, 6);
  EXPECT_EQ(pc.Read(0xFFFF, 1).ax, 6);
}

TEST(DosServices, ReadsReturnWhatWasAskedUntilTheEnd) {
  TempFolder folder;
  // 70000 bytes pass the 16-bit range, so a file position kept in 16 bits would wrap. The pattern
  // repeats every 253 bytes, which does not divide 1000, so a repeated or skipped block changes
  // the result.
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 253);
  folder.Write("big.bin", bytes);
  Pc pc(FilesIn(folder));
  pc.StartProcess();
  uint16_t handle = pc.Open("big.bin", 0).ax;
  std::string got;
  // A short count means the end of the file to a DOS program, so only the last read may
  // return fewer bytes than asked.
  for (;;) {
    Registers out = pc.Read(handle, 1000);
    ASSERT_FALSE(Carry(out));
    got += pc.Get(Pc::kScratch, 0x100, out.ax);
    // The size is an exact multiple of 1000: 70 full reads are followed by a 71st that returns 0
    // and ends the loop.
    if (out.ax < 1000) break;
  }
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
}

TEST(DosServices, DevicesReadEmptyAndAccessIsChecked) {
  TempFolder folder;
  folder.Write("art.ans", "abc");
  Pc pc(FilesIn(folder));
  pc.StartProcess();
  uint16_t nul = pc.Open("nul.ans", 0).ax;
  EXPECT_EQ(pc.Read(nul, 128).ax, 0);
  // The open itself succeeds with write access; the refusal comes only at the read, as error 5.
  uint16_t writeOnly = pc.Open("art.ans", 1).ax;
  Registers denied = pc.Read(writeOnly, 128);
  EXPECT_TRUE(Carry(denied));
  EXPECT_EQ(denied.ax, 5);
  Registers unknown = pc.Int21(Registers{.ax = 0x5700});
  EXPECT_TRUE(Carry(unknown));
  EXPECT_EQ(unknown.ax, 1);
}

// A handler for interrupt 24h that answers every call the same way and records them.
struct CriticalErrorProbe {
  explicit CriticalErrorProbe(Pc& pc, uint8_t answer) {
    // The handler holds a pointer to this probe, so the probe must stay in place and outlive every
    // interrupt that can reach it.
    pc.interrupts.Set(0x24, pc::dos::MakeVector([this, answer](Registers& regs) {
                        // The registers are stored before AL is overwritten, so AX in the record
                        // is what the handler was given.
                        calls.push_back(regs);
                        pc::dos::SetLow(regs.ax, answer);
                      }));
  }
  std::vector<Registers> calls;
};

TEST(DosServices, AReadFailingAtBlockKGoesThroughInterrupt24) {
  TempFolder folder;
  folder.Write("art.ans", std::string(1000, 'a'));
  struct Case {
    const char* name;
    uint8_t answer;
    int calls;
    bool carry;
    uint16_t ax;
  };
  // Ignoring the error turns the read into a success of 0 bytes. Answering retry every time ends
  // after three calls with the same error as an answer of fail.
  const Case cases[] = {
      {"fail", 3, 1, true, kFailedThroughInt24},
      {"ignore", 0, 1, false, 0},
      {"retryIsBounded", 1, 3, true, kFailedThroughInt24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::dos::DosSetup setup = FilesIn(folder);
    // The third read is the faulty one. The file has 1000 bytes, so without the fault it too would
    // return 128.
    setup.faults.readAt = 3;
    Pc pc(std::move(setup));
    pc.StartProcess();
    CriticalErrorProbe probe(pc, c.answer);
    uint16_t handle = pc.Open("art.ans", 0).ax;
    EXPECT_EQ(pc.Read(handle, 128).ax, 128);
    EXPECT_EQ(pc.Read(handle, 128).ax, 128);
    Registers failed = pc.Read(handle, 128);
    EXPECT_EQ(Carry(failed), c.carry);
    EXPECT_EQ(failed.ax, c.ax);
    ASSERT_EQ(probe.calls.size(), static_cast<size_t>(c.calls));
    EXPECT_EQ(pc::dos::Low(probe.calls[0].di), 0x0B) << "read fault";
    EXPECT_EQ(pc::dos::High(probe.calls[0].ax) & 1, 0) << "a read, not a write";
    // The fault belongs to that one request: whatever the answer was, the handle stays usable and
    // the next read succeeds.
    Registers next = pc.Read(handle, 128);
    EXPECT_FALSE(Carry(next));
    EXPECT_EQ(next.ax, 128);
  }
}

TEST(DosServices, AbortAtInterrupt24EndsTheProcess) {
  TempFolder folder;
  folder.Write("art.ans", "abc");
  pc::dos::DosSetup setup = FilesIn(folder);
  setup.faults.openAt = 1;
  Pc pc(std::move(setup));
  pc.StartProcess();
  CriticalErrorProbe probe(pc, 2);
  // Answer 2 aborts, and the process ends by an exception that passes out through the interrupt
  // call, so Open never returns registers.
  EXPECT_THROW(pc.Open("art.ans", 0), pc::dos::ProcessEnded);
  ASSERT_EQ(probe.calls.size(), 1u);
  EXPECT_EQ(pc::dos::Low(probe.calls[0].di), 0x02) << "drive not ready";
}

TEST(DosServices, WithoutAHandlerACriticalErrorFails) {
  TempFolder folder;
  folder.Write("art.ans", "abc");
  pc::dos::DosSetup setup = FilesIn(folder);
  // Only the second open fails. The ones before and after it must succeed, and the error is the
  // one a handler answering fail would produce.
  setup.faults.openAt = 2;
  Pc pc(std::move(setup));
  pc.StartProcess();
  EXPECT_FALSE(Carry(pc.Open("art.ans", 0)));
  Registers failed = pc.Open("art.ans", 0);
  EXPECT_TRUE(Carry(failed));
  EXPECT_EQ(failed.ax, kFailedThroughInt24);
  EXPECT_FALSE(Carry(pc.Open("art.ans", 0)));
}

TEST(DosServices, HandlesRunOutAtTwentyAndComeBackOnClose) {
  TempFolder folder;
  folder.Write("art.ans", "abc");
  Pc pc(FilesIn(folder));
  pc.StartProcess();
  std::vector<uint16_t> handles;
  // Five standard handles plus these fifteen, 5 to 19, fill the table of twenty.
  for (int i = 5; i < 20; ++i) {
    Registers opened = pc.Open("art.ans", 0);
    ASSERT_FALSE(Carry(opened));
    handles.push_back(opened.ax);
  }
  Registers full = pc.Open("art.ans", 0);
  EXPECT_TRUE(Carry(full));
  EXPECT_EQ(full.ax, 4);
  pc.Close(handles[3]);
  // The slot just closed is the only free one, so the open has to return its number.
  EXPECT_EQ(pc.Open("art.ans", 0).ax, handles[3]);
}

// A close of a file that gave nothing keeps its host descriptor for the open that follows;
// every later open must still find the file its name leads to, from its first byte.
TEST(DosServices, AnOpenAfterACloseReadsTheNamedFileFromItsStart) {
  struct Step {
    char what;  // 'o' open, 'c' close the last handle, 'r' read a byte from it
    std::string name;
    uint8_t access = 0;
  };
  struct Case {
    std::string label;
    std::vector<Step> steps;
    std::string lastOpen;
    std::string expected;
  };
  const std::string a = "first file";
  const std::string b = "second file";
  // A descriptor kept from a close must not be reused with its old position, for another name, or
  // with the wrong access. After the one-byte read, for example, a reused position would give
  // "irst file" instead of "first file".
  const std::vector<Case> cases = {
      {"reopened", {{'o', "a.txt"}, {'c', ""}}, "a.txt", a},
      {"reopened_after_a_read", {{'o', "a.txt"}, {'r', ""}, {'c', ""}}, "a.txt", a},
      {"other_name_after", {{'o', "b.txt"}, {'c', ""}}, "a.txt", a},
      {"other_name_between", {{'o', "a.txt"}, {'c', ""}, {'o', "b.txt"}}, "a.txt", a},
      {"name_in_other_case", {{'o', "a.txt"}, {'c', ""}}, "A.TXT", a},
      {"write_open_between", {{'o', "b.txt"}, {'c', ""}, {'o', "b.txt", 1}, {'c', ""}}, "b.txt", b},
      {"still_open_twice", {{'o', "a.txt"}, {'o', "a.txt"}, {'c', ""}}, "a.txt", a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    folder.Write("a.txt", a);
    folder.Write("b.txt", b);
    Pc pc(FilesIn(folder));
    pc.StartProcess();
    // Holds the latest open only. In still_open_twice the close therefore hits the second handle
    // and the first stays open.
    uint16_t handle = 0;
    for (const Step& step : c.steps) {
      if (step.what == 'o') {
        handle = pc.Open(step.name, step.access).ax;
      } else if (step.what == 'c') {
        ASSERT_FALSE(Carry(pc.Close(handle)));
      } else {
        ASSERT_EQ(pc.Read(handle, 1).ax, 1);
      }
    }
    Registers opened = pc.Open(c.lastOpen, 0);
    ASSERT_FALSE(Carry(opened));
    // 100 is more than either text holds, so one read returns the whole file.
    Registers read = pc.Read(opened.ax, 100);
    EXPECT_EQ(pc.Get(Pc::kScratch, 0x100, read.ax), c.expected);
  }
}

TEST(DosServices, TerminateEndsWithTheCodeInAl) {
  Pc pc;
  pc.StartProcess();
  try {
    // AH is 4Ch and AL is FFh; the exit code is unsigned, 255 and not -1.
    pc.Int21(Registers{.ax = 0x4CFF});
    FAIL() << "function 4Ch returned";
  } catch (const pc::dos::ProcessEnded& ended) {
    EXPECT_EQ(ended.exitCode, 255);
  }
}

}  // namespace
}  // namespace vuepage::testing
