// Glyphs, control bytes, wrapping and scrolling in the text state.
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

using bios::Cell;

TEST(Text, ControlBytesOtherThanCrLfBsBelEscAreGlyphsInAttribute) {
  // The length is given because the first byte is NUL, which would otherwise end the string at
  // once.
  const std::string glyphs("\x00\x01\x06\x09\x0b\x0c\x0e\x10\x16\x1a\x1c\x1f\x7f\x80\xff", 15);
  Screen screen;
  // 44 gives background 1, 33 gives foreground 6, and 1 adds the intensity bit 8: 10h + 06h + 08h
  // is the 1Eh expected below.
  screen.Write(Csi("1;33;44m") + glyphs);
  EXPECT_EQ(screen.Text(), std::vector<std::string>{glyphs});
  EXPECT_EQ(screen.Cursor(), (Position{0, 15}));
  for (int column = 0; column < 15; ++column) {
    EXPECT_EQ(screen.video.At(0, column).attribute, 0x1E) << "column " << column;
  }
}

TEST(Text, CarriageReturnAndBackspaceMoveWithinTheRow) {
  Screen screen;
  screen.Write("ABC\rX");
  EXPECT_EQ(screen.Text(), std::vector<std::string>{"XBC"});
  EXPECT_EQ(screen.Cursor(), (Position{0, 1}));

  screen.Write("\b\b");  // the second stops at column 0 and never erases
  EXPECT_EQ(screen.Text(), std::vector<std::string>{"XBC"});
  EXPECT_EQ(screen.Cursor(), (Position{0, 0}));

  // A backspace in column 0 does not climb to the row above, so Y lands at the start of the second
  // row.
  screen.Write(Csi("2;1H") + "\bY");
  EXPECT_EQ(screen.Text(), (std::vector<std::string>{"XBC", "Y"}));
}

TEST(Text, BellCallsHookWithoutGlyphOrMove) {
  Screen screen;
  screen.Write("A\a");  // no hook set yet
  int rings = 0;
  screen.driver.SetBellHook([&] { ++rings; });
  screen.Write("\a\a");
  EXPECT_EQ(rings, 2);
  EXPECT_EQ(screen.Text(), std::vector<std::string>{"A"});
  EXPECT_EQ(screen.Cursor(), (Position{0, 1}));
}

// Counts the whole-screen scrolls a front end is told of.
class ScrollCounter : public pc::bios::VideoWatcher {
 public:
  void BeforeScroll(const pc::bios::Video&) override { ++scrolls; }
  void BeforeClear(const pc::bios::Video&) override {}
  void RowCleared(int) override {}
  int scrolls = 0;
};

TEST(Text, ScrollFillsNewBottomRowWithSpacesInAttribute) {
  struct Case {
    const char* name;
    std::string bytes;
    Position cursor;
  };
  const Case cases[] = {
      {"LineFeed", Csi("25;5H") + "X\n", {24, 5}},
      {"WrapOnLastCell", Csi("25;80H") + "X", {24, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    ScrollCounter counter;
    screen.video.Watch(&counter);
    // "top" marks row 0, and 44m turns the attribute into 17h before the scroll, so the new bottom
    // row must take the current colour and not the starting 07h.
    screen.Write("top" + Csi("44m") + c.bytes);
    // The counter is destroyed before the screen, so it is detached while both still exist.
    screen.video.Watch(nullptr);
    EXPECT_EQ(counter.scrolls, 1);
    EXPECT_EQ(screen.Cursor(), c.cursor);
    EXPECT_EQ(Uniform(screen.video.Row(24)), (Cell{' ', 0x17}));
    // X was written on row 24 and has moved up one: column 79 in the wrap case, which leaves the
    // cursor in column 0, and column 4 in the line feed case.
    EXPECT_EQ(screen.video.At(23, c.cursor.column == 0 ? 79 : 4), (Cell{'X', 0x17}));
    // Row 24 is blank and trimmed, which leaves rows 0 to 23. Without the scroll, X would still be
    // on row 24 and the count would be 25.
    EXPECT_EQ(screen.Text().size(), 24u) << "the top row scrolled away";
  }
}

TEST(Text, CursorMovedByBiosBetweenBytesIsHonoured) {
  Screen screen;
  screen.Write("A");
  screen.video.SetCursor(10, 10);
  screen.Write("B");
  EXPECT_EQ(screen.video.At(0, 0).character, 'A');
  EXPECT_EQ(screen.video.At(10, 10).character, 'B');

  // A sequence split by the console library writing and moving the cursor meanwhile.
  screen.Write("\x1b[");
  screen.video.SetCursor(3, 4);
  screen.video.Put(3, 4, {'Z', 0x07});
  screen.Write("2;");
  screen.video.SetCursor(3, 6);
  screen.Write("C");
  // The move starts from where the cursor is when the final byte arrives: 6 + 2 = 8. Counting from
  // column 4, where it stood earlier in the sequence, would give 6.
  EXPECT_EQ(screen.Cursor(), (Position{3, 8}));
  EXPECT_EQ(screen.video.At(3, 4).character, 'Z');

  screen.Write("\x1b[1;");
  screen.video.SetCursor(20, 0);
  screen.Write("31mE");
  // The 1 sent before the cursor moved still counts: foreground 4 from 31 plus the intensity bit 8
  // is 0Ch.
  EXPECT_EQ(screen.video.At(20, 0), (Cell{'E', 0x0C}));
}

}  // namespace
}  // namespace pc::ansi::testing
