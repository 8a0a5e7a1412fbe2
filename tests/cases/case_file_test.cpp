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
  EXPECT_EQ(decoded.value, GetParam().bytes) << decoded.error;
  if (!GetParam().bytes) {
    EXPECT_FALSE(decoded.error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(CaseFile, Escapes, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CaseFile, ReadsDefaultsCasesAndScreens) {
  const auto cases = ParseCaseFile(
      "# a comment\n"
      "run driver\n"
      "rows 3\n"
      "columns 10\n"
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
      "  rows 2\n"
      "  start\n"
      "  cursor 1 1 attr 07\n"
      "  0: a\n"
      "  legend . 07 a 70\n"
      "  cursor 1,9\n"
      "  screen\n"
      "  cursor 1 9 attr 07\n"
      "  legend . 07\n",
      "t.case");
  ASSERT_TRUE(cases) << cases.error;
  ASSERT_EQ(cases.value->size(), 2u);
  const ScreenCase& first = (*cases.value)[0];
  EXPECT_EQ(first.name, "first");
  EXPECT_EQ(first.line, 9);
  ASSERT_TRUE(first.settings.start);
  EXPECT_EQ(first.settings.start->At(2, 9), (pc::bios::Cell{' ', 0x1F}));
  EXPECT_EQ(first.input, "A\x1b[44mB");
  ASSERT_TRUE(first.screen);
  EXPECT_EQ(first.screen->rows, 3);
  EXPECT_EQ(first.screen->At(0, 1), (pc::bios::Cell{'B', 0x17}));
  EXPECT_EQ(first.screen->attribute, 0x17);
  const ScreenCase& second = (*cases.value)[1];
  EXPECT_EQ(second.settings.target, Target::Driver);
  EXPECT_EQ(second.settings.rows, 2);
  EXPECT_EQ(second.settings.columns, 10);
  EXPECT_EQ(second.settings.cursor, (std::pair{1, 9})) << "the cursor setting wins";
  ASSERT_TRUE(second.settings.start);
  EXPECT_EQ(second.settings.start->At(0, 0), (pc::bios::Cell{' ', 0x70}));
  EXPECT_EQ(second.settings.start->At(1, 9), (pc::bios::Cell{' ', 0x07}));
}

struct ErrorCase {
  const char* name;
  std::string_view text;
  std::string_view error;
};

const ErrorCase kErrorCases[] = {
    {"UnknownWord", "case a\nexit 0\nshow x\n", "t.case:3: unknown word 'show'"},
    {"InputOutsideACase", "input x\n", "t.case:1: input belongs to a case"},
    {"BadName", "case a.b\n", "t.case:1: a case name is 1 to 64 letters, digits and _"},
    {"SecondName", "case a\nexit 0\nstdout x\ncase a\n", "t.case:4: a second case named a"},
    {"RowsOutOfRange", "rows 0\n", "t.case:1: '0' is not a number from 1 to 255"},
    {"BadEscape", "case a\ninput \\q\n", "t.case:2: unknown escape \\q"},
    {"BadKey", "case a\nkeys SPACE,NOKEY\n", "t.case:2: "},
    {"ProgramWithoutExit", "case a\ninput x\nscreen\ncursor 0 0 attr 07\nlegend . 07\n",
     "t.case:1: a program case needs its exit (a code, or waiting)"},
    {"StdoutWithoutRedirect", "case a\nexit 0\nstdout x\n",
     "t.case:1: stdout is kept only with redirect"},
    {"DriverWithExit", "run driver\ncase a\nexit 0\n", "t.case:2: a driver case takes no"},
    {"ScreenWithoutLegend", "case a\nexit 0\nscreen\ncursor 0 0 attr 07\n|x\n",
     "t.case:3: the screen has no legend line"},
    {"ScreenWithoutCursor", "case a\nscreen\n|x\n", "t.case:3: a screen starts with 'cursor"},
    {"ScreenLineNotARow", "case a\nscreen\ncursor 0 0 attr 07\nx\n", "t.case:4: expected '|row'"},
    {"TooManyRows", "rows 1\ncase a\nexit 0\nscreen\ncursor 0 0 attr 07\n|a\n|b\nlegend . 07\n",
     "t.case:7: more than the screen's 1 rows"},
    {"RowTooLong", "columns 2\ncase a\nexit 0\nscreen\ncursor 0 0 attr 07\n|abc\nlegend . 07\n",
     "t.case:6: longer than 2 columns"},
    {"BadLegend", "case a\nexit 0\nscreen\ncursor 0 0 attr 07\nlegend . 7\n",
     "t.case:5: bad legend entry '. 7'"},
    {"CursorOffScreen", "rows 2\ncase a\nexit 0\nredirect\nstdout x\ncursor 2,0\n",
     "t.case:2: the start cursor is off the 80x2 screen"},
    {"NoCases", "rows 5\n", "t.case: no cases"},
    {"SecondStartInACase", "case a\nstart\ncursor 0 0 attr 07\nlegend . 07\nstart\n",
     "t.case:5: a second start screen"},
};

class CaseFileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CaseFileErrors, NameTheFileAndLine) {
  const auto cases = ParseCaseFile(GetParam().text, "t.case");
  ASSERT_FALSE(cases);
  EXPECT_TRUE(cases.error.starts_with(GetParam().error)) << cases.error;
}

INSTANTIATE_TEST_SUITE_P(CaseFile, CaseFileErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CaseFile, InputIsBoundedOverAllItsLines) {
  std::string text = "case a\nexit 0\n";
  for (int line = 0; line < 17; ++line) text += "input \\*1048576A\n";
  const auto cases = ParseCaseFile(text, "t.case");
  ASSERT_FALSE(cases);
  EXPECT_EQ(cases.error, "t.case:19: more than 16777216 bytes in the case");
}

// The driver fails a case whose outcome differs, and says how.
TEST(CaseCheck, ReportsEveryDifference) {
  const auto cases = ParseCaseFile(
      "case screenDiffers\n"
      "  run driver\n"
      "  input AB\n"
      "  screen\n"
      "  cursor 0 2 attr 07\n"
      "  |AX\n"
      "  legend . 07\n"
      "case exitDiffers\n"
      "  redirect\n"
      "  input AB\n"
      "  exit 255\n"
      "  stdout AB\n"
      "case stdoutDiffers\n"
      "  redirect\n"
      "  input AB\n"
      "  exit 0\n"
      "  stdout AX\n",
      "t.case");
  ASSERT_TRUE(cases) << cases.error;
  EXPECT_NONFATAL_FAILURE(CheckCase((*cases.value)[0], "t.case"), "* |AX                  |AB");
  EXPECT_NONFATAL_FAILURE(CheckCase((*cases.value)[1], "t.case"), "expected exit 255, got exit 0");
  EXPECT_NONFATAL_FAILURE(CheckCase((*cases.value)[2], "t.case"), "t.case:13: standard output");
}

TEST(CaseFile, SideBySideMarksTheLinesThatDiffer) {
  EXPECT_EQ(SideBySide("expected", "cursor 0 1\n|A\n|é\n", "actual", "cursor 0 1\n|B\n|é\n|C\n"),
            "  expected     actual\n"
            "  cursor 0 1   cursor 0 1\n"
            "* |A           |B\n"
            "  |é           |é\n"
            "*              |C\n");
}

}  // namespace
}  // namespace vuepage::cases
