// The runtime: the command-line split, the one pending file error, the text reader's
// 128-byte blocks, the critical-error codes and the program end.
#include <gtest/gtest.h>

#include <functional>

#include "pc_fixture.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

using pc::runtime::OpenState;
using pc::runtime::TextFile;

// ReadChar gives this value for a real Ctrl-Z in the file and also in place of a character while
// an error is pending.
constexpr uint8_t kCtrlZ = 0x1A;

TEST(TailSplit, SplitAtEveryByteFromZeroTo32) {
  struct Case {
    const char* name;
    std::string tail;
    std::vector<std::string> arguments;
  };
  // Tails that hold a zero byte state their length, because a string built from the literal alone
  // would stop there. The literal in everyControlSeparates is broken into pieces because b, c and
  // d are hex digits: in one piece, the escape for the zero byte would swallow the b after it.
  const Case cases[] = {
      {"empty", "", {}},
      {"blanksTabsAndControls", std::string(" \t\x01\x1f \x00\r\n", 8), {}},
      {"one", " ART.ANS", {"ART.ANS"}},
      {"noLeadingBlank", "a b", {"a", "b"}},
      {"repeatedSeparators", std::string("  a \t\x00 b  ", 10), {"a", "b"}},
      {"everyControlSeparates",
       std::string("a\x00"
                   "b\x1f"
                   "c\x20"
                   "d",
                   7),
       {"a", "b", "c", "d"}},
      {"quotesAreOrdinary", " \"my file.ans\"", {"\"my", "file.ans\""}},
      {"optionsAreNames", " -h /? --help", {"-h", "/?", "--help"}},
      {"bytes33To255Belong", " !\x7f\x80\xff~", {"!\x7f\x80\xff~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    pc.StartProcess();
    pc.PutTail(c.tail);
    ASSERT_EQ(pc.runtime.ParamCount(), static_cast<int>(c.arguments.size()));
    for (size_t i = 0; i < c.arguments.size(); ++i) {
      EXPECT_EQ(pc.runtime.ParamStr(static_cast<int>(i + 1)), c.arguments[i]);
    }
    // One past the last argument gives an empty string rather than a failure; for the empty tail
    // that is already ParamStr(1).
    EXPECT_EQ(pc.runtime.ParamStr(static_cast<int>(c.arguments.size() + 1)), "");
  }
}

TEST(TailSplit, OnlyTheCountedBytesAreLookedAt) {
  Pc pc;
  pc.StartProcess();
  pc.PutTail(" ab cd", 3);
  EXPECT_EQ(pc.runtime.ParamCount(), 1);
  EXPECT_EQ(pc.runtime.ParamStr(1), "ab");

  // One blank and 126 letters make up the 127 counted bytes. The process is not restarted, so the
  // answer has to come from the new tail and not from an earlier split.
  pc.PutTail(" " + std::string(126, 'n'), 127);
  EXPECT_EQ(pc.runtime.ParamStr(1), std::string(126, 'n')) << "bounded only by the tail";
}

// A PC with the runtime and the console library started, files in a temporary folder, and
// every DOS read request counted on its way through interrupt 21h.
struct RuntimePc {
  explicit RuntimePc(const TempFolder& folder, pc::dos::DosFaults faults = {})
      : pc(Setup(folder, faults)) {
    pc.StartProcess();
    // The handler found here is called after the recording, so DOS still does the work. The
    // wrapper goes in before the runtime starts, so that any request made by Start would be
    // recorded too.
    auto dos = pc.interrupts.Get(0x21);
    // The lambda holds this, so a RuntimePc has to stay where it was built for as long as the
    // vector is in use.
    pc.interrupts.Set(0x21, pc::dos::MakeVector([this, dos](pc::dos::Registers& regs) {
                        // AH 3Fh is the DOS read, with the byte count in CX, and AH 3Dh is the
                        // open, with the access mode in AL. Both are noted before DOS answers, so
                        // a request that fails is counted too.
                        if (pc::dos::High(regs.ax) == 0x3F) readSizes.push_back(regs.cx);
                        if (pc::dos::High(regs.ax) == 0x3D) opens.push_back(pc::dos::Low(regs.ax));
                        (*dos)(regs);
                      }));
    pc.runtime.Start();
    pc.crt.Start();
  }
  static pc::dos::DosSetup Setup(const TempFolder& folder, pc::dos::DosFaults faults) {
    pc::dos::DosSetup setup;
    setup.filesFolder = folder.Path();
    setup.faults = faults;
    return setup;
  }
  pc::runtime::Runtime& Rt() { return pc.runtime; }

  Pc pc;
  std::vector<uint16_t> readSizes;
  std::vector<uint8_t> opens;
};

// Blocks count from 1: ReadFailsAt(2) lets the first 128-byte block through and fails the next
// one.
pc::dos::DosFaults ReadFailsAt(uint64_t block) {
  pc::dos::DosFaults faults;
  faults.readAt = block;
  return faults;
}

pc::dos::DosFaults OpenFailsAt(uint64_t open) {
  pc::dos::DosFaults faults;
  faults.openAt = open;
  return faults;
}

// Reads a file as the display loop does and gives back each line's characters.
std::vector<std::string> ReadLines(pc::runtime::Runtime& rt, TextFile& file) {
  std::vector<std::string> lines;
  // Call this with no error pending. Eof and Eoln both answer false while one is, and ReadChar
  // moves past nothing, so neither loop would come to an end.
  while (!rt.Eof(file)) {
    std::string line;
    while (!rt.Eoln(file)) line.push_back(static_cast<char>(rt.ReadChar(file)));
    rt.ReadLn(file);
    lines.push_back(line);
  }
  return lines;
}

TEST(TextReader, LineModelAcrossBlockBoundaries) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string a127(127, 'a');
  const std::string b128(128, 'b');
  // With 127 letters in front, the CR is byte 128, the last of the first block, and its LF opens
  // the next. One LF is dropped after a CR; any other LF is text, so A CR LF LF B LF gives A and
  // then a line of LF, B, LF. A CR at the very end starts no empty line after it, and a Ctrl-Z
  // ends the file whatever follows.
  const Case cases[] = {
      {"crLfSplitOverBlocks", a127 + "\r\nZ", {a127, "Z"}},
      {"crLastByteOfFile", a127 + "\r", {a127}},
      {"crAtBlockEndThenText", a127 + "\rZ", {a127, "Z"}},
      {"ctrlZFirstInSecondBlock",
       b128 + "\x1a"
              "more",
       {b128}},
      {"lineEndsExactlyAtBlockEnd",
       std::string(126, 'c') + "\r\n" + "\r\n",
       {std::string(126, 'c'), ""}},
      {"lfAfterLfIsText", "A\r\n\nB\n", {"A", "\nB\n"}},
      {"ctrlZMidLine",
       "AB\x1a"
       "CD\r\nE",
       {"AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", c.bytes);
    RuntimePc pc(folder);
    TextFile file;
    pc.Rt().Assign(file, "f");
    pc.Rt().Reset(file);
    ASSERT_EQ(pc.Rt().IoResult(), 0);
    EXPECT_EQ(ReadLines(pc.Rt(), file), c.lines);
    EXPECT_EQ(pc.opens, std::vector<uint8_t>{0}) << "text files open for reading only";
    for (uint16_t size : pc.readSizes) EXPECT_EQ(size, 128);
  }
}

TEST(TextReader, AsksDosOncePer128Bytes) {
  TempFolder folder;
  folder.Write("f", std::string(1000, 'x'));
  RuntimePc pc(folder);
  TextFile file;
  pc.Rt().Assign(file, "f");
  pc.Rt().Reset(file);
  EXPECT_EQ(pc.readSizes.size(), 0u) << "an open reads nothing";
  size_t characters = 0;
  while (!pc.Rt().Eoln(file)) {
    pc.Rt().ReadChar(file);
    ++characters;
  }
  EXPECT_EQ(characters, 1000u);
  // Seven full blocks hold 896 bytes and the eighth the remaining 104. The reader learns that the
  // file is over from a ninth request that brings nothing, not from the short eighth.
  EXPECT_EQ(pc.readSizes.size(), 9u) << "eight blocks and the empty fetch at the end";
}

// The reader answers a run of plain bytes of one file with one compare; reading two files in
// turn, or reopening one in mid-line, must never answer one file from the other's run.
TEST(TextReader, FilesReadInTurnEachKeepTheirOwnBytes) {
  TempFolder folder;
  folder.Write("a",
               "abc\x1a"
               "def\r\n");
  folder.Write("b", "XY\rZ");
  RuntimePc pc(folder);
  auto& rt = pc.Rt();
  TextFile first;
  TextFile second;
  rt.Assign(first, "a");
  rt.Reset(first);
  rt.Assign(second, "b");
  rt.Reset(second);
  std::string taken;
  // Round one takes a and X, round two b and Y. In round three the first file gives c, while the
  // second stands at its CR and is passed over, which leaves aXbYc.
  for (int i = 0; i < 3; ++i) {
    for (TextFile* file : {&first, &second}) {
      if (!rt.Eoln(*file)) taken.push_back(static_cast<char>(rt.ReadChar(*file)));
    }
  }
  EXPECT_EQ(taken, "aXbYc");
  EXPECT_TRUE(rt.Eoln(first)) << "Ctrl-Z ends the line";
  rt.Reset(second);
  EXPECT_EQ(rt.ReadChar(second), 'X') << "a reset starts over";
  rt.Assign(second, "a");
  rt.Reset(second);
  EXPECT_EQ(ReadLines(rt, second), std::vector<std::string>{"abc"});
  EXPECT_EQ(rt.IoResult(), 0);
}

// A caller may read a Ctrl-Z; the reader then stops at the next one, as at the first.
TEST(TextReader, ReadingACtrlZStepsOverItToTheNext) {
  TempFolder folder;
  folder.Write("f",
               "A\x1a"
               "B\x1a"
               "C");
  RuntimePc pc(folder);
  auto& rt = pc.Rt();
  TextFile file;
  rt.Assign(file, "f");
  rt.Reset(file);
  std::string read;
  std::string lineEnds;
  // Eoln is asked before each read, so a bar marks a position where the next byte is a Ctrl-Z: the
  // second and the fourth of the five bytes.
  for (int i = 0; i < 5; ++i) {
    lineEnds += rt.Eoln(file) ? '|' : '.';
    read += static_cast<char>(rt.ReadChar(file));
  }
  EXPECT_EQ(read,
            "A\x1a"
            "B\x1a"
            "C");
  EXPECT_EQ(lineEnds, ".|.|.");
  EXPECT_TRUE(rt.Eoln(file));
}

TEST(TextReader, FetchFailingInTheSkipAfterACrLeavesTheReaderPending) {
  // The second block fails; 161 is 150 plus the read-fault number DOS hands interrupt 24h.
  const std::string firstBlock = std::string(127, 'a') + "\r";
  TempFolder folder;
  folder.Write("f", firstBlock + "\nrest\r\n");
  RuntimePc pc(folder, ReadFailsAt(2));
  TextFile file;
  auto& rt = pc.Rt();
  rt.Assign(file, "f");
  rt.Reset(file);
  // The letters are bytes 1 to 127 and the CR is byte 128, so Eoln can still answer from the first
  // block. The second is not needed until ReadLn looks past the CR.
  for (int i = 0; i < 127; ++i) ASSERT_EQ(rt.ReadChar(file), 'a');
  EXPECT_TRUE(rt.Eoln(file));
  rt.ReadLn(file);  // passes the CR, then fails looking for the LF
  ASSERT_TRUE(rt.IoErrorPending());
  EXPECT_FALSE(rt.Eof(file));
  EXPECT_FALSE(rt.Eoln(file));
  EXPECT_EQ(rt.ReadChar(file), kCtrlZ);
  EXPECT_EQ(rt.IoResult(), 161);
  // Taking the code clears it, so a second call gives 0. The failed read does not close the file.
  EXPECT_EQ(rt.IoResult(), 0);
  EXPECT_EQ(file.mode, OpenState::Input);
}

TEST(TextReader, FetchFailingInEofAndEolnTests) {
  struct Case {
    const char* name;
    bool inEof;
  };
  for (const Case c : {Case{"eof", true}, Case{"eoln", false}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("f", std::string(128, 'a') + "bbb");
    RuntimePc pc(folder, ReadFailsAt(2));
    TextFile file;
    auto& rt = pc.Rt();
    rt.Assign(file, "f");
    rt.Reset(file);
    // This uses up the first block exactly, so the test that follows has to fetch the second one,
    // which fails.
    for (int i = 0; i < 128; ++i) rt.ReadChar(file);
    // The call that meets the failure answers true, unlike a call made while an error is already
    // pending, which answers false. A loop waiting on it therefore stops.
    EXPECT_TRUE(c.inEof ? rt.Eof(file) : rt.Eoln(file)) << "a failed fetch is the end";
    EXPECT_EQ(rt.IoResult(), 161);
  }
}

TEST(PendingError, ReadsAndWritesDoNothingUntilItIsTaken) {
  TempFolder folder;
  folder.Write("f", "AB\r\nCD");
  RuntimePc pc(folder);
  auto& rt = pc.Rt();
  TextFile file;
  rt.Assign(file, "f");
  rt.Reset(file);
  EXPECT_EQ(rt.ReadChar(file), 'A');

  rt.SetIoError(5);
  EXPECT_FALSE(rt.Eof(file));
  EXPECT_FALSE(rt.Eoln(file));
  EXPECT_EQ(rt.ReadChar(file), kCtrlZ);
  rt.ReadLn(file);
  rt.Write(rt.Output(), std::string_view("dropped"));
  rt.WriteLn(rt.Output());
  EXPECT_EQ(pc.pc.RowText(0), "");
  EXPECT_EQ(pc.pc.video.CursorRow(), 0);

  EXPECT_TRUE(rt.IoErrorPending());
  EXPECT_EQ(rt.IoResult(), 5);
  EXPECT_FALSE(rt.IoErrorPending());
  EXPECT_EQ(rt.IoResult(), 0);
  EXPECT_EQ(ReadLines(rt, file), (std::vector<std::string>{"B", "CD"})) << "nothing was moved past";
  rt.Write(rt.Output(), std::string_view("shown"));
  EXPECT_EQ(pc.pc.RowText(0), "shown");
}

TEST(PendingError, OpensAndClosesDoNotLookAtIt) {
  TempFolder folder;
  folder.Write("f", "x");
  RuntimePc pc(folder);
  auto& rt = pc.Rt();
  // The Reset and the Close below are not held back by the 7, as reads and writes would be, and
  // their success does not clear it.
  rt.SetIoError(7);
  TextFile file;
  rt.Assign(file, "f");
  rt.Reset(file);
  EXPECT_EQ(file.mode, OpenState::Input);
  rt.Close(file);
  EXPECT_EQ(file.mode, OpenState::Closed);
  EXPECT_EQ(rt.IoResult(), 7);
}

TEST(PendingError, FailuresLeaveTheirCodes) {
  TempFolder folder;
  folder.Write("f", "x");
  folder.Write("locked", "x", 0444);
  // The opens count up as missing, locked and f, so the third meets the fault. Each step takes its
  // code with IoResult before the next, so that no code is mistaken for a later one.
  RuntimePc pc(folder, OpenFailsAt(3));
  auto& rt = pc.Rt();
  TextFile file;

  rt.Assign(file, "missing");
  rt.Reset(file);
  EXPECT_EQ(file.mode, OpenState::Closed);
  EXPECT_EQ(rt.IoResult(), 2);

  rt.Close(file);
  EXPECT_EQ(rt.IoResult(), 103) << "not open";
  EXPECT_FALSE(rt.Eof(file));
  EXPECT_EQ(rt.IoResult(), 104) << "not open for input";

  pc::runtime::DataFile data;
  rt.Assign(data, "locked");
  // Mode 2 asks for reading and writing. It governs the data file, while the text file opened
  // after it still asks for 0, as the list of opens shows.
  rt.FileMode() = 2;
  rt.Reset(data);
  EXPECT_EQ(rt.IoResult(), 5) << "read-only refuses read and write access";

  rt.Assign(file, "f");
  rt.Reset(file);  // the third open: drive not ready through interrupt 24h
  EXPECT_EQ(rt.IoResult(), 152);
  EXPECT_EQ(pc.opens, (std::vector<uint8_t>{0, 2, 0}));
}

TEST(ProgramEnd, GivesBackEveryVectorAndEndsThroughDos) {
  Pc pc;
  pc.StartProcess();
  const auto before = pc.interrupts.All();
  bool exitProcRan = false;
  pc.runtime.Start();
  pc.crt.Start();
  pc.runtime.AddExitProc([&] { exitProcRan = true; });
  EXPECT_NE(pc.interrupts.Get(0x1B), before[0x1B]);
  EXPECT_NE(pc.interrupts.Get(0x23), before[0x23]);
  EXPECT_NE(pc.interrupts.Get(0x24), before[0x24]);
  try {
    // Halt leaves by an exception, so the line after it is reached only on a failure. One byte of
    // the exit code survives: 1234h arrives as 34h.
    pc.runtime.Halt(0x1234);
    FAIL() << "Halt returned";
  } catch (const pc::dos::ProcessEnded& ended) {
    EXPECT_EQ(ended.exitCode, 0x34);
  }
  EXPECT_TRUE(exitProcRan);
  EXPECT_EQ(pc.interrupts.All(), before);
  EXPECT_EQ(pc.runtime.Input().mode, OpenState::Closed);
  EXPECT_EQ(pc.runtime.Output().mode, OpenState::Closed);
}

// The machine's check that a program gave back every vector it took, whatever order it
// took and gave them in.
TEST(ProgramEnd, VectorsChangedSinceTheMarkAreComparedWithTheMark) {
  struct Case {
    const char* name;
    std::function<void(pc::dos::InterruptTable&, const pc::dos::InterruptVector&)> change;
    bool restored;
  };
  const Case cases[] = {
      {"untouched", [](auto&, const auto&) {}, true},
      {"taken and given back",
       [](auto& table, const auto& other) {
         auto saved = table.Get(0x23);
         table.Set(0x23, other);
         table.Set(0x23, saved);
       },
       true},
      {"taken and kept", [](auto& table, const auto& other) { table.Set(0x23, other); }, false},
      {"given back out of order",
       [](auto& table, const auto& other) {
         auto first = table.Get(0x23);
         auto second = table.Get(0x24);
         table.Set(0x23, other);
         table.Set(0x24, other);
         table.Set(0x24, second);
         table.Set(0x23, first);
       },
       true},
      {"one of two kept",
       [](auto& table, const auto& other) {
         auto first = table.Get(0x1B);
         table.Set(0x1B, other);
         table.Set(0x24, other);
         table.Set(0x1B, first);
       },
       false},
  };
  // This handler does nothing, just like the one set before the mark, yet leaving it in place has
  // to count as a change: what a vector does is not what is compared.
  const auto other = pc::dos::MakeVector([](pc::dos::Registers&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::dos::InterruptTable table;
    table.Set(0x23, pc::dos::MakeVector([](pc::dos::Registers&) {}));
    table.Mark();
    c.change(table, other);
    EXPECT_EQ(table.RestoredSinceMark(), c.restored);
  }
}

}  // namespace
}  // namespace vuepage::testing
