// The case language's reader: escapes, screens, and errors that name the file and line.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include "byte_escapes.h"
#include "case_check.h"
#include "case_file.h"
#include "side_by_side.h"

namespace vuepage::cases {
namespace {

struct EscapeCase {
  const char* name;
  std::string_view text;
  std::optional<std::string> bytes;  // empty: refused
};

// The limit for a line is 1048576 bytes. RepeatTooLong passes it with one repeat of 2000000, while
// the two repeats of 600000 each fit alone and pass it only with their sum of 1200000. Hex gives
// its length because the expected bytes begin with a zero, which would end a plain C string.
const EscapeCase kEscapeCases[] = {
    {"Plain", "AB c", "AB c"},
    {"Named", "\\e[\\r\\n\\t\\b\\a\\\\", "\x1b[\r\n\t\b\a\\"},
    {"Hex", "\\x00\\xff\\x1B", std::string("\x00\xff\x1b", 3)},
    {"Repeat", "<\\*3A>", "<AAA>"},
    {"RepeatEscape", "\\*2\\x31", "11"},
    {"RepeatNothing", "\\*0Ax", "x"},
    {"LoneBackslash", "A\\", std::nullopt},
    {"ShortHex", "\\x4", std::nullopt},
    {"BadHex", "\\xg0", std::nullopt},
    {"UnknownEscape", "\\q", std::nullopt},
    {"RepeatWithoutByte", "\\*5", std::nullopt},
    {"RepeatWithoutCount", "\\*A", std::nullopt},
    {"RepeatTooLong", "\\*2000000A", std::nullopt},
    {"RepeatsAddUpTooLong", "\\*600000A\\*600000B", std::nullopt},
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, DecodeOrRefuse) {
  const auto decoded = DecodeBytes(GetParam().text);
  // Compares optionals, so a refused text must have no value at all and not merely an empty one.
  EXPECT_EQ(decoded.value, GetParam().bytes) << decoded.error;
  if (!GetParam().bytes) {
    EXPECT_FALSE(decoded.error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(CaseFile, Escapes, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The header's target, words and start screen must reach both cases, and the second case then
// overrides two of them: its --rows=2 follows the file's --rows 3, and its own start block
// replaces the file's. One line ends in \r\n to show that the \r is dropped.
TEST(CaseFile, ReadsDefaultsCasesAndScreens) {
  const auto cases = ParseCaseFile(
      "# a comment\n"
      "run driver\n"
      "pc --rows 3 --columns 10\n"
      "start\n"
      "cursor 0 0 attr 1F\n"
      "legend . 1F\n"
      "\n"
      "case first\n"
      "  input A\\e[44mB\n"
      "  screen\n"
      "  cursor 0 2 attr 17\n"
      "  |AB\n"
      "  0: .a\n"
      "  legend . 07 a 17\n"
      "case second\r\n"
      "  pc --rows=2\n"
      "  start\n"
      "  cursor 1 1 attr 07\n"
      "  0: a\n"
      "  legend . 07 a 70\n"
      "  pc --cursor 1,9\n"
      "  cursor 1 9\n",
      "t.case");
  ASSERT_TRUE(cases) << cases.error;
  ASSERT_EQ(cases.value->size(), 2u);
  const ScreenCase& first = (*cases.value)[0];
  EXPECT_EQ(first.name, "first");
  EXPECT_EQ(first.line, 8);
  ASSERT_EQ(first.checkpoints.size(), 1u);
  const Checkpoint& only = first.checkpoints[0];
  ASSERT_TRUE(only.start);
  // The start block writes no rows, so even the last cell of the 3 by 10 screen is a blank in the
  // colour that the legend gives to '.'.
  EXPECT_EQ(only.start->At(2, 9), (pc::bios::Cell{' ', 0x1F}));
  EXPECT_EQ(only.input, "A\x1b[44mB");
  ASSERT_TRUE(only.screen);
  EXPECT_EQ(only.screen->rows, 3);
  // The colour row ".a" pairs with the glyph row "AB": A takes '.', which is 07, and B takes 'a',
  // which is 17.
  EXPECT_EQ(only.screen->At(0, 1), (pc::bios::Cell{'B', 0x17}));
  const ScreenCase& second = (*cases.value)[1];
  EXPECT_EQ(second.target, Target::Driver);
  ASSERT_EQ(second.checkpoints.size(), 1u);
  const Checkpoint& own = second.checkpoints[0];
  EXPECT_EQ(own.words.options, (std::vector<std::string>{"--rows", "3", "--columns", "10",
                                                         "--rows=2", "--cursor", "1,9"}))
      << "a case's words follow the file's";
  // The later of the two --rows options wins. The pair is columns first, then rows.
  EXPECT_EQ(ScreenShape(own.words), (std::pair{10, 2}));
  ASSERT_TRUE(own.start);
  // This row has only a colour line and no glyph line, so the cell is a blank with attribute 70.
  EXPECT_EQ(own.start->At(0, 0), (pc::bios::Cell{' ', 0x70}));
  EXPECT_EQ(own.cursor, (std::pair{1, 9}));
}

// Input after expectations starts the next checkpoint, which runs all the input so far.
TEST(CaseFile, CheckpointsRunTheInputSoFar) {
  // The `pc` line after `row` closes the first checkpoint. The `input` line after it joins the
  // same second checkpoint, as no expectation stands between them.
  const auto cases = ParseCaseFile(
      "case a\n"
      "  input AB\n"
      "  exit 0\n"
      "  row 0 AB\n"
      "  pc --stdout OUT -- X.ANS\n"
      "  input \\r\\nC\n"
      "  exit 1\n"
      "  cell 1 0 C 07\n"
      "  attr 1F\n"
      "  stdout ABC\n"
      "  lines 2\n",
      "t.case");
  ASSERT_TRUE(cases) << cases.error;
  const auto& checkpoints = (*cases.value)[0].checkpoints;
  ASSERT_EQ(checkpoints.size(), 2u);
  EXPECT_EQ(checkpoints[0].input, "AB");
  // The line of `exit 0`, the first expectation, not that of the case or its input.
  EXPECT_EQ(checkpoints[0].line, 3);
  ASSERT_EQ(checkpoints[0].rows.size(), 1u);
  EXPECT_EQ(checkpoints[0].rows[0].text, "AB");
  // The arguments come from a later `pc` line and must not reach back into the finished
  // checkpoint.
  EXPECT_FALSE(checkpoints[0].words.arguments);
  EXPECT_EQ(checkpoints[1].input, "AB\r\nC");
  EXPECT_EQ(checkpoints[1].words.arguments, (std::vector<std::string>{"X.ANS"}));
  ASSERT_EQ(checkpoints[1].cells.size(), 1u);
  EXPECT_EQ(checkpoints[1].cells[0].character, 'C');
  EXPECT_EQ(checkpoints[1].attribute, 0x1F);
  EXPECT_EQ(checkpoints[1].standardOutput, "ABC");
  EXPECT_EQ(checkpoints[1].lines, 2);
}

struct ErrorCase {
  const char* name;
  std::string_view text;
  // The beginning of the message; the test compares no further, so wording that comes from other
  // code can be left out.
  std::string_view error;
};

const ErrorCase kErrorCases[] = {
    {"UnknownWord", "case a\nexit 0\nshow x\n", "t.case:3: unknown word 'show'"},
    {"InputOutsideACase", "input x\n", "t.case:1: input belongs to a case"},
    {"BadName", "case a.b\n", "t.case:1: a case name is 1 to 64 letters, digits and _"},
    {"SecondName", "case a\nexit 0\nrow 0 x\ncase a\n", "t.case:4: a second case named a"},
    {"RowsOutOfRange", "pc --rows 0\n", "t.case:1: --rows"},
    {"UnknownOption", "case a\npc --colour\n", "t.case:2: unknown option '--colour'"},
    {"BadEscape", "case a\ninput \\q\n", "t.case:2: unknown escape \\q"},
    {"BadKey", "case a\npc --keys SPACE,NOKEY\n", "t.case:2: "},
    {"PictureOption", "case a\npc --snapshot png\nexit 0\nrow 0 x\n",
     "t.case:3: --snapshot is not a setting of a case"},
    {"ProgramWithoutExit", "case a\ninput x\nscreen\ncursor 0 0 attr 07\nlegend . 07\n",
     "t.case:3: a program checkpoint needs its exit (a code, or waiting)"},
    {"StdoutWithoutItsFile", "case a\nexit 0\nstdout x\n",
     "t.case:2: stdout is kept only with --stdout FILE"},
    {"DriverWithExit", "run driver\ncase a\nexit 0\n", "t.case:3: a driver case takes only"},
    {"DriverWithKeys", "run driver\ncase a\npc --keys ESC\ncursor 0 0\n",
     "t.case:4: a driver case takes only"},
    {"CheckpointChecksNothing", "case a\nexit 0\n",
     "t.case:2: the checkpoint checks no screen, stdout or lines"},
    {"InputAfterTheLastCheck", "case a\nexit 0\nrow 0 x\ninput y\n",
     "t.case:4: case a has input or settings after its last expectation"},
    {"CaseChecksNothing", "case a\ninput x\ncase b\n", "t.case:3: case a checks nothing"},
    {"ScreenWithoutLegend", "case a\nexit 0\nscreen\ncursor 0 0 attr 07\n|x\n",
     "t.case:3: the screen has no legend line"},
    {"ScreenWithoutCursor", "case a\nscreen\n|x\n", "t.case:3: a screen starts with 'cursor"},
    {"ScreenLineNotARow", "case a\nscreen\ncursor 0 0 attr 07\nx\n", "t.case:4: expected '|row'"},
    {"TooManyRows",
     "pc --rows 1\ncase a\nexit 0\nscreen\ncursor 0 0 attr 07\n|a\n|b\nlegend . 07\n",
     "t.case:7: more than the screen's 1 rows"},
    {"RowTooLong",
     "pc --columns 2\ncase a\nexit 0\nscreen\ncursor 0 0 attr 07\n|abc\nlegend . 07\n",
     "t.case:6: longer than 2 columns"},
    {"BadLegend", "case a\nexit 0\nscreen\ncursor 0 0 attr 07\nlegend . 7\n",
     "t.case:5: bad legend entry '. 7'"},
    {"BadCell", "case a\nexit 0\ncell 0 0 AB 07\n",
     "t.case:3: cell takes ROW COL GLYPH HH, the glyph one byte"},
    {"CursorOffScreen", "pc --rows 2\ncase a\npc --cursor 2,0\nexit 0\nrow 0 x\n",
     "t.case:4: the start cursor is off the 80x2 screen"},
    {"NoCases", "pc --rows 5\n", "t.case: no cases"},
    {"SecondStartInACase", "case a\nstart\ncursor 0 0 attr 07\nlegend . 07\nstart\n",
     "t.case:5: a second start screen"},
    {"StartAfterAnExpectation", "case a\nexit 0\nstart\n",
     "t.case:3: the start screen comes before the case's first expectation"},
};

class CaseFileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CaseFileErrors, NameTheFileAndLine) {
  const auto cases = ParseCaseFile(GetParam().text, "t.case");
  // Must stop the test, since the error text has a meaning only when parsing failed.
  ASSERT_FALSE(cases);
  EXPECT_TRUE(cases.error.starts_with(GetParam().error)) << cases.error;
}

INSTANTIATE_TEST_SUITE_P(CaseFile, CaseFileErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CaseFile, InputIsBoundedOverAllItsLines) {
  std::string text = "case a\n";
  for (int line = 0; line < 17; ++line) text += "input \\*1048576A\n";
  const auto cases = ParseCaseFile(text, "t.case");
  ASSERT_FALSE(cases);
  EXPECT_EQ(cases.error, "t.case:18: more than 16777216 bytes in the case");
}

struct DifferenceCase {
  const char* name;
  std::string_view text;
  std::string_view failure;
};

// Each case parses without error and differs from its run in a single expectation, because the
// test accepts exactly one failure. In Lines the input has 2 lines but 3 are claimed: after 18
// others it makes 20 and exits as expected, after 19 it makes 21 and the expected pause does not
// come. In SecondCheckpoint the first `row 0 A` holds, and the second fails because the run then
// has both A and B as input.
const DifferenceCase kDifferences[] = {
    {"Screen", "run driver\ncase a\ninput AB\nscreen\ncursor 0 2 attr 07\n|AX\nlegend . 07\n",
     "* |AX                  |AB"},
    {"Exit", "case a\npc --stdout OUT\ninput AB\nexit 255\nstdout AB\n",
     "expected exit 255, got exit 0"},
    {"Stdout", "case a\npc --stdout OUT\ninput AB\nexit 0\nstdout AX\n",
     "t.case:4: standard output"},
    {"Cursor", "run driver\ncase a\ninput AB\ncursor 0 1\n", "t.case:4: cursor"},
    {"Attribute", "run driver\ncase a\ninput \\e[1m\nattr 07\n", "t.case:4: attr"},
    {"Row", "run driver\ncase a\ninput AB\nrow 0 A\n", "t.case:4: row 0"},
    {"Cell", "run driver\ncase a\ninput AB\ncell 0 1 B 1F\n", "t.case:4: cell 0 1"},
    {"Lines", "case a\ninput AB\\r\\nCD\nexit 0\nlines 3\n", "t.case:3: 3 lines after 19"},
    {"SecondCheckpoint", "run driver\ncase a\ninput A\nrow 0 A\ninput B\nrow 0 A\n",
     "t.case:6: row 0"},
};

class CaseCheckDifferences : public ::testing::TestWithParam<DifferenceCase> {};

// The driver fails a case whose outcome differs, and says how and where.
TEST_P(CaseCheckDifferences, AreReported) {
  const auto cases = ParseCaseFile(GetParam().text, "t.case");
  // A parse error has to end the test here, as the next line reads the first case.
  ASSERT_TRUE(cases) << cases.error;
  // The macro catches the failures of CheckCase, and passes only if there is exactly one,
  // non-fatal, whose message contains the given text.
  EXPECT_NONFATAL_FAILURE(CheckCase((*cases.value)[0], "t.case"), std::string(GetParam().failure));
}

INSTANTIATE_TEST_SUITE_P(CaseCheck, CaseCheckDifferences, ::testing::ValuesIn(kDifferences),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CaseFile, SideBySideMarksTheLinesThatDiffer) {
  // The é takes two bytes in UTF-8 but one column, so the right side lines up only if the padding
  // counts characters. A line that one side lacks is marked as different and left blank there.
  EXPECT_EQ(SideBySide("expected", "cursor 0 1\n|A\n|é\n", "actual", "cursor 0 1\n|B\n|é\n|C\n"),
            "  expected     actual\n"
            "  cursor 0 1   cursor 0 1\n"
            "* |A           |B\n"
            "  |é           |é\n"
            "*              |C\n");
}

}  // namespace
}  // namespace vuepage::cases
