// The painter's output read back through an emulated terminal: what it shows, in which
// colours, and what reaches its scrollback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/painter.h"
#include "vterm_screen.h"

namespace host::terminal {
namespace {

using pc::bios::Cell;
using pc::bios::Video;
using testing::VtermScreen;

const PaintStyle kTrueColour{};

// The PC's screen watched by a painter whose frames go to an emulated terminal.
struct Rig {
  Rig(int pcRows, TerminalSize size, CursorPosition start, PaintStyle style = kTrueColour)
      : video(80, pcRows, 3),
        painter(std::move(style), pcRows, size, start),
        screen(size.rows, size.columns) {
    video.Watch(&painter);
    screen.Feed("\x1b[" + std::to_string(start.row + 1) + ';' + std::to_string(start.column + 1) +
                'H');
  }
  void Type(std::string_view text) {
    for (char c : text) video.Teletype(static_cast<uint8_t>(c));
  }
  std::string Frame() {
    std::string out;
    painter.Paint(video, out);
    screen.Feed(out);
    return out;
  }
  // The scrollback, then the visible rows: everything the terminal holds, in order, less
  // the empty rows the terminal had above the start and those below the last text.
  std::vector<std::string> History() const {
    std::vector<std::string> all = screen.Scrollback();
    for (const auto& row : screen.Texts()) all.push_back(row);
    while (!all.empty() && all.back().empty()) all.pop_back();
    auto text = std::find_if(all.begin(), all.end(), [](const auto& row) { return !row.empty(); });
    all.erase(all.begin(), text);
    return all;
  }

  Video video;
  Painter painter;
  VtermScreen screen;
};

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

// Every row that leaves the PC's top reaches the scrollback once and in order, however
// many leave between two frames.
TEST(PainterScreen, RowsLeaveThroughTheScrollbackInOrder) {
  struct Case {
    const char* name;
    int pcRows;
    TerminalSize size;
    int linesPerFrame;
  };
  const Case cases[] = {
      {"one at a time", 5, {5, 80}, 1},
      {"a few per frame", 5, {5, 80}, 3},
      {"all in one frame", 5, {5, 80}, 100},
      {"a short PC on a tall terminal", 3, {6, 80}, 7},
      {"a tall PC on a short terminal", 8, {4, 80}, 11},
      {"a wide terminal", 5, {5, 120}, 9},
  };
  for (const auto& c : cases) {
    Rig rig(c.pcRows, c.size, {c.size.rows - 1, 0});
    rig.video.SetCursor(c.pcRows - 1, 0);
    for (int line = 1; line <= 100; ++line) {
      rig.Type("line " + std::to_string(line) + "\r\n");
      if (line % c.linesPerFrame == 0) rig.Frame();
    }
    rig.Frame();
    EXPECT_EQ(rig.History(), Numbered(1, 100)) << c.name;
  }
}

// A clear first sends the page into the scrollback; the shell's rows above the start go
// before it, as the terminal had them.
TEST(PainterScreen, AClearKeepsThePageInTheScrollback) {
  Rig rig(4, {4, 80}, {1, 0});
  rig.screen.Feed("$ shell\r\n");
  rig.video.SetCursor(1, 0);
  for (int page = 0; page < 3; ++page) {
    for (int line = 1; line <= 3; ++line) {
      rig.Type("line " + std::to_string(page * 3 + line) + "\r\n");
    }
    rig.Frame();
    rig.video.Fill(Cell{' ', 0x07});
    rig.video.SetCursor(0, 0);
  }
  rig.Frame();
  std::vector<std::string> lines;
  for (const auto& row : rig.History()) {
    if (!row.empty()) lines.push_back(row);
  }
  std::vector<std::string> want = {"$ shell"};
  for (const auto& line : Numbered(1, 9)) want.push_back(line);
  EXPECT_EQ(lines, want);
  for (const auto& row : rig.screen.Texts()) EXPECT_EQ(row, "");
}

TEST(PainterScreen, PastTheBoundOneRowSaysHowManyWereLeftOut) {
  Rig rig(3, {3, 80}, {2, 0});
  rig.video.SetCursor(2, 0);
  const int lines = static_cast<int>(kScrollbackRowsPerFrame) + 50;
  for (int line = 1; line <= lines; ++line) rig.Type("line " + std::to_string(line) + "\r\n");
  rig.Frame();
  const auto& scrollback = rig.screen.Scrollback();
  ASSERT_EQ(scrollback.size(), kScrollbackRowsPerFrame + 1);
  // The first two rows to leave were the blanks above the start.
  EXPECT_EQ(scrollback.front(), "[50 rows left out]");
  EXPECT_EQ(scrollback[1], "line 49");
  EXPECT_EQ(scrollback.back(), "line " + std::to_string(lines - 2));
}

// The shell's text before the start cursor stays; from it on, cells the program skips
// with a cursor move show the PC's black, not the terminal's default background.
TEST(PainterScreen, OneBlackFromTheStartCursor) {
  Rig rig(3, {3, 80}, {1, 4});
  rig.screen.Feed("\x1b[Habove\r\n$ vp");
  rig.video.SetCursor(2, 10);
  rig.Type("x");
  rig.Frame();
  EXPECT_EQ(rig.screen.Text(0), "above");
  EXPECT_EQ(rig.screen.Text(1), "$ vp");
  EXPECT_EQ(rig.screen.Text(2), "          x");
  for (int column = 0; column < 4; ++column) EXPECT_TRUE(rig.screen.DefaultBackground(1, column));
  for (int column = 4; column < 80; ++column) {
    EXPECT_FALSE(rig.screen.DefaultBackground(1, column)) << column;
    EXPECT_FALSE(rig.screen.DefaultBackground(2, column)) << column;
  }
  EXPECT_TRUE(rig.screen.DefaultBackground(0, 0));
}

// On a terminal wider than the PC, rows the PC clears or scrolls in keep nothing past its
// last column.
TEST(PainterScreen, AWideTerminalKeepsNothingBesideClearedRows) {
  struct Case {
    const char* name;
    void (*act)(Rig&);
  };
  const Case cases[] = {
      {"whole-screen clear",
       [](Rig& r) {
         r.video.Fill(Cell{' ', 0x1F});
       }},
      {"rows cleared to their end",
       [](Rig& r) {
         for (int row = 0; row < 3; ++row) r.video.FillRow(row, 70, Cell{' ', 0x07});
       }},
      {"scrolls", [](Rig& r) { r.Type("\r\n\r\n\r\n"); }},
  };
  for (const auto& c : cases) {
    Rig rig(3, {3, 120}, {0, 0});
    rig.screen.Feed(std::string(120, 'o') + "\r\n" + std::string(120, 'o') + "\r\n" +
                    std::string(120, 'o') + "\x1b[H");
    rig.video.SetCursor(2, 0);
    rig.Frame();
    c.act(rig);
    rig.Frame();
    for (int row = 0; row < 3; ++row) {
      EXPECT_LE(rig.screen.Text(row).size(), 80u) << c.name << " row " << row;
    }
  }
}

// After a resize the terminal shows the PC's screen and nothing else, the PC's bottom row
// on the terminal's; a smaller terminal shows the part that fits.
TEST(PainterScreen, AResizeShowsThePcCleanly) {
  struct Case {
    const char* name;
    TerminalSize size;
  };
  const Case cases[] = {
      {"taller", {8, 80}}, {"shorter", {3, 80}}, {"wider", {5, 100}}, {"narrower", {5, 60}}};
  for (const auto& c : cases) {
    Rig rig(5, {5, 80}, {0, 0});
    rig.video.SetCursor(0, 0);
    for (int line = 1; line <= 5; ++line) {
      rig.Type("row " + std::to_string(line) + " " + std::string(70, '-'));
      if (line < 5) rig.Type("\r\n");
    }
    rig.Frame();
    rig.screen.Resize(c.size.rows, c.size.columns);
    rig.screen.Feed("\x1b[Hleft over\x1b[3;1Hleft over too");
    rig.painter.Resize(c.size);
    rig.Frame();
    std::vector<std::string> want(static_cast<size_t>(std::max(0, c.size.rows - 5)));
    for (int row = std::max(0, 5 - c.size.rows); row < 5; ++row) {
      std::string text = "row " + std::to_string(row + 1) + " " + std::string(70, '-');
      want.push_back(text.substr(0, static_cast<size_t>(c.size.columns)));
    }
    EXPECT_EQ(rig.screen.Texts(), want) << c.name;
  }
}

struct Sequence {
  char final;
  std::vector<std::string> parameters;
};

// The control sequences in what was sent, split into their parameters.
std::vector<Sequence> SequencesIn(const std::string& sent) {
  std::vector<Sequence> sequences;
  for (size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
    size_t end = sent.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos) break;
    Sequence sequence{sent[end], {}};
    std::string parameters = sent.substr(at + 2, end - at - 2);
    for (size_t from = 0; from <= parameters.size();) {
      size_t semicolon = std::min(parameters.find(';', from), parameters.size());
      sequence.parameters.push_back(parameters.substr(from, semicolon - from));
      from = semicolon + 1;
    }
    sequences.push_back(sequence);
  }
  return sequences;
}

// What a terminal lacks is never sent: no erase characters or column address where
// terminfo has none, no repeat where it has none, no erase at all without background
// erase, no colour without colours.
TEST(PainterScreen, OnlyWhatTheTerminalCanDo) {
  struct Case {
    const char* name;
    PaintStyle style;
    std::string finals;
    std::vector<std::string> colours;
  };
  const std::vector<std::string> anyColour = {"30", "31", "37", "40", "41",  "47",
                                              "38", "48", "90", "97", "100", "107"};
  const Case cases[] = {
      {"vt100",
       {ColourDepth::Monochrome, false, false, false, false, false, false, true, "\a"},
       "XGKJb",
       anyColour},
      {"tmux",
       {ColourDepth::Palette256, false, true, false, true, false, false, true, "\a"},
       "XKJb",
       {}},
      {"linux",
       {ColourDepth::Standard8, false, true, true, true, true, false, true, "\a"},
       "b",
       {"38", "48", "90", "97", "100", "107"}},
  };
  for (const auto& c : cases) {
    Rig rig(4, {4, 80}, {0, 0}, c.style);
    std::string sent;
    for (int attribute : {0x1F, 0x4E, 0x70, 0x07}) {
      rig.video.Fill(Cell{' ', static_cast<uint8_t>(attribute)});
      rig.video.SetCursor(1, 30);
      rig.Type("text");
      rig.video.SetCursor(3, 5);
      rig.Type("more text\r\n");
      sent += rig.Frame();
    }
    for (const Sequence& sequence : SequencesIn(sent)) {
      EXPECT_EQ(c.finals.find(sequence.final), std::string::npos)
          << c.name << " " << sequence.final;
      if (sequence.final != 'm') continue;
      for (const auto& parameter : sequence.parameters) {
        EXPECT_EQ(std::count(c.colours.begin(), c.colours.end(), parameter), 0)
            << c.name << " SGR " << parameter;
      }
    }
    EXPECT_EQ(rig.screen.Text(0), std::string(30, ' ') + "text") << c.name;
  }
}

}  // namespace
}  // namespace host::terminal
