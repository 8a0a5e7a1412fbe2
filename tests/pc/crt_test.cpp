// The console library: start-up, output at the BIOS cursor, clearing, key reads with the
// pending second code, and the Ctrl-Break check after writes and key reads.
#include <gtest/gtest.h>

#include "pc_fixture.h"

namespace vuepage::testing {
namespace {

using pc::bios::Cell;
using pc::bios::Key;

// A PC with the runtime and the console library started on a screen the test prepared.
struct ConsolePc {
  // Starts the process but neither the runtime nor the console library, so a test can still fill
  // cells, place the cursor or pick a mode. Those have to be set before Start(), because the
  // console library takes its attribute from the screen it finds.
  explicit ConsolePc(int columns = 80, int rows = 25, uint8_t mode = 3)
      : pc({}, columns, rows, mode) {
    pc.StartProcess();
  }
  void Start() {
    pc.runtime.Start();
    pc.crt.Start();
  }
  void Write(std::string_view text) { pc.runtime.Write(pc.runtime.Output(), text); }
  // The end of the program arrives as a ProcessEnded exception, which is turned into its exit code
  // here. An action that simply returns gives -1, so a missed break can't pass for the expected
  // 255. Other exceptions, such as OutOfKeys, pass through to the test.
  int ExitCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const pc::dos::ProcessEnded& ended) {
      return ended.exitCode;
    }
    return -1;
  }
  Pc pc;
};

TEST(ConsoleStart, AttributeIsTheCellUnderTheCursorWithoutBlink) {
  struct Case {
    uint8_t under;
    uint8_t attribute;
  };
  // The attribute is the cell's with bit 7 cleared: 0x9F becomes 0x1F, 0xCE becomes 0x4E and 0x80
  // becomes 0x00.
  for (const Case c :
       {Case{0x07, 0x07}, Case{0x1F, 0x1F}, Case{0x9F, 0x1F}, Case{0xCE, 0x4E}, Case{0x80, 0x00}}) {
    SCOPED_TRACE(static_cast<int>(c.under));
    ConsolePc console;
    // The rest of the screen holds 0x70, which no case expects, so reading any cell but the one
    // under the cursor fails.
    console.pc.video.Fill(Cell{' ', 0x70});
    console.pc.video.Put(7, 33, Cell{'x', c.under});
    console.pc.video.SetCursor(7, 33);
    console.Start();
    EXPECT_EQ(console.pc.crt.TextAttr(), c.attribute);
    EXPECT_EQ(console.pc.video.At(7, 33), (Cell{'x', c.under})) << "start-up changes no cell";
  }
}

TEST(ConsoleStart, SwitchesOnlyNonTextModesToMode3) {
  struct Case {
    uint8_t mode;
    uint8_t after;
    int columns;
  };
  // The fixture asks for 80 columns each time, yet modes 0 and 1 expect 40: the width follows the
  // mode.
  for (const Case c : {Case{0, 0, 40}, Case{1, 1, 40}, Case{2, 2, 80}, Case{3, 3, 80},
                       Case{7, 7, 80}, Case{4, 3, 80}, Case{0x13, 3, 80}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ConsolePc console(80, 25, c.mode);
    console.pc.video.Fill(Cell{'#', 0x1E});
    console.pc.video.SetCursor(3, 4);
    console.Start();
    EXPECT_EQ(console.pc.video.Mode(), c.after);
    EXPECT_EQ(console.pc.video.Columns(), c.columns);
    // A mode switch clears the prepared screen and homes the cursor, so the attribute read
    // afterwards is 0x07 instead of the filled 0x1E. Without a switch both the fill and row 3
    // survive.
    bool switched = c.mode != c.after;
    EXPECT_EQ(console.pc.crt.TextAttr(), switched ? 0x07 : 0x1E);
    EXPECT_EQ(console.pc.video.CursorRow(), switched ? 0 : 3);
  }
}

TEST(ConsoleOutput, WritesAtTheBiosCursorAndRecordsTheNewPosition) {
  ConsolePc console;
  console.Start();
  console.pc.video.SetCursor(3, 5);  // moved by DOS output, say
  console.Write("\n");
  EXPECT_EQ(console.pc.video.CursorRow(), 4);
  EXPECT_EQ(console.pc.video.CursorColumn(), 5) << "a line feed keeps the column";
  // From column 5, a and b land in columns 5 and 6; the carriage return goes back to column 0,
  // where c is written. Columns 1 to 4 stay blank and the cursor ends in column 1.
  console.Write("ab\rc");
  EXPECT_EQ(console.pc.RowText(4), "c    ab");
  EXPECT_EQ(console.pc.video.CursorColumn(), 1);
  EXPECT_EQ(console.pc.video.At(4, 0).attribute, 0x07);
}

TEST(ConsoleOutput, WrapsAndScrollsInTheCurrentAttribute) {
  struct Case {
    const char* name;
    int row;
    int column;
    std::string text;
    int rowAfter;
    int columnAfter;
    int scrolls;
  };
  // In the first case x and y fill columns 78 and 79, and z goes to column 0 of row 6, leaving the
  // cursor in column 1. Filling the last cell of the bottom row scrolls at once, without waiting
  // for another character.
  const Case cases[] = {
      {"wrapAtLastColumn", 5, 78, "xyz", 6, 1, 0},
      {"lineFeedOnBottomRow", 24, 7, "\n", 24, 7, 1},
      {"wrapOnBottomRow", 24, 79, "x", 24, 0, 1},
      {"lineEndOnBottomRow", 24, 30, "\r\n", 24, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsolePc console;
    console.pc.video.Fill(Cell{'.', 0x1F});
    console.pc.video.Put(0, 0, Cell{'T', 0x1F});
    console.pc.video.SetCursor(c.row, c.column);
    console.Start();
    console.pc.crt.TextColor(pc::crt::kRed);
    console.Write(c.text);
    EXPECT_EQ(console.pc.video.CursorRow(), c.rowAfter);
    EXPECT_EQ(console.pc.video.CursorColumn(), c.columnAfter);
    // The T in the top left corner is the scroll detector: it stays only if no line moved up.
    EXPECT_EQ(console.pc.video.At(0, 0).character == 'T', c.scrolls == 0);
    if (c.scrolls > 0) {
      // The new bottom row takes the current attribute, red on the blue background read at
      // start-up (0x14), while rows that moved up keep their old 0x1F.
      for (Cell cell : console.pc.video.Row(24)) ASSERT_EQ(cell, (Cell{' ', 0x14}));
      EXPECT_EQ(console.pc.video.At(22, 0), (Cell{'.', 0x1F}));
    }
  }
}

TEST(ConsoleOutput, TextColorKeepsBackgroundAndClearsBlink) {
  ConsolePc console;
  console.pc.video.Put(0, 0, Cell{' ', 0xF9});
  console.Start();
  EXPECT_EQ(console.pc.crt.TextAttr(), 0x79);
  console.pc.crt.TextColor(pc::crt::kRed);
  EXPECT_EQ(console.pc.crt.TextAttr(), 0x74);
  // SetTextAttr keeps the blink bit it is given, so the next TextColor has one to remove: 0xF1
  // keeps background 7, takes foreground 7 and loses bit 7, giving 0x77.
  console.pc.crt.SetTextAttr(0xF1);
  console.pc.crt.TextColor(pc::crt::kLightGray);
  EXPECT_EQ(console.pc.crt.TextAttr(), 0x77);
  EXPECT_EQ(console.pc.video.At(0, 0), (Cell{' ', 0xF9})) << "setting a colour shows nothing";
}

TEST(ConsoleOutput, ClearFillsEveryRowOfATallScreenAndHomesTheCursor) {
  // With 50 rows, a clear that assumed 25 would leave # cells in the lower half.
  ConsolePc console(80, 50);
  console.pc.video.Fill(Cell{'#', 0x2A});
  console.pc.video.SetCursor(40, 40);
  console.Start();
  console.pc.crt.TextColor(pc::crt::kRed);
  console.pc.crt.ClrScr();
  for (Cell cell : console.pc.video.Cells()) ASSERT_EQ(cell, (Cell{' ', 0x24}));
  EXPECT_EQ(console.pc.video.CursorRow(), 0);
  EXPECT_EQ(console.pc.video.CursorColumn(), 0);
}

TEST(ConsoleKeys, KeyWithoutCharacterCodeLeavesItsScanCodePending) {
  ConsolePc console;
  console.Start();
  auto& crt = console.pc.crt;
  console.pc.keyboard.Push(Key{0x00, 0x3B});  // F1
  console.pc.keyboard.Push(Key{'a', 0x1E});
  EXPECT_EQ(crt.ReadKey(), 0);
  EXPECT_EQ(crt.PendingScanCode(), 0x3B);
  EXPECT_EQ(console.pc.keyboard.Count(), 1);
  EXPECT_EQ(crt.ReadKey(), 0x3B);
  EXPECT_EQ(console.pc.keyboard.Count(), 1) << "the pending code takes no key";
  EXPECT_EQ(crt.ReadKey(), 'a');
  EXPECT_EQ(crt.PendingScanCode(), 0);

  // The ring is empty by now, so the read has to wait and gets its key from this list. Once the
  // list is used up too, a further wait throws OutOfKeys.
  console.pc.keys = {Key{0x1B, 0x01}};
  EXPECT_EQ(crt.ReadKey(), 0x1B) << "an empty ring waits for the next key";
  EXPECT_THROW(crt.ReadKey(), OutOfKeys);
}

TEST(ConsoleKeys, PendingCodeIsReturnedWithoutWaiting) {
  ConsolePc console;
  console.Start();
  console.pc.keys = {Key{0x00, 0x48}};
  EXPECT_EQ(console.pc.crt.ReadKey(), 0);
  // Ring and list are both empty here, so a read that waited would throw instead of returning
  // 0x48.
  EXPECT_EQ(console.pc.crt.ReadKey(), 0x48);
  EXPECT_TRUE(console.pc.keys.empty());
}

TEST(ConsoleInput, StandardInputReadsAnEditedLineWithEcho) {
  ConsolePc console;
  console.Start();
  // a, b, Backspace, F1 (ignored with its second code), c, Enter.
  for (Key key : {Key{'a', 0x1E}, Key{'b', 0x30}, Key{0x08, 0x0E}, Key{0x00, 0x3B}, Key{'c', 0x2E},
                  Key{0x0D, 0x1C}}) {
    console.pc.keyboard.Push(key);
  }
  auto& runtime = console.pc.runtime;
  std::string line;
  while (!runtime.Eoln(runtime.Input()))
    line.push_back(static_cast<char>(runtime.ReadChar(runtime.Input())));
  EXPECT_EQ(line, "ac");
  EXPECT_EQ(console.pc.video.At(0, 0).character, 'a');
  EXPECT_EQ(console.pc.video.At(0, 1).character, 'c') << "the erased b is overwritten";
  EXPECT_EQ(console.pc.video.CursorRow(), 1) << "Enter echoes a line end";
  EXPECT_EQ(console.pc.video.CursorColumn(), 0);
}

TEST(ConsoleBreak, BreakKeyOnlyMarksTheBreak) {
  ConsolePc console;
  console.Start();
  console.pc.keyboard.Push(Key{'a', 0x1E});
  console.pc.keyboard.PressBreak();
  // The break stays a mark until the next console write or key read acts on it; nothing is echoed
  // before that.
  EXPECT_TRUE(console.pc.crt.BreakPending());
  EXPECT_EQ(console.pc.RowText(0), "");
}

TEST(ConsoleBreak, ActedOnAtTheEndOfAWriteAndOfAKeyRead) {
  struct Case {
    const char* name;
    bool byKeyRead;
  };
  for (const Case c : {Case{"write", false}, Case{"keyRead", true}}) {
    SCOPED_TRACE(c.name);
    ConsolePc console;
    console.pc.video.SetCursor(4, 10);
    console.Start();
    auto& pc = console.pc;
    pc.keyboard.Push(Key{'q', 0x10});
    // The mark alone, as the break key's interrupt leaves it, with keys still waiting.
    pc::dos::Registers regs;
    // Calling interrupt 1Bh directly sets the mark and leaves q in the ring, so the later check
    // has waiting keys to discard.
    pc.interrupts.Call(0x1B, regs);
    pc.keyboard.Push(Key{'z', 0x2C});
    int exitCode = console.ExitCodeOf([&] {
      if (c.byKeyRead) {
        // The break ends the program from inside ReadKey. If it were missed, q would come back and
        // the exit code would be -1.
        EXPECT_EQ(pc.crt.ReadKey(), 'q');
      } else {
        console.Write("Hi");
      }
    });
    EXPECT_EQ(exitCode, 255);
    EXPECT_TRUE(pc.keyboard.Empty()) << "waiting keys are thrown away";
    // The write finishes before the check, so Hi stands ahead of ^C; a key read shows ^C alone at
    // column 10. The line end after it moves the cursor to row 5, column 0.
    EXPECT_EQ(pc.RowText(4), std::string(10, ' ') + (c.byKeyRead ? "^C" : "Hi^C"));
    EXPECT_EQ(pc.video.CursorRow(), 5);
    EXPECT_EQ(pc.video.CursorColumn(), 0);
    EXPECT_FALSE(pc.crt.BreakPending());
  }
}

TEST(ConsoleBreak, BreakWhileTheKeyReadWaitsEndsTheWait) {
  ConsolePc console;
  console.Start();
  console.Write("Press");
  // The hook runs only while a read waits, so the ring must be empty. The break is pressed during
  // that wait, and no key ever arrives to end it otherwise.
  console.pc.keyboard.SetWaitHook([&] { console.pc.keyboard.PressBreak(); });
  EXPECT_EQ(console.ExitCodeOf([&] { console.pc.crt.ReadKey(); }), 255);
  EXPECT_EQ(console.pc.RowText(0), "Press^C");
  EXPECT_EQ(console.pc.video.CursorRow(), 1);
}

}  // namespace
}  // namespace vuepage::testing
