/*
 * Checks with tables how a terminal's colour depth is chosen and how PC colours 0-15 become SGR
 * parameters at each depth. AppendColourParameters takes a flag that picks background over
 * foreground and adds to the end of the caller's string, without escape or separator. So each test
 * starts from an empty string and supplies any semicolon itself.
 */
#include "host/terminal/colours.h"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

// No colours means Monochrome even for "truecolor". Otherwise "truecolor" or "24bit" overrides the
// count, so "truecolor" with 8 is TrueColour, while other text such as "yes" leaves the choice to
// the count.
TEST(Colours, DepthFromColourCountAndColorTerm) {
  struct Case {
    const char* colorTerm;
    int colours;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"truecolor", 8, ColourDepth::TrueColour}, {"24bit", 256, ColourDepth::TrueColour},
      {"truecolor", 0, ColourDepth::Monochrome}, {"", 256, ColourDepth::Palette256},
      {"yes", 256, ColourDepth::Palette256},     {"", 16, ColourDepth::Standard16},
      {"", 8, ColourDepth::Standard8},           {"", 0, ColourDepth::Monochrome},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DepthOf(c.colorTerm, c.colours), c.depth) << c.colorTerm << " " << c.colours;
  }
}

// Without colours a light background shows as reverse and a bright foreground as bold.
TEST(Colours, MonochromeKeepsBoldAndReverse) {
  struct Case {
    const char* name;
    uint8_t attribute;
    const char* parameters;
  };
  const Case cases[] = {
      {"grey on black", 0x07, "22;27"},
      {"white on blue", 0x1F, "1;27"},
      {"black on grey", 0x70, "22;7"},
      {"yellow on red", 0x4E, "1;27"},
  };
  for (const auto& c : cases) {
    // 0x70 is colour 0 on 7 and gives 22 (not bold) and 7 (reverse); 0x1F is 15 on 1 and gives 1
    // (bold) and 27 (not reverse).
    auto look = MonochromeLook(host::text::LookOf(c.attribute, false));
    std::string parameters;
    AppendColourParameters(ColourDepth::Monochrome, look.foreground, false, parameters);
    // Without this separator 22 and 27 would run together as the single parameter 2227.
    parameters += ';';
    AppendColourParameters(ColourDepth::Monochrome, look.background, true, parameters);
    EXPECT_EQ(parameters, c.parameters) << c.name;
  }
}

// Each VGA colour as foreground, in the three depths: exact RGB, the nearest fixed entry
// of the 256 (never 0-15, which terminals theme), and the ANSI number in its own order.
TEST(Colours, ParametersForEveryDepth) {
  struct Case {
    int colour;
    const char* trueColour;
    const char* palette;
    const char* standard;
  };
  // Colour 6 is RGB 170,85,0; the nearest cube levels are 175,95,0, at steps 3,1,0, so its entry
  // is 16 + 3*36 + 1*6 + 0 = 130. Colour 7 is nearer to a grey: entry 248 is 8 + 16*10 = 168,
  // closer to 170 than the cube's 175.
  const Case cases[] = {
      {0, "38;2;0;0;0", "38;5;16", "30"},        {1, "38;2;0;0;170", "38;5;19", "34"},
      {2, "38;2;0;170;0", "38;5;34", "32"},      {3, "38;2;0;170;170", "38;5;37", "36"},
      {4, "38;2;170;0;0", "38;5;124", "31"},     {5, "38;2;170;0;170", "38;5;127", "35"},
      {6, "38;2;170;85;0", "38;5;130", "33"},    {7, "38;2;170;170;170", "38;5;248", "37"},
      {8, "38;2;85;85;85", "38;5;240", "90"},    {9, "38;2;85;85;255", "38;5;63", "94"},
      {10, "38;2;85;255;85", "38;5;83", "92"},   {11, "38;2;85;255;255", "38;5;87", "96"},
      {12, "38;2;255;85;85", "38;5;203", "91"},  {13, "38;2;255;85;255", "38;5;207", "95"},
      {14, "38;2;255;255;85", "38;5;227", "93"}, {15, "38;2;255;255;255", "38;5;231", "97"},
  };
  for (const auto& c : cases) {
    std::string trueColour, palette, standard;
    AppendColourParameters(ColourDepth::TrueColour, c.colour, false, trueColour);
    AppendColourParameters(ColourDepth::Palette256, c.colour, false, palette);
    AppendColourParameters(ColourDepth::Standard16, c.colour, false, standard);
    EXPECT_EQ(trueColour, c.trueColour) << c.colour;
    EXPECT_EQ(palette, c.palette) << c.colour;
    EXPECT_EQ(standard, c.standard) << c.colour;
  }
}

// Eight colours: a bright foreground is the bold of its dark colour.
TEST(Colours, EightColoursShowBrightAsBold) {
  // Colours 14 and 6 share the number 33. The dark one sends 22 rather than nothing, or bold from
  // an earlier bright colour would stay on.
  std::string bright, dark;
  AppendColourParameters(ColourDepth::Standard8, 14, false, bright);
  AppendColourParameters(ColourDepth::Standard8, 6, false, dark);
  EXPECT_EQ(bright, "1;33");
  EXPECT_EQ(dark, "22;33");
}

TEST(Colours, BackgroundParameters) {
  struct Case {
    ColourDepth depth;
    int colour;
    const char* expected;
  };
  // With eight colours background 14 falls back to 43, the number of dark colour 6, and sends no
  // bold, which would change the text instead.
  const Case cases[] = {
      {ColourDepth::TrueColour, 1, "48;2;0;0;170"}, {ColourDepth::Palette256, 6, "48;5;130"},
      {ColourDepth::Standard16, 4, "41"},           {ColourDepth::Standard16, 14, "103"},
      {ColourDepth::Standard8, 14, "43"},
  };
  for (const auto& c : cases) {
    std::string parameters;
    AppendColourParameters(c.depth, c.colour, true, parameters);
    EXPECT_EQ(parameters, c.expected) << c.colour;
  }
}

// The greys run only from 8 to 238, so black and white come from the cube's corners, 16 and 231.
// Level 128 is exactly grey 232 + 12 = 244.
TEST(Colours, NearestOfTheCubeAndTheGreys) {
  EXPECT_EQ(Nearest256({0, 0, 0}), 16);
  EXPECT_EQ(Nearest256({255, 255, 255}), 231);
  EXPECT_EQ(Nearest256({128, 128, 128}), 244);
  EXPECT_EQ(Nearest256({255, 0, 0}), 196);
}

}  // namespace
}  // namespace host::terminal
