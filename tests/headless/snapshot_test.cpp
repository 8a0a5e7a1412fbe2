/*
 * Checks the forms in which a screen is saved: text with an attribute legend, hexadecimal cells,
 * ANSI escapes and HTML. The text and cell forms are also parsed back, and the result must equal
 * the starting screen, including cursor and current attribute. The ANSI and HTML forms are
 * compared with expected output, once with blinking and once with bright backgrounds.
 */
#include "host/headless/snapshot.h"

#include <gtest/gtest.h>

#include "pc/temp_folder.h"

namespace {

using host::headless::ParseCellsScreen;
using host::headless::ParseTextScreen;
using host::headless::ScreenImage;
using pc::bios::Cell;

// 6x3: "Hi" in 07h, "ab" with b and the cell after it in 1Eh, a smiley on the last row.
ScreenImage SmallScreen() {
  ScreenImage screen = host::headless::BlankScreen(6, 3);
  screen.At(0, 0) = Cell{'H', 0x07};
  screen.At(0, 1) = Cell{'i', 0x07};
  screen.At(1, 0) = Cell{'a', 0x07};
  screen.At(1, 1) = Cell{'b', 0x1E};
  screen.At(1, 2) = Cell{' ', 0x1E};
  screen.At(2, 0) = Cell{0x01, 0x07};
  // The cursor and current attribute differ from the blank screen's, so a parser that dropped them
  // would fail the round trip.
  screen.cursorRow = 1;
  screen.cursorColumn = 2;
  screen.attribute = 0x1E;
  return screen;
}

// Trailing blanks are dropped from each row. Only row 1 has an attribute line, since the others
// are wholly in the default 07h, shown as a dot; ".aa" stops after the last cell that differs,
// leaving columns 3 to 5 at the default.
constexpr std::string_view kSmallText =
    "cursor 1 2 attr 1E\n"
    "Hi\n"
    "ab\n"
    "☺\n"
    "1: .aa\n"
    "legend . 07 a 1E\n";

TEST(TextSnapshot, SmallScreenWithTwoAttributes) {
  EXPECT_EQ(host::headless::TextSnapshot(SmallScreen()), kSmallText);
}

TEST(TextSnapshot, ReadsBackIntoTheSameScreen) {
  // The size is passed in because the text does not hold the width: its rows lose their trailing
  // blanks.
  auto parsed = ParseTextScreen(kSmallText, 6, 3);
  ASSERT_TRUE(parsed) << parsed.error;
  EXPECT_EQ(*parsed.value, SmallScreen());
}

TEST(TextSnapshot, DefaultIsTheMostCommonAttributeAndManyAttributesGetSymbols) {
  // A screen cleared in 4Fh with 100 other attributes on its first rows.
  ScreenImage screen = host::headless::BlankScreen(80, 3);
  for (auto& cell : screen.cells) cell.attribute = 0x4F;
  // This fills row 0 and the first 20 cells of row 1. At i = 79 the attribute is 4Fh itself, so 99
  // others need a symbol each, far more than the lower-case letters can supply. 4Fh still leads
  // with 141 of 240 cells.
  for (int i = 0; i < 100; ++i) {
    screen.At(i / 80, i % 80) = Cell{static_cast<uint8_t>(0xB0 + i % 3), static_cast<uint8_t>(i)};
  }
  const std::string text = host::headless::TextSnapshot(screen);
  EXPECT_NE(text.find("legend . 4F a 00 b 01"), std::string::npos);
  EXPECT_EQ(text.find("\n2: "), std::string::npos);  // the last row is all 4Fh
  auto parsed = ParseTextScreen(text, 80, 3);
  ASSERT_TRUE(parsed) << parsed.error;
  EXPECT_EQ(*parsed.value, screen);
}

TEST(TextSnapshot, BadTextIsAnError) {
  // Each text is read as a 6x3 screen. The less plain faults are an attribute line for row 7, a
  // row of seven characters, a character outside code page 437, and a legend that gives 07 no
  // symbol.
  for (std::string_view text : {
           std::string_view(""),
           std::string_view("cursor 0 0 attr 07\nHi\nlegend . 07\n"),          // one row short
           std::string_view("cursor 9 0 attr 07\n\n\n\nlegend . 07\n"),        // cursor off
           std::string_view("cursor 0 0 attr 07\n\n\n\n1: b\nlegend . 07\n"),  // no b
           std::string_view("cursor 0 0 attr 07\n\n\n\n7: a\nlegend . 07 a 1E\n"),
           std::string_view("cursor 0 0 attr 07\nHello!!\n\n\nlegend . 07\n"),  // too long
           std::string_view("cursor 0 0 attr 07\n€\n\n\nlegend . 07\n"),
           std::string_view("cursor 0 0 attr 07\n\n\n\nlegend 07\n"),
       }) {
    EXPECT_FALSE(ParseTextScreen(text, 6, 3)) << text;
  }
}

TEST(CellsSnapshot, RoundTripOfEveryCharacterAndAttribute) {
  ScreenImage screen = host::headless::BlankScreen(16, 16);
  // Counting the attribute down while the character counts up uses every value of both once and
  // shows their order: cell 1 is 01FE, character first. Cell 240 starts the last row as F00F.
  for (int i = 0; i < 256; ++i) {
    screen.At(i / 16, i % 16) = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i)};
  }
  screen.cursorRow = 15;
  screen.cursorColumn = 3;
  screen.attribute = 0x4E;
  const std::string cells = host::headless::CellsSnapshot(screen);
  EXPECT_TRUE(cells.starts_with("cursor 15 3 attr 4E\n00FF 01FE 02FD"));
  EXPECT_NE(cells.find("\nF00F F10E"), std::string::npos);
  // No size is passed here: the parser takes it from the rows and the cells in them.
  auto parsed = ParseCellsScreen(cells);
  ASSERT_TRUE(parsed) << parsed.error;
  EXPECT_EQ(*parsed.value, screen);
}

TEST(CellsSnapshot, WrittenFileIsReadAsStartScreen) {
  vuepage::testing::TempFolder folder;
  const ScreenImage screen = SmallScreen();
  // Extra line ends after the last row, CRLF included, must not add rows. A blank line between
  // rows is an error, as the next test shows.
  auto file = folder.Write("start.cells", host::headless::CellsSnapshot(screen) + "\r\n\n");
  auto parsed = host::headless::ReadCellsScreenFile(file);
  ASSERT_TRUE(parsed) << parsed.error;
  EXPECT_EQ(*parsed.value, screen);
}

TEST(CellsSnapshot, BadFilesAreErrors) {
  // Most of these spoil a one-cell screen, where only cursor 0 0 is on the screen. Attributes need
  // two digits and cells four, with a space between cells, and all rows must be equally long.
  for (std::string_view text : {
           "",
           "cursor 0 0 attr 07\n",
           "cursor 0 0 attr 7\n0720\n",
           "cursor 0 0\n0720\n",
           "cursor -1 0 attr 07\n0720\n",
           "cursor 0 1 attr 07\n0720\n",
           "cursor 1 0 attr 07\n0720\n",
           "cursor 0 0 attr 07\n072\n",
           "cursor 0 0 attr 07\n07ZZ\n",
           "cursor 0 0 attr 07\n0720 0720\n0720\n",
           "cursor 0 0 attr 07\n07200720\n",
           "cursor 0 0 attr 07\n0720\n\n0720\n",
       }) {
    EXPECT_FALSE(ParseCellsScreen(text)) << text;
  }
  std::string tooMany = "cursor 0 0 attr 07\n";
  // Each row is valid by itself; 256 of them are too many.
  for (int row = 0; row < 256; ++row) tooMany += "0720\n";
  EXPECT_FALSE(ParseCellsScreen(tooMany));

  vuepage::testing::TempFolder folder;
  // Failing to read is reported like bad content, as an error result: here a missing file, then a
  // folder, then bytes that are no cell text.
  EXPECT_FALSE(host::headless::ReadCellsScreenFile(folder.Path() / "missing"));
  EXPECT_FALSE(host::headless::ReadCellsScreenFile(folder.Path()));
  EXPECT_FALSE(
      host::headless::ReadCellsScreenFile(folder.Write("binary", std::string(300, '\xFF'))));
}

TEST(AnsiSnapshot, TrueColourAndBlink) {
  ScreenImage screen = host::headless::BlankScreen(2, 1);
  screen.At(0, 0) = Cell{0xDB, 0x9E};
  screen.At(0, 1) = Cell{'x', 0x9E};
  const std::string blinking = host::headless::AnsiSnapshot(screen);
  // Both cells share 9Eh, so one escape serves them: yellow 255,255,85 on blue 0,0,170, with 5 for
  // blink. With bright backgrounds the same byte gives background 9, 85,85,255, and the 5 goes
  // away.
  EXPECT_EQ(blinking, "\x1b[0;38;2;255;255;85;48;2;0;0;170;5m█x\x1b[0m\n");
  host::headless::SnapshotStyle bright;
  bright.brightBackgrounds = true;
  EXPECT_EQ(host::headless::AnsiSnapshot(screen, bright),
            "\x1b[0;38;2;255;255;85;48;2;85;85;255m█x\x1b[0m\n");
}

TEST(HtmlSnapshot, SelfContainedPageInTheVgaPalette) {
  ScreenImage screen = host::headless::BlankScreen(3, 1);
  screen.At(0, 0) = Cell{'<', 0x9E};
  screen.At(0, 1) = Cell{'&', 0x9E};
  const std::string page = host::headless::HtmlSnapshot(screen);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find(".f14 { color: #FFFF55; }"), std::string::npos);
  // No cell here uses background 6, so the style rules do not depend on the colours on the screen.
  EXPECT_NE(page.find(".b6 i { background: #AA5500; }"), std::string::npos);
  // One run for the cells that look the same, the cursor among them, then the grey blank;
  // every cell a box of its own.
  EXPECT_NE(page.find("<span class=\"f14 b1 k\"><i class=\"cursor\">&lt;</i><i>&amp;</i></span>"
                      "<span class=\"f7 b0\"><i> </i></span>"),
            std::string::npos);
  // The page must need nothing from the network, so no web address may appear in it.
  EXPECT_EQ(page.find("http"), std::string::npos);
  host::headless::SnapshotStyle bright;
  bright.brightBackgrounds = true;
  // The quote right after b9 matters: it shows that the blink class k is gone once bit 7 counts as
  // brightness.
  EXPECT_NE(host::headless::HtmlSnapshot(screen, bright).find("class=\"f14 b9\">"),
            std::string::npos);
}

}  // namespace
