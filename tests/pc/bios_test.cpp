// The BIOS pieces the layers above rely on: the type-ahead ring, the break key, the mode
// set and the teletype that DOS uses when no ANSI driver is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"

namespace vuepage::testing {
namespace {

using pc::bios::Cell;
using pc::bios::Key;

TEST(TypeAhead, HoldsFifteenKeysInOrderAndDropsTheRest) {
  pc::bios::Keyboard keyboard;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.Push(Key{static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(keyboard.Push(Key{'!', 0}));
  EXPECT_EQ(keyboard.Count(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.Pop()->character, 'a' + i);
  EXPECT_TRUE(keyboard.Empty());
  // The ring goes round: a full load again after the positions moved on.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.Push(Key{'x', 0}));
  EXPECT_EQ(keyboard.Count(), 15);
}

TEST(TypeAhead, BreakKeyEmptiesTheRingStoresAZeroKeyAndRaisesTheInterrupt) {
  pc::bios::Keyboard keyboard;
  int raised = 0;
  keyboard.SetBreakHook([&] {
    ++raised;
    EXPECT_EQ(keyboard.Count(), 1) << "the ring is emptied before the interrupt";
  });
  keyboard.Push(Key{'a', 0x1E});
  keyboard.Push(Key{'b', 0x30});
  keyboard.PressBreak();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(keyboard.Pop(), (Key{0, 0}));
  EXPECT_TRUE(keyboard.Empty());
}

TEST(TypeAhead, ReadWaitsThroughTheHookAndFailsWithoutOne) {
  pc::bios::Keyboard keyboard;
  EXPECT_THROW(keyboard.Read(), std::logic_error);
  keyboard.SetWaitHook([&] { keyboard.Push(Key{'k', 0x25}); });
  EXPECT_EQ(keyboard.Read(), (Key{'k', 0x25}));
}

TEST(Video, ModeSetBlanksTheScreenAndTakesTheModeWidth) {
  struct Case {
    uint8_t mode;
    int columns;
  };
  for (const Case c : {Case{0, 40}, Case{1, 40}, Case{2, 80}, Case{3, 80}, Case{7, 80}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    pc::bios::Video video(80, 30, 0x12);
    video.Fill(Cell{'#', 0x4F});
    video.SetCursor(20, 70);
    video.SetMode(c.mode);
    EXPECT_EQ(video.Mode(), c.mode);
    EXPECT_EQ(video.Columns(), c.columns);
    EXPECT_EQ(video.Rows(), 30);
    EXPECT_EQ(video.Cells().size(), static_cast<size_t>(c.columns * 30));
    for (Cell cell : video.Cells()) ASSERT_EQ(cell, (Cell{' ', 0x07}));
    EXPECT_TRUE(video.Owned(29, c.columns - 1)) << "the blanks count as written";
    EXPECT_EQ(video.CursorRow(), 0);
    EXPECT_EQ(video.CursorColumn(), 0);
  }
}

struct MarkCase {
  const char* name;
  void (*write)(pc::bios::Video&);
  std::array<const char*, 3> marks;
};

constexpr Cell kInk{'x', 0x1F};

// Which cells count as written after each way of changing the screen, on a 4x3 screen that
// starts unwritten: '#' written, '.' not.
const MarkCase kMarkCases[] = {
    {"nothing", [](pc::bios::Video&) {}, {"....", "....", "...."}},
    {"put", [](pc::bios::Video& v) { v.Put(1, 2, kInk); }, {"....", "..#.", "...."}},
    {"run",
     [](pc::bios::Video& v) {
       v.PutRun(2, 1, std::array<uint8_t, 2>{'a', 'b'}, 0x1F);
     },
     {"....", "....", ".##."}},
    {"row from a column",
     [](pc::bios::Video& v) { v.FillRow(0, 2, kInk); },
     {"..##", "....", "...."}},
    {"whole screen", [](pc::bios::Video& v) { v.Fill(kInk); }, {"####", "####", "####"}},
    {"mode set", [](pc::bios::Video& v) { v.SetMode(3); }, {"####", "####", "####"}},
    {"scroll moves the marks and writes the new row",
     [](pc::bios::Video& v) {
       v.Put(0, 3, kInk);
       v.Put(1, 0, kInk);
       v.ScrollUp(kInk);
     },
     {"#...", "....", "####"}},
    {"teletype glyph, even a NUL",
     [](pc::bios::Video& v) {
       v.SetCursor(1, 1);
       v.Teletype(0x00);
     },
     {"....", ".#..", "...."}},
    {"teletype controls",
     [](pc::bios::Video& v) {
       v.SetCursor(1, 1);
       for (int byte : {0x07, 0x08, 0x0D, 0x0A}) v.Teletype(static_cast<uint8_t>(byte));
     },
     {"....", "....", "...."}},
    {"teletype line feed on the bottom row",
     [](pc::bios::Video& v) {
       v.SetCursor(2, 1);
       v.Teletype('z');
       v.Teletype('\n');
     },
     {"....", ".#..", "####"}},
    {"glyphs stepping right, still open",
     [](pc::bios::Video& v) {
       v.SetCursor(1, 1);
       v.PutAtCursorAndStep(kInk);
       v.PutAtCursorAndStep(kInk);
     },
     {"....", ".##.", "...."}},
    {"two runs on a row keep the gap between them",
     [](pc::bios::Video& v) {
       v.PutAtCursorAndStep(kInk);
       v.SetCursor(0, 2);
       v.PutAtCursorAndStep(kInk);
       v.SetCursor(2, 0);
     },
     {"#.#.", "....", "...."}},
    {"runs and puts merge across a touching edge",
     [](pc::bios::Video& v) {
       v.SetCursor(1, 2);
       v.PutAtCursorAndStep(kInk);
       v.Put(1, 1, kInk);
       v.Put(1, 0, kInk);
       v.SetCursor(0, 0);
       v.Put(1, 3, kInk);
     },
     {"....", "####", "...."}},
    {"an open run moves up with a scroll",
     [](pc::bios::Video& v) {
       v.SetCursor(2, 1);
       v.PutAtCursorAndStep(kInk);
       v.ScrollUp(kInk);
       v.PutAtCursorAndStep(kInk);
     },
     {"....", ".#..", "####"}},
    {"forgetting closes the open run",
     [](pc::bios::Video& v) {
       v.PutAtCursorAndStep(kInk);
       v.ForgetWrites();
       v.PutAtCursorAndStep(kInk);
     },
     {".#..", "....", "...."}},
    {"forgotten, then written",
     [](pc::bios::Video& v) {
       v.Fill(kInk);
       v.ForgetWrites();
       v.Put(2, 3, kInk);
     },
     {"....", "....", "...#"}},
};

TEST(Video, WritesMarkTheirCells) {
  for (const auto& c : kMarkCases) {
    pc::bios::Video video(4, 3, 3);
    c.write(video);
    for (int row = 0; row < 3; ++row) {
      std::string marks;
      for (int column = 0; column < 4; ++column) marks += video.Owned(row, column) ? '#' : '.';
      EXPECT_EQ(marks, c.marks[static_cast<size_t>(row)]) << c.name << ", row " << row;
    }
  }
}

// A plain screen that scrolls by shifting its rows, beside the Video it should match.
struct ScreenModel {
  int columns;
  std::vector<std::vector<Cell>> rows;
  std::vector<std::string> marks;  // '#' written, '.' not
  int cursorRow = 0;
  int cursorColumn = 0;

  ScreenModel(int columnCount, int rowCount)
      : columns(columnCount),
        rows(static_cast<size_t>(rowCount), std::vector<Cell>(static_cast<size_t>(columnCount))),
        marks(static_cast<size_t>(rowCount), std::string(static_cast<size_t>(columnCount), '.')) {}
  void Put(int row, int column, Cell cell) {
    rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
    marks[static_cast<size_t>(row)][static_cast<size_t>(column)] = '#';
  }
  void Scroll(Cell fill) {
    rows.erase(rows.begin());
    rows.emplace_back(static_cast<size_t>(columns), fill);
    marks.erase(marks.begin());
    marks.emplace_back(static_cast<size_t>(columns), '#');
  }
  void Forget() {
    for (auto& row : marks) row.assign(row.size(), '.');
  }
  void Fill(Cell cell) {
    for (auto& row : rows) row.assign(row.size(), cell);
    for (auto& row : marks) row.assign(row.size(), '#');
  }
};

// Whether the Video shows what the model holds: the rows it holds as one block, every row
// one by one, the record of owned cells and the cursor.
void ExpectSame(const pc::bios::Video& video, const ScreenModel& model) {
  std::vector<Cell> block;
  for (int row = 0; row < video.HeldRows(); ++row) {
    const auto& cells = model.rows[static_cast<size_t>(row)];
    block.insert(block.end(), cells.begin(), cells.end());
  }
  ASSERT_EQ(video.Cells().size(), block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), video.Cells().begin())) << "Cells()";
  for (int row = 0; row < video.Rows(); ++row) {
    const auto& expected = model.rows[static_cast<size_t>(row)];
    std::span<const Cell> shown = video.Row(row);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), shown.begin(), shown.end()))
        << "Row(" << row << ")";
    std::string marks;
    for (int column = 0; column < video.Columns(); ++column) {
      marks += video.Owned(row, column) ? '#' : '.';
    }
    EXPECT_EQ(marks, model.marks[static_cast<size_t>(row)]) << "Written, row " << row;
  }
  EXPECT_EQ(video.CursorRow(), model.cursorRow);
  EXPECT_EQ(video.CursorColumn(), model.cursorColumn);
}

// Sees the top row as it stands just before each scroll.
class TopRowRecorder : public pc::bios::VideoWatcher {
 public:
  void BeforeScroll(const pc::bios::Video& video) override {
    auto row = video.Row(0);
    tops.emplace_back(row.begin(), row.end());
  }
  void BeforeClear(const pc::bios::Video&) override {}
  void RowCleared(int) override {}
  std::vector<std::vector<Cell>> tops;
};

// Many more scrolls than the screen's buffer holds rows, by both ways a screen scrolls, with
// writes between them and the screen replaced by a copy of itself now and then, so that the
// screen goes back to its buffer's start many times, also in a copy.
TEST(Video, LongScrollingKeepsTheScreenTheRecordAndTheCursor) {
  constexpr int kColumns = 6;
  constexpr int kRows = 4;
  pc::bios::Video video(kColumns, kRows, 3);
  ScreenModel model(kColumns, kRows);
  TopRowRecorder recorder;
  video.Watch(&recorder);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const auto ink = static_cast<uint8_t>(round);
    const Cell mark{static_cast<uint8_t>('a' + round % 26), ink};
    // Two glyphs where the last scroll left the cursor, the second keeping its cell's
    // attribute; the run stays open on its row.
    video.PutAtCursorAndStep(mark);
    model.Put(model.cursorRow, model.cursorColumn++, mark);
    video.Teletype(mark.character);
    Cell kept =
        model.rows[static_cast<size_t>(model.cursorRow)][static_cast<size_t>(model.cursorColumn)];
    kept.character = mark.character;
    model.Put(model.cursorRow, model.cursorColumn++, kept);
    video.Put(round % kRows, round % kColumns, mark);
    model.Put(round % kRows, round % kColumns, mark);
    if (round % 10 == 9) {
      video.ForgetWrites();
      model.Forget();
    }
    model.cursorRow = (round * 3) % kRows;
    model.cursorColumn = round % 3;
    video.SetCursor(model.cursorRow, model.cursorColumn);
    const std::vector<Cell> top = model.rows.front();
    if (round % 2 == 0) {
      video.ScrollUp(Cell{'~', ink});
      model.Scroll(Cell{'~', ink});
    } else {
      // A line feed on the bottom row fills like the bottom-row cell at the cursor.
      model.cursorRow = kRows - 1;
      video.SetCursor(model.cursorRow, model.cursorColumn);
      model.Scroll(Cell{' ', model.rows.back()[static_cast<size_t>(model.cursorColumn)].attribute});
      video.Teletype('\n');
    }
    EXPECT_EQ(recorder.tops.back(), top) << "the watcher sees the screen before the scroll";
    ExpectSame(video, model);
    // Seldom enough that the screen goes back to its buffer's start between copies.
    if (round % 37 == 36) {
      pc::bios::Video copy(video);
      ExpectSame(copy, model);
      video = std::move(copy);
      video.Watch(&recorder);
    }
  }
  EXPECT_EQ(recorder.tops.size(), 200u);
}

struct TallStep {
  const char* name;
  void (*act)(pc::bios::Video&, ScreenModel&);
  int heldRows;  // what the screen holds after the step
};

void MoveTo(pc::bios::Video& video, ScreenModel& model, int row, int column) {
  video.SetCursor(row, column);
  model.cursorRow = row;
  model.cursorColumn = column;
}

// A screen taller than a PC's, one step after another: each must show what a screen holding
// every row would, however few rows it holds.
const TallStep kTallSteps[] = {
    {"new", [](pc::bios::Video&, ScreenModel&) {}, pc::bios::kMaxRows},
    {"a put far below",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.Put(400, 2, kInk);
       m.Put(400, 2, kInk);
     },
     401},
    {"a mode set blanks the rows not held too",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.SetMode(3);
       m.Fill(Cell{});
     },
     401},
    {"a fill reaches the rows not held",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.Fill(Cell{'#', 0x4F});
       m.Fill(Cell{'#', 0x4F});
     },
     401},
    {"forgotten below too",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.ForgetWrites();
       m.Forget();
     },
     401},
    {"the cursor holds its row, the new rows as filled",
     [](pc::bios::Video& v, ScreenModel& m) { MoveTo(v, m, 550, 3); }, 551},
    {"glyphs at the cursor",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.PutAtCursorAndStep(kInk);
       m.Put(550, 3, kInk);
       ++m.cursorColumn;
     },
     551},
    {"a row cleared from a column",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.FillRow(580, 1, kInk);
       for (int column = 1; column < m.columns; ++column) m.Put(580, column, kInk);
     },
     581},
    {"a run",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.PutRun(590, 0, std::array<uint8_t, 2>{'a', 'b'}, 0x1F);
       m.Put(590, 0, Cell{'a', 0x1F});
       m.Put(590, 1, Cell{'b', 0x1F});
     },
     591},
    {"the bottom row holds them all",
     [](pc::bios::Video& v, ScreenModel& m) { MoveTo(v, m, 599, 0); }, 600},
    {"a scroll",
     [](pc::bios::Video& v, ScreenModel& m) {
       v.ScrollUp(kInk);
       m.Scroll(kInk);
     },
     600},
};

TEST(Video, TallScreenHoldsRowsAsTheyAreReachedAndShowsEveryRow) {
  constexpr int kColumns = 6;
  constexpr int kRows = 600;
  pc::bios::Video video(kColumns, kRows, 3);
  ScreenModel model(kColumns, kRows);
  for (const auto& step : kTallSteps) {
    SCOPED_TRACE(step.name);
    step.act(video, model);
    EXPECT_EQ(video.HeldRows(), step.heldRows);
    ExpectSame(video, model);
    ExpectSame(pc::bios::Video(video), model);
  }
}

// A scroll of a tall screen that holds only its upper rows moves every row, as a screen
// holding them all would.
TEST(Video, TallScreenScrollsWhateverRowsItHolds) {
  pc::bios::Video video(4, pc::bios::kMaxScreenRows, 3);
  ScreenModel model(4, pc::bios::kMaxScreenRows);
  video.Put(1, 0, kInk);
  model.Put(1, 0, kInk);
  video.ScrollUp(Cell{'~', 0x02});
  model.Scroll(Cell{'~', 0x02});
  EXPECT_EQ(video.HeldRows(), pc::bios::kMaxScreenRows);
  ExpectSame(video, model);
}

TEST(Video, CursorIsKeptOnTheScreen) {
  pc::bios::Video video(80, 25, 3);
  video.SetCursor(99, 200);
  EXPECT_EQ(video.CursorRow(), 24);
  EXPECT_EQ(video.CursorColumn(), 79);
  video.SetCursor(-3, -1);
  EXPECT_EQ(video.CursorRow(), 0);
  EXPECT_EQ(video.CursorColumn(), 0);
}

TEST(Teletype, GlyphsKeepTheCellAttributeAndScrollFillsFromTheBottomRow) {
  pc::bios::Video video(80, 25, 3);
  video.Fill(Cell{' ', 0x1F});
  video.Put(24, 3, Cell{' ', 0x2E});
  video.SetCursor(24, 0);
  for (uint8_t byte : {uint8_t{'A'}, uint8_t{'\x1b'}, uint8_t{'\x1a'}}) {
    EXPECT_FALSE(video.Teletype(byte));
  }
  EXPECT_EQ(video.At(24, 0), (Cell{'A', 0x1F}));
  EXPECT_EQ(video.At(24, 1), (Cell{0x1B, 0x1F}));
  EXPECT_EQ(video.At(24, 2), (Cell{0x1A, 0x1F}));
  EXPECT_TRUE(video.Teletype(0x07)) << "a bell shows nothing and is reported";
  video.Teletype('B');  // column 3, over the cell in 2Eh
  EXPECT_EQ(video.At(24, 3), (Cell{'B', 0x2E}));
  video.Teletype(0x08);
  video.Teletype('\n');  // on the bottom row: scroll, filled like the cell under the cursor
  EXPECT_EQ(video.At(23, 0), (Cell{'A', 0x1F}));
  EXPECT_EQ(video.CursorRow(), 24);
  EXPECT_EQ(video.CursorColumn(), 3);
  for (Cell cell : video.Row(24)) ASSERT_EQ(cell, (Cell{' ', 0x2E}));
}

TEST(Teletype, WrapsAtTheLastColumn) {
  pc::bios::Video video(80, 25, 3);
  video.SetCursor(3, 79);
  video.Teletype('x');
  EXPECT_EQ(video.At(3, 79).character, 'x');
  EXPECT_EQ(video.CursorRow(), 4);
  EXPECT_EQ(video.CursorColumn(), 0);
  video.Teletype('\r');
  video.Teletype(0x08);
  EXPECT_EQ(video.CursorColumn(), 0) << "backspace stops at column 0";
}

}  // namespace
}  // namespace vuepage::testing
