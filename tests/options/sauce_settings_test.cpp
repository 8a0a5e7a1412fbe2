/*
 * Checks how ApplySauce turns the SAUCE record of the program's file into video mode, bright
 * backgrounds and cell width. Each case writes its art, parses the options, names the file as the
 * first program argument and only then applies the record, because explicit options must already
 * be known for them to win. Files that yield no record must leave the defaults in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options/pc_options.h"
#include "pc/temp_folder.h"
#include "sauce/sauce_fixture.h"

namespace host::options {
namespace {

using vuepage::testing::ArtWithSauce;
using vuepage::testing::SauceFields;
using vuepage::testing::TempFolder;

// Flag bits that can be joined in one record: 0x01 | 0x04 asks for both bright backgrounds and
// nine-pixel cells.
constexpr uint8_t kIceColour = 0x01;
constexpr uint8_t kNinePixels = 0x04;
constexpr uint8_t kEightPixels = 0x02;

struct SauceCase {
  std::string name;
  std::vector<std::string> options;
  uint8_t flags = 0;
  uint16_t width = 80;
  std::string settings;  // the settings that come out
};

SauceFields Record(uint8_t flags, uint16_t width) {
  SauceFields fields;
  fields.flags = flags;
  fields.width = width;
  return fields;
}

// The mode is printed even at its default, so untouched settings read "mode=3".
std::string Settings(const PcOptions& o) {
  std::string s = "mode=" + std::to_string(o.config.videoMode);
  if (o.brightBackgrounds) s += " bright";
  if (o.cellWidth) s += " cell-width=" + std::to_string(*o.cellWidth);
  return s;
}

class SauceSettings : public testing::TestWithParam<SauceCase> {};

// The file is ART.ANS and the program is given art.ans: found as the PC's DOS finds it.
TEST_P(SauceSettings, TheRecordAsksAndExplicitSettingsWin) {
  const SauceCase& c = GetParam();
  TempFolder folder;
  folder.Write("ART.ANS", ArtWithSauce("art\r\n", Record(c.flags, c.width)));
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--files", folder.Path().string()});
  PcOptions options;
  ParseOptions(args, options);
  options.config.arguments = {"art.ans", "more"};
  ApplySauce(options);
  EXPECT_EQ(Settings(options), c.settings);
}

// A width of 40 asks for mode 1. An explicit --mode 3 or --columns 80 still beats it, although
// both only repeat the default, so comparing a setting with its default is not enough to tell
// whether it was given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SauceSettings,
    testing::Values(
        SauceCase{"IceColour", {"--sauce"}, kIceColour, 80, "mode=3 bright"},
        SauceCase{"NinePixels", {"--sauce"}, kNinePixels, 80, "mode=3 cell-width=9"},
        SauceCase{"EightPixels", {"--sauce"}, kEightPixels, 80, "mode=3 cell-width=8"},
        SauceCase{"FortyColumns", {"--sauce"}, 0, 40, "mode=1"},
        SauceCase{
            "Everything", {"--sauce"}, kIceColour | kNinePixels, 40, "mode=1 bright cell-width=9"},
        SauceCase{"ExplicitCellWidthWins",
                  {"--sauce", "--cell-width", "8"},
                  kNinePixels,
                  80,
                  "mode=3 cell-width=8"},
        SauceCase{"ExplicitModeWins", {"--mode", "3", "--sauce"}, 0, 40, "mode=3"},
        SauceCase{"ExplicitColumnsWin", {"--sauce", "--columns", "80"}, 0, 40, "mode=3"},
        SauceCase{"OnlyWhenAsked", {}, kIceColour | kNinePixels, 40, "mode=3"}),
    [](const auto& test) { return test.param.name; });

// The cut file ends after 60 bytes, too few for the 128 bytes of a SAUCE record. A missing file,
// the NUL device and an empty name must also pass without an error.
TEST(SauceSettingsWithoutRecord, NothingChanges) {
  TempFolder folder;
  folder.Write("plain.ans", "no record here\r\n");
  folder.Write("cut.ans", ArtWithSauce("art\r\n", Record(kIceColour, 40)).substr(0, 60));
  for (const char* file : {"plain.ans", "cut.ans", "missing.ans", "NUL", ""}) {
    PcOptions options;
    ParseOptions(std::vector<std::string>{"--sauce", "--files", folder.Path().string()}, options);
    options.config.arguments = {file};
    ApplySauce(options);
    EXPECT_EQ(Settings(options), "mode=3") << file;
  }
}

}  // namespace
}  // namespace host::options
