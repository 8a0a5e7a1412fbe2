// Whole-screen results of short byte streams on a fresh 80x25 screen.
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

// Rows are compared as Screen::Text returns them, without trailing spaces or blank bottom rows, so
// a case that only moves the cursor expects an empty list.
struct ScreenCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;
  Position cursor;
  // A case that leaves this out also checks that the attribute is still the starting 07h.
  uint8_t attribute = 0x07;
};

// Sequences count positions from 1 and the expected cursor from 0, so 5;10H ends at {4, 9}. Eighty
// 'A's already move the cursor to row 1, so a CR LF after them leaves that row blank. Parameter 1
// adds the intensity bit (07h becomes 0Fh) and 4 sets foreground 1, which together give 09h; a
// quoted byte 01h counts as parameter 1.
const ScreenCase kScreenCases[] = {
    {"FullRowWrapsAtOnce", Repeat('A', 80) + "B", {Repeat('A', 80), "B"}, {1, 1}},
    {"FullRowThenCrLfLeavesBlankRow",
     Repeat('A', 80) + "\r\nB",
     {Repeat('A', 80), "", "B"},
     {2, 1}},
    {"WrapOffOverwritesLastColumn",
     Csi("?7l") + Repeat('a', 79) + "bc",
     {Repeat('a', 79) + "c"},
     {0, 79}},
    {"LineFeedKeepsColumn", "A\nB", {"A", " B"}, {1, 2}},
    {"EscThenOtherByteShowsTheByte",
     "\x1b"
     "x",
     {"x"},
     {0, 1}},
    {"UnknownFinalIsPrinted", Csi("5x"), {"x"}, {0, 1}},
    {"FinalsAreCaseSensitive", Csi("2a") + Csi("3h") + Csi("1j"), {"aj"}, {0, 2}},
    {"ControlByteActsInsideSequence", Csi("1") + "\n2m", {"", "2m"}, {1, 2}},
    {"EscInsideSequenceIsShown", Csi("1") + Csi("5m"), {"\x1b[5m"}, {0, 4}},
    {"HighByteEndsSequence", Csi("1\xdb"), {"\xdb"}, {0, 1}},
    {"EscRepeatedStaysInEscape", "\x1b\x1b[1mA", {"A"}, {0, 1}, 0x0F},
    {"PositionCountsFromOne", Csi("5;10H"), {}, {4, 9}},
    {"PositionZeroIsHome", Csi("5;10H") + Csi("0;0H"), {}, {0, 0}},
    {"PositionRowBeyondScreenIgnored", Csi("5;10H") + Csi("30;10H"), {}, {4, 9}},
    {"PositionColumnClamped", Csi("10;200H"), {}, {9, 79}},
    {"StatusReportShowsNothing", Csi("6n"), {}, {0, 0}},
    {"KeyReassignmentShowsNothing", Csi("0;68;\"dir\";13p"), {}, {0, 0}},
    {"QuotedCommandLettersDoNotEnd", Csi("\"mH;'\"p") + "X", {"X"}, {0, 1}},
    {"SingleQuoteHoldsDoubleQuote", Csi("'\"m'p") + "X", {"X"}, {0, 1}},
    {"QuotedBytesAreParameters", Csi("4;\"\x01\"m"), {}, {0, 0}, 0x09},
    {"EqualsAndQuestionIgnored", Csi("=1?;?4=m"), {}, {0, 0}, 0x09},
};

class ScreenCaseTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCaseTest, LeavesScreenCursorAndAttribute) {
  const ScreenCase& c = GetParam();
  Screen screen;
  screen.Write(c.bytes);
  EXPECT_EQ(screen.Text(), c.rows);
  EXPECT_EQ(screen.Cursor(), c.cursor);
  // Text holds characters only, so a wrong colour would show up only here.
  EXPECT_EQ(screen.driver.Attribute(), c.attribute);
}

// CaseName turns each `name` into part of the test's name, so names must be unique and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Driver, ScreenCaseTest, ::testing::ValuesIn(kScreenCases), CaseName{});

}  // namespace
}  // namespace pc::ansi::testing
