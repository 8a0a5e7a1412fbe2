// A run of display output through the runtime, held to the same requests made one by one:
// the screen, DOS's column counter and request count, and when the watch and a Ctrl-C
// check come, must all be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/memory.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/dos/interrupts.h"
#include "pc/runtime/runtime.h"

namespace vuepage::testing {
namespace {

using pc::bios::Key;

constexpr Key kCtrlC{0x03, 0x2E};

// What a PC shows and counts at one moment.
struct Moment {
  uint64_t requests;
  int row;
  int column;
  uint8_t dosColumn;
  friend bool operator==(const Moment&, const Moment&) = default;
};

// A PC with the ANSI driver on its console, whose watch runs every `watchEvery` requests
// and types Ctrl-C at its runs when asked to.
struct DriverPc {
  DriverPc(int columns, int rows, uint64_t watchEvery, bool ctrlCAtWatch)
      : video(columns, rows, 3),
        driver(video),
        dos(memory, video, keyboard, interrupts, &driver, {}),
        runtime(memory, interrupts, 0x0800, 0x1000) {
    dos.Install();
    dos.CreateProcess(0x0800, {});
    interrupts.Set(0x23, pc::dos::MakeVector([this](pc::dos::Registers&) {
                     keyboard.Pop();
                     breaks.push_back(Now());
                   }));
    dos.SetOutputWatch(watchEvery, [this, watchEvery, ctrlCAtWatch](uint64_t now) {
      watches.push_back(Now());
      if (ctrlCAtWatch) keyboard.Push(kCtrlC);
      return now + watchEvery;
    });
  }
  Moment Now() const {
    return {dos.OutputRequests(), video.CursorRow(), video.CursorColumn(), dos.Column()};
  }
  void Request(uint8_t byte) {
    pc::dos::Registers regs;
    pc::dos::SetHigh(regs.ax, 0x02);
    pc::dos::SetLow(regs.dx, byte);
    runtime.Intr(0x21, regs);
  }
  // Runs as the display loop makes them, the byte a run leaves requested alone.
  void RequestInRuns(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const size_t taken = runtime.DisplayOutputRun(bytes);
      if (taken == bytes.size()) return;
      Request(bytes[taken]);
      bytes = bytes.subspan(taken + 1);
    }
  }

  pc::bios::Memory memory;
  pc::bios::Video video;
  pc::bios::Keyboard keyboard;
  pc::dos::InterruptTable interrupts;
  pc::ansi::AnsiDriver driver;
  pc::dos::Dos dos;
  pc::runtime::Runtime runtime;
  std::vector<Moment> watches;
  std::vector<Moment> breaks;
};

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(DisplayOutputRun, ServesTheRequestsAsTheyWouldBeServedOneByOne) {
  struct Case {
    const char* name;
    std::string bytes;
    int columns = 80;
    int rows = 25;
  };
  const Case cases[] = {
      {"glyphs", "Hello, world"},
      {"colours", "\x1b[1;31;44mAB\x1b[0mC\x1b[5;33mD"},
      {"tabsAndCarriageReturns", "AB\tC\rD\tE\t\tF"},
      {"backspaceDeleteAndControls", "AB\b\x7f\x01\x1a\x1b\tX\aY"},
      {"sequencesOfTheTables", "\x1b[2CX\x1b[3;4HY\x1b[K\x1b[sZ\x1b[u\x1b[=7l"},
      {"wrapAtTheLastColumn", "0123456789ABCDEFGHIJ\x1b[31mKLMNOPQRSTUVWXYZ", 10, 25},
      {"scrolls", std::string(95, 'x') + "\x1b[32m" + std::string(40, 'y'), 10, 3},
      {"overlongSequence", "\x1b[" + std::string(600, '1') + "mX"},
      {"quotedString", "\x1b[\"ab\"pX\x1b[1;\"c\";32mY"},
      {"counterWrapsAt256", std::string(300, 'a') + "\tX"},
      {"highBytes", "\xb0\xdb\xff\x80\t!"},
  };
  for (const Case& c : cases) {
    for (uint64_t watchEvery : {0, 1, 2, 7}) {
      for (bool ctrlC : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", a watch every " + std::to_string(watchEvery) +
                     (ctrlC ? " that types Ctrl-C" : ""));
        DriverPc single(c.columns, c.rows, watchEvery, ctrlC);
        DriverPc runs(c.columns, c.rows, watchEvery, ctrlC);
        for (uint8_t byte : BytesOf(c.bytes)) single.Request(byte);
        runs.RequestInRuns(BytesOf(c.bytes));
        EXPECT_EQ(runs.Now(), single.Now());
        EXPECT_EQ(runs.watches, single.watches);
        EXPECT_EQ(runs.breaks, single.breaks);
        EXPECT_EQ(runs.driver.Attribute(), single.driver.Attribute());
        ASSERT_EQ(runs.video.Cells().size(), single.video.Cells().size());
        EXPECT_TRUE(std::equal(runs.video.Cells().begin(), runs.video.Cells().end(),
                               single.video.Cells().begin()));
      }
    }
  }
}

// Where a run cannot be served together, none of it is: the caller requests its bytes one
// by one, and they reach whoever holds the vector or the redirected output.
TEST(DisplayOutputRun, ServesNothingWhereTheRequestsMustGoOneByOne) {
  const std::string text = "ABC";
  {
    DriverPc pc(80, 25, 0, false);
    pc.keyboard.Push(Key{'a', 0x1E});
    EXPECT_EQ(pc.runtime.DisplayOutputRun(BytesOf(text)), 0u) << "a key waits in the ring";
  }
  {
    DriverPc pc(80, 25, 1, false);
    EXPECT_EQ(pc.runtime.DisplayOutputRun(BytesOf(text)), 0u) << "the watch is due";
  }
  {
    DriverPc pc(80, 25, 0, false);
    pc.interrupts.Set(0x21, pc::dos::MakeVector([](pc::dos::Registers&) {}));
    EXPECT_EQ(pc.runtime.DisplayOutputRun(BytesOf(text)), 0u) << "interrupt 21h taken over";
  }
  {
    pc::bios::Memory memory;
    pc::bios::Video video(80, 25, 3);
    pc::bios::Keyboard keyboard;
    pc::dos::InterruptTable interrupts;
    pc::ansi::AnsiDriver driver(video);
    pc::dos::DosSetup setup;
    setup.standardOutput = std::make_unique<pc::dos::MemorySink>();
    pc::dos::Dos dos(memory, video, keyboard, interrupts, &driver, std::move(setup));
    dos.Install();
    dos.CreateProcess(0x0800, {});
    EXPECT_EQ(dos.DisplayOutputRun(BytesOf(text)), 0u) << "standard output redirected";
  }
  DriverPc pc(80, 25, 0, false);
  EXPECT_EQ(pc.runtime.DisplayOutputRun({}), 0u) << "an empty run";
  EXPECT_EQ(pc.runtime.DisplayOutputRun(BytesOf(text)), 3u);
  EXPECT_EQ(pc.dos.OutputRequests(), 3u);
}

}  // namespace
}  // namespace vuepage::testing
