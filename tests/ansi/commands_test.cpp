// Cursor moves, line wrap, mode and attribute commands; the screens that erase and
// save/restore leave are screen cases.
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

struct MoveCase {
  const char* name;
  std::string bytes;
  Position cursor;
};

// Every case starts at (10,10) on 80x25.
const MoveCase kMoveCases[] = {
    {"Up3", Csi("3A"), {7, 10}},
    {"UpDefault", Csi("A"), {9, 10}},
    {"UpZeroIsOne", Csi("0A"), {9, 10}},
    {"UpStopsAtTop", Csi("20A"), {0, 10}},
    {"UpTakesFirstParameter", Csi("2;5A"), {8, 10}},
    {"Down3", Csi("3B"), {13, 10}},
    {"DownStopsAtBottom", Csi("99B"), {24, 10}},
    {"Right5", Csi("5C"), {10, 15}},
    {"RightStopsAtLastColumn", Csi("255C"), {10, 79}},
    {"Left5", Csi("5D"), {10, 5}},
    {"LeftStopsAtColumn0", Csi("40D"), {10, 0}},
    {"HomeByDefault", Csi("H"), {0, 0}},
    {"RowOnly", Csi("3H"), {2, 0}},
    {"ColumnOnly", Csi(";5H"), {0, 4}},
    {"BottomRightCorner", Csi("25;80H"), {24, 79}},
    {"RowPastBottomIgnored", Csi("26;1H"), {10, 10}},
    {"RowFarPastBottomIgnored", Csi("255;1H"), {10, 10}},
    {"LowerFIsPosition", Csi("5;10f"), {4, 9}},
    {"EqualsAndQuestionIgnored", Csi("=5;?10H"), {4, 9}},
    {"QLeavesCursor", Csi("1q"), {10, 10}},
    {"RLeavesCursor", Csi("5;5R"), {10, 10}},
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, StopsAtScreenEdges) {
  Screen screen;
  screen.video.SetCursor(10, 10);
  screen.Write(GetParam().bytes);
  EXPECT_EQ(screen.Cursor(), GetParam().cursor);
  EXPECT_TRUE(screen.Text().empty());
}

INSTANTIATE_TEST_SUITE_P(Driver, MoveTest, ::testing::ValuesIn(kMoveCases), CaseName{});

TEST(SavedPosition, RestoreIsClampedAfterScreenNarrows) {
  Screen screen;
  screen.Write(Csi("20;70H") + Csi("s"));
  screen.video.SetMode(1);
  ASSERT_EQ(screen.video.Columns(), 40);
  screen.Write(Csi("u"));
  EXPECT_EQ(screen.Cursor(), (Position{19, 39}));
}

struct ModeCase {
  const char* name;
  std::string bytes;
  bool lineWrap;
};

const ModeCase kModeCases[] = {
    {"WrapOff", Csi("7l"), false},
    {"WrapOffWithEquals", Csi("=7l"), false},
    {"WrapOffWithQuestion", Csi("?7l"), false},
    {"QuestionTurnsWrapOn", Csi("7l") + Csi("?7h"), true},
    {"EqualsTurnsWrapOn", Csi("7l") + Csi("=7h"), true},
    {"OtherModeLeavesWrap", Csi("7l") + Csi("3h"), false},
    {"Mode17IsNotMode7", Csi("17l"), true},
};

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, OnlyModeSevenChangesLineWrap) {
  Screen screen;
  screen.Write(GetParam().bytes);
  EXPECT_EQ(screen.driver.LineWrap(), GetParam().lineWrap);
}

INSTANTIATE_TEST_SUITE_P(Driver, ModeTest, ::testing::ValuesIn(kModeCases), CaseName{});

TEST(Mode, VideoModeRequestsLeaveScreenAlone) {
  Screen screen;
  screen.Write("art" + Csi("?33h") + Csi("=1h") + Csi("2l") + Csi("=3h"));
  EXPECT_EQ(screen.Text(), std::vector<std::string>{"art"});
  EXPECT_EQ(screen.video.Mode(), 3);
  EXPECT_EQ(screen.video.Columns(), 80);
  EXPECT_EQ(screen.Cursor(), (Position{0, 3}));
}

struct AttributeCase {
  const char* name;
  const char* parameters;
  uint8_t attribute;
};

// Every case starts from 07h.
const AttributeCase kAttributeCases[] = {
    {"Empty", "", 0x07},
    {"Reset", "0", 0x07},
    {"Bold", "1", 0x0F},
    {"Underline", "4", 0x01},
    {"Blink", "5", 0x87},
    {"Reverse", "7", 0x70},
    {"Concealed", "8", 0x00},
    {"BoldReverse", "1;7", 0x78},
    {"BlinkConcealed", "5;8", 0x80},
    {"BoldBlinkConcealed", "1;5;8", 0x88},
    {"RedForeground", "31", 0x04},
    {"WhiteOnBlue", "37;44", 0x17},
    {"BlinkOnRed", "5;41", 0xC7},
    {"ResetInTheMiddle", "1;0;4", 0x01},
    {"BoldYellowOnBlue", "1;33;44", 0x1E},
    {"ReverseOfColours", "1;33;44;7", 0x78},
    {"ConcealedAfterReverse", "1;33;44;7;8", 0x08},
    {"BlackOnBrightWhite", "1;5;47;30", 0xF8},
    {"ExtendedColourIsNotRead", "38;5;196", 0x87},
    {"UnknownValuesIgnored", "2;3;22;25;27", 0x07},
    {"NewerColoursIgnored", "39;49;90;107", 0x07},
    {"TrailingSemicolonResets", "1;44;", 0x07},
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTest, AppliesEachValueInOrder) {
  Screen screen;
  screen.Write(Csi(std::string(GetParam().parameters) + "m"));
  EXPECT_EQ(screen.driver.Attribute(), GetParam().attribute) << GetParam().parameters;
}

INSTANTIATE_TEST_SUITE_P(Driver, AttributeTest, ::testing::ValuesIn(kAttributeCases), CaseName{});

}  // namespace
}  // namespace pc::ansi::testing
