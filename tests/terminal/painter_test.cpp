#include "host/terminal/painter.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

using pc::bios::Cell;
using pc::bios::Video;

// Without erase below, so that each row's own bytes show.
const PaintStyle kSixteen{
    ColourDepth::Standard16, false, true, true, true, true, true, false, "\a"};

// An 80-column PC of `rows` rows that the program has not written yet.
Video FreshVideo(int rows) {
  return Video(80, rows, 3);
}

void Write(Video& video, int row, int column, std::string_view text, uint8_t attribute) {
  for (char c : text) video.Put(row, column++, Cell{static_cast<uint8_t>(c), attribute});
}

std::string Frame(Painter& painter, const Video& video) {
  std::string out;
  painter.Paint(video, out);
  return out;
}

// Before the start cursor only what the program writes is painted; from it on every cell
// is, in explicit black where the PC has black, and after that only what changes.
TEST(Painter, TheStartRegionAndThenOnlyChanges) {
  Video video = FreshVideo(3);
  Painter painter(kSixteen, 3, {3, 80}, CursorPosition{1, 6});
  Write(video, 0, 2, "AB", 0x1E);
  video.SetCursor(1, 8);
  EXPECT_EQ(Frame(painter, video),
            "\x1b[1;3H\x1b[0;93;44mAB\n\x1b[2C\x1b[40m\x1b[K\n\r\x1b[K\x1b[2;9H");
  EXPECT_EQ(Frame(painter, video), "");
  Write(video, 0, 3, "C", 0x1E);
  EXPECT_EQ(Frame(painter, video), "\x1b[1;4H\x1b[44mC\n\x1b[4C");
}

// With erase below, the PC's region from the start cursor is erased at once, and then only
// what the program wrote is painted; blank rows at the bottom go in one erase too.
TEST(Painter, EraseBelowTheStartAndBelowTheText) {
  Video video = FreshVideo(3);
  PaintStyle style = kSixteen;
  style.eraseBelow = true;
  Painter painter(style, 3, {3, 80}, CursorPosition{1, 6});
  Write(video, 1, 10, "x", 0x07);
  video.SetCursor(1, 11);
  EXPECT_EQ(Frame(painter, video), "\x1b[0;30;40m\x1b[J\x1b[4C\x1b[37mx");
  video.Fill(Cell{' ', 0x17});
  Write(video, 0, 0, "y", 0x17);
  video.SetCursor(0, 1);
  EXPECT_EQ(Frame(painter, video), "\x1b[H\x1b[44my\x1b[J");
}

TEST(Painter, ColourChangesSendOnlyWhatDiffers) {
  struct Case {
    const char* name;
    uint8_t second;
    const char* between;
  };
  const Case cases[] = {
      {"same attribute", 0x1E, ""},
      {"background only", 0x4E, "\x1b[41m"},
      {"foreground only", 0x1A, "\x1b[92m"},
      {"blink on", 0x9E, "\x1b[5m"},
      {"a blank ignores foreground and blink", 0x97, ""},
  };
  for (const auto& c : cases) {
    Video video = FreshVideo(1);
    Painter painter(kSixteen, 1, {1, 80}, CursorPosition{0, 0});
    Write(video, 0, 0, "x", 0x1E);
    video.Put(0, 1, Cell{static_cast<uint8_t>(c.second == 0x97 ? ' ' : 'y'), c.second});
    video.SetCursor(0, 2);
    std::string glyph = c.second == 0x97 ? " " : "y";
    EXPECT_EQ(Frame(painter, video),
              std::string("\x1b[0;93;44mx") + c.between + glyph + "\x1b[40m\x1b[K")
        << c.name;
  }
}

TEST(Painter, BlinkBitAsBrightBackground) {
  Video video = FreshVideo(1);
  PaintStyle style = kSixteen;
  style.brightBackgrounds = true;
  Painter painter(style, 1, {1, 80}, CursorPosition{0, 0});
  Write(video, 0, 0, "x", 0xCF);
  video.SetCursor(0, 1);
  EXPECT_EQ(Frame(painter, video), "\x1b[0;97;101mx\x1b[40m\x1b[K");
}

// Long blank runs are erased, or repeated where the terminal repeats a glyph; a run to the
// row's end is erased, and to the screen's end where all below is the same blank.
TEST(Painter, LongBlankRuns) {
  struct Case {
    const char* name;
    bool repeat;
    const char* bytes;
  };
  const Case cases[] = {
      {"erase characters", false, "\x1b[0;37;44m\x1b[79X\x1b[79C!\n\r\x1b[40m\x1b[K"},
      {"repeat, its last blank plain beside the last column", true,
       "\x1b[0;37;44m \x1b[77b !\n\r\x1b[40m\x1b[K"},
  };
  for (const auto& c : cases) {
    Video video = FreshVideo(2);
    PaintStyle style = kSixteen;
    style.repeat = c.repeat;
    Painter painter(style, 2, {2, 80}, CursorPosition{0, 0});
    video.FillRow(0, 0, Cell{' ', 0x17});
    Write(video, 0, 79, "!", 0x17);
    video.SetCursor(1, 0);
    EXPECT_EQ(Frame(painter, video), c.bytes) << c.name;
  }
}

// A repeat only follows an ASCII glyph: some terminals repeat nothing after a multi-byte one.
TEST(Painter, RepeatsOnlyAnAsciiGlyph) {
  struct Case {
    const char* name;
    bool utf8;
    std::string bytes;
  };
  std::string shades;
  for (int i = 0; i < 10; ++i) shades += "\u2591";
  const Case cases[] = {{"UTF-8", true, shades}, {"ASCII", false, ".\x1b[9b"}};
  for (const auto& c : cases) {
    Video video = FreshVideo(1);
    PaintStyle style = kSixteen;
    style.utf8 = c.utf8;
    Painter painter(style, 1, {1, 80}, CursorPosition{0, 0});
    for (int column = 0; column < 10; ++column) video.Put(0, column, Cell{0xB0, 0x07});
    video.SetCursor(0, 10);
    EXPECT_EQ(Frame(painter, video), "\x1b[0;37;40m" + c.bytes + "\x1b[K") << c.name;
  }
}

// The cells the terminal showed before the program are known only once written: a cell
// written back to its start value is painted as what it is, a blank.
TEST(Painter, WrittenCellBackToTheStartValue) {
  Video video = FreshVideo(1);
  Painter painter(kSixteen, 1, {1, 80}, CursorPosition{0, 0});
  Write(video, 0, 0, "x", 0x07);
  video.SetCursor(0, 1);
  Frame(painter, video);
  video.Put(0, 0, Cell{' ', 0x07});
  EXPECT_EQ(Frame(painter, video), "\b ");
}

// Before the start cursor, whether a cell is painted depends on whether the program wrote
// it, not on its value: a NUL the teletype writes keeps the start cell's 07h and is still
// painted, while the untouched cell beside it is skipped.
TEST(Painter, ANulWrittenOverTheStartCellIsPainted) {
  Video video = FreshVideo(1);
  Painter painter(kSixteen, 1, {1, 80}, CursorPosition{0, 79});
  video.Teletype(0x00);
  video.SetCursor(0, 2);
  video.Teletype('x');
  EXPECT_EQ(Frame(painter, video), "\r\x1b[0;37;40m \x1b[Cx\x1b[76C \x1b[4G");
}

TEST(Painter, ClipsToANarrowTerminal) {
  Video video = FreshVideo(2);
  Painter painter(kSixteen, 2, {2, 4}, CursorPosition{0, 0});
  Write(video, 0, 0, "abcdefgh", 0x07);
  video.SetCursor(0, 8);
  EXPECT_EQ(Frame(painter, video), "\x1b[0;37;40mabcd\n\r    \x1b[1;4H");
}

TEST(Painter, AShortPcSitsAtTheBottomOfATallTerminal) {
  Video video = FreshVideo(2);
  Painter painter(kSixteen, 2, {10, 80}, std::nullopt);
  Write(video, 0, 0, "a", 0x07);
  video.SetCursor(1, 0);
  EXPECT_EQ(Frame(painter, video), "\x1b[9H\x1b[0;37;40ma\n\b\x1b[K");
}

// After a resize the terminal is erased row by row (never as a whole, which some terminals
// keep in their scrollback) and the PC painted again at the bottom.
TEST(Painter, ResizeErasesAndRepaints) {
  Video video = FreshVideo(2);
  Painter painter(kSixteen, 2, {2, 80}, CursorPosition{0, 0});
  Write(video, 1, 0, "hi", 0x07);
  video.SetCursor(1, 2);
  Frame(painter, video);
  painter.Resize({3, 100});
  EXPECT_EQ(
      Frame(painter, video),
      "\x1b[0m\x1b[H\x1b[2K\n\x1b[2K\n\x1b[2K\x1b[A\x1b[0;30;40m\x1b[80X\n\x1b[37mhi\x1b[78X");
}

TEST(Painter, GlyphsForTheLocale) {
  struct Case {
    bool utf8;
    const char* bytes;
  };
  // FFh and 00h are blanks: a one-byte space, not U+00A0, in either locale.
  for (const auto& c : {Case{true, "\u2591\u263A\x1b[K  "}, Case{false, ".o\x1b[K  "}}) {
    Video video = FreshVideo(1);
    PaintStyle style = kSixteen;
    style.utf8 = c.utf8;
    Painter painter(style, 1, {1, 80}, CursorPosition{0, 0});
    video.Put(0, 0, Cell{0xB0, 0x07});
    video.Put(0, 1, Cell{0x01, 0x07});
    video.Put(0, 2, Cell{0xFF, 0x07});
    video.Put(0, 3, Cell{0x00, 0x07});
    video.SetCursor(0, 4);
    EXPECT_EQ(Frame(painter, video), std::string("\x1b[0;37;40m") + c.bytes) << c.utf8;
  }
}

}  // namespace
}  // namespace host::terminal
