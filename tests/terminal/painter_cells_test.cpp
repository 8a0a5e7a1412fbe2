// Whatever order, repeats and erases the painter chooses, the terminal ends each frame
// showing every PC cell's glyph in its colours: the same as a terminal sent each cell
// plainly, one position, colour and glyph at a time.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal/glyphs.h"
#include "host/terminal/painter.h"
#include "host/text/glyphs.h"
#include "vterm_screen.h"

namespace host::terminal {
namespace {

using pc::bios::Cell;
using pc::bios::Video;
using testing::ShownCell;
using testing::VtermScreen;

// The emulated terminals get the same height, so a PC row and a terminal row have the same number,
// as ExpectSameCells assumes.
constexpr int kRows = 6;

// A blank shows its background only, a full block its foreground only.
bool ShowsForeground(uint8_t glyph) {
  return !IsBlankGlyph(glyph);
}
bool ShowsBackground(uint8_t glyph) {
  return glyph != 0xDB;
}

// The screen sent plainly: every cell with its own position and all its colours.
std::string Plainly(const Video& video, const PaintStyle& style) {
  std::string out;
  for (int row = 0; row < video.Rows(); ++row) {
    for (int column = 0; column < video.Columns(); ++column) {
      Cell cell = video.Row(row)[static_cast<size_t>(column)];
      // The style decides what the attribute's top bit means: 0x9A is either blinking on blue or
      // steady on bright blue.
      host::text::AttributeLook look = host::text::LookOf(cell.attribute, style.brightBackgrounds);
      if (style.depth == ColourDepth::Monochrome) look = MonochromeLook(look);
      // The leading 0 resets what the previous cell set, so blink and bold need no code to turn
      // them off. In 16 colours 0x1E becomes 0;93;44.
      std::string parameters = "0;";
      AppendColourParameters(style.depth, look.foreground, false, parameters);
      parameters += ';';
      AppendColourParameters(style.depth, look.background, true, parameters);
      if (look.blink) parameters += ";5";
      // Addressing each cell, counted from 1, keeps its place independent of where the last glyph
      // left the cursor, which matters after the last column.
      out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
      out += "\x1b[" + parameters + 'm';
      // 00h and FFh are blanks as well, and go out as a plain space: a no-break space would be a
      // different glyph in the comparison.
      if (IsBlankGlyph(cell.character)) {
        out += ' ';
      } else if (style.utf8) {
        out += host::text::CodePage437Utf8(cell.character);
      } else {
        out += GlyphAscii(cell.character);
      }
    }
  }
  return out;
}

// Cells in runs of one glyph and attribute, as art has them, from a few of each.
Cell RandomCell(std::mt19937& random, Cell previous) {
  static constexpr uint8_t kGlyphs[] = {' ', 0xDB, 0xDC, 0xDF, 0xB0, 0xB1, 'a', 'Z', 0x00, 0xFF};
  static constexpr uint8_t kAttributes[] = {0x07, 0x0F, 0x1E, 0x4C, 0x70, 0x08, 0x9A, 0x01};
  // Half the calls repeat the cell outright. The others change glyph and attribute by separate
  // coin tosses, so at least 5 in 8 cells on average equal the one before and runs form.
  if (random() % 2 == 0) return previous;
  Cell cell = previous;
  if (random() % 2 == 0) cell.character = kGlyphs[random() % std::size(kGlyphs)];
  if (random() % 2 == 0) cell.attribute = kAttributes[random() % std::size(kAttributes)];
  return cell;
}

// Wraps from the last column to the next row and from the last row to the first, so 480 cells
// cover the whole screen from any starting point.
void Scribble(Video& video, std::mt19937& random, int cells) {
  int row = static_cast<int>(random() % kRows);
  int column = static_cast<int>(random() % 80);
  Cell cell{' ', 0x07};
  for (int i = 0; i < cells; ++i) {
    cell = RandomCell(random, cell);
    video.Put(row, column, cell);
    if (++column == 80) {
      column = 0;
      row = (row + 1) % kRows;
    }
  }
}

// A line feed scrolls only on the bottom row; from higher up the first ones would merely move the
// cursor down.
void ScrollUp(Video& video, int rows) {
  video.SetCursor(kRows - 1, 0);
  for (int row = 0; row < rows; ++row) video.Teletype('\n');
}

// What each cell's glyph shows, compared as the two terminals show it.
void ExpectSameCells(const VtermScreen& painted, const VtermScreen& plain, const Video& video,
                     int columns, const std::string& name) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      uint8_t glyph = video.Row(row)[static_cast<size_t>(column)].character;
      ShownCell got = painted.CellAt(row, column);
      ShownCell want = plain.CellAt(row, column);
      std::string where =
          name + " row " + std::to_string(row) + " column " + std::to_string(column);
      ASSERT_EQ(got.glyph, want.glyph) << where;
      // Reverse is compared for every glyph because it swaps the two colours and so shows even on
      // a blank.
      ASSERT_EQ(got.reverse, want.reverse) << where;
      if (ShowsForeground(glyph)) {
        ASSERT_EQ(got.foreground, want.foreground) << where;
        ASSERT_EQ(got.bold, want.bold) << where;
        ASSERT_EQ(got.blink, want.blink) << where;
      }
      if (ShowsBackground(glyph)) {
        ASSERT_EQ(got.background, want.background) << where;
      }
    }
  }
}

// The painted terminal lives through all 40 frames and gets only the painter's output, so a wrong
// cell stays wrong until it is painted again. The plain one is new for each frame and depends on
// nothing but the current PC screen.
TEST(PainterCells, EveryFrameShowsEveryCellInItsColours) {
  struct Case {
    const char* name;
    PaintStyle style;
    int columns;
  };
  // The flags are positional: swapping two bool fields in PaintStyle would still compile but
  // change what these styles mean.
  PaintStyle tmux{ColourDepth::Palette256, false, true, false, true, false, false, true, "\a"};
  PaintStyle linuxConsole{ColourDepth::Standard8, false, true, true, true, true, false, true, "\a"};
  PaintStyle vt100{ColourDepth::Monochrome, false, false, false, false, false, false, true, "\a"};
  PaintStyle noRepeat{ColourDepth::Standard16, false, true};
  noRepeat.repeat = false;
  const Case cases[] = {
      {"24-bit", {}, 80},
      {"256 colours", {ColourDepth::Palette256, false, true}, 80},
      {"16 colours without repeat", noRepeat, 80},
      {"256 colours on a wide terminal", {ColourDepth::Palette256, false, true}, 100},
      {"bright backgrounds", {ColourDepth::Palette256, true, true}, 80},
      {"tmux", tmux, 80},
      {"linux", linuxConsole, 80},
      {"vt100", vt100, 80},
  };
  for (const auto& c : cases) {
    // Each case restarts from the same seed, so a failing frame can be reproduced without running
    // the cases before it.
    std::mt19937 random(7);
    Video video(80, kRows, 3);
    Painter painter(c.style, kRows, {kRows, c.columns}, CursorPosition{0, 0});
    VtermScreen painted(kRows, c.columns);
    video.Watch(&painter);
    for (int frame = 0; frame < 40; ++frame) {
      // Frames 5, 15, 25 and 35 clear the screen; only 15 divides by 3 and clears to black, the
      // others to blue.
      if (frame % 10 == 5)
        video.Fill(Cell{' ', static_cast<uint8_t>(frame % 3 == 0 ? 0x07 : 0x17)});
      // Scrolls one to four of the six rows, so at least two rows of earlier content survive,
      // moved up.
      if (frame % 10 == 8) ScrollUp(video, static_cast<int>(random() % 4) + 1);
      // The first frame writes all 480 cells; later ones write 0 to 199, so unchanged cells must
      // survive from earlier frames.
      Scribble(video, random, frame == 0 ? 80 * kRows : static_cast<int>(random() % 200));
      video.SetCursor(static_cast<int>(random() % kRows), static_cast<int>(random() % 80));
      std::string out;
      painter.Paint(video, out);
      painted.Feed(out);
      VtermScreen plain(kRows, c.columns);
      plain.Feed(Plainly(video, c.style));
      // Only the PC's 80 columns are compared, even on the terminal with 100.
      ExpectSameCells(painted, plain, video, 80,
                      c.name + std::string(" frame ") + std::to_string(frame));
      // A failed ASSERT leaves only ExpectSameCells, so without this check the loop would go on
      // and report later frames of a screen already wrong.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace host::terminal
