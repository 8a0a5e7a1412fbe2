// Limits of the sequence parser: length, parameter count and parameter size.
#include <gtest/gtest.h>

#include "screen.h"

namespace pc::ansi::testing {
namespace {

struct ParserCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;
  uint8_t attribute;
};

// ESC and '[' are the first two of the 512 bytes a sequence may take.
const ParserCase kParserCases[] = {
    {"SequenceOf512BytesRuns", Csi(Repeat(';', 508) + "5m"), {}, 0x87},
    {"ByteAfter512IsText", Csi(Repeat(';', 509) + "5m"), {"m"}, 0x07},
    {"UnterminatedQuoteEndsAfter512",
     Csi("\"" + Repeat('x', 600)),
     {Repeat('x', 80), Repeat('x', 600 - 509 - 80)},
     0x07},
    {"EscAfter512StartsNewSequence", Csi(Repeat(';', 510)) + Csi("1m") + "Y", {"Y"}, 0x0F},
    {"EscAfter512InQuoteStartsNewSequence",
     Csi("\"" + Repeat('x', 509)) + Csi("1m") + "Y",
     {"Y"},
     0x0F},
    // The 257th parameter lands where the first was, and only it remains.
    {"ParameterCountWraps", Csi("1;\"" + Repeat('&', 255) + "\";5m"), {}, 0x87},
    {"All256ParametersCount", Csi("1;\"" + Repeat('&', 254) + "\";5m"), {}, 0x8F},
    {"ParameterWrapsMod256", Csi("286m"), {}, 0x00},
    {"LongNumberWrapsMod256", Csi("100000000000000000000031m"), {}, 0x04},
};

class ParserCaseTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ParserCaseTest, StaysBounded) {
  const ParserCase& c = GetParam();
  Screen screen;
  screen.Write(c.bytes);
  EXPECT_EQ(screen.Text(), c.rows);
  EXPECT_EQ(screen.driver.Attribute(), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Driver, ParserCaseTest, ::testing::ValuesIn(kParserCases), CaseName{});

TEST(Parser, ReturnsToTextAfterEveryBoundedSequence) {
  Screen screen;
  screen.Write(Csi("\"" + Repeat('x', 2000)));
  screen.Write(Csi(Repeat('9', 3000)));
  screen.Write(Csi("H") + "Q");
  EXPECT_EQ(screen.video.At(0, 0).character, 'Q');
  EXPECT_EQ(screen.Cursor(), (Position{0, 1}));
}

}  // namespace
}  // namespace pc::ansi::testing
