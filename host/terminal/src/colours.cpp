/*
 * Expresses the sixteen VGA colours in what a terminal can show, as parameters for an SGR sequence
 * whose start and end the caller supplies. DepthOf picks the depth that AppendColourParameters
 * then switches on. For terminals without colours, MonochromeLook first reduces a look to bold and
 * reverse, and MonochromeParameters spells it out.
 */
#include "host/terminal/colours.h"

#include <array>
#include <limits>

namespace host::terminal {

using host::text::Rgb;
using host::text::VgaPalette;

namespace {

// ANSI colour numbers run black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<int, 8> kAnsiOfIbm = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Takes indices 16 to 255: a 6x6x6 cube, then a grey ramp from 232. Index 110 is 94 into the cube,
// so its steps are 2, 3 and 4, giving 135, 175, 215.
Rgb Palette256(int index) {
  if (index >= 232) {
    auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  int cube = index - 16;
  return {static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(cube / 36)]),
          static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(cube / 6 % 6)]),
          static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(cube % 6)])};
}

int DistanceSquared(Rgb a, Rgb b) {
  int red = a.red - b.red;
  int green = a.green - b.green;
  int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// Brightness scaled by 1000 to stay in integers; it serves only for comparisons.
int Luma(int vgaColour) {
  Rgb rgb = VgaPalette()[static_cast<size_t>(vgaColour)];
  return 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue;
}

}  // namespace

ColourDepth DepthOf(std::string_view colorTerm, int colours) {
  // Comes before COLORTERM, so a terminfo entry with fewer than 8 colours wins even over
  // "truecolor".
  if (colours < 8) return ColourDepth::Monochrome;
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColourDepth::TrueColour;
  if (colours >= 256) return ColourDepth::Palette256;
  if (colours >= 16) return ColourDepth::Standard16;
  return ColourDepth::Standard8;
}

host::text::AttributeLook MonochromeLook(host::text::AttributeLook look) {
  constexpr int kLight = 7;
  constexpr int kBright = 15;
  // Equal brightness does not reverse. Colour 0 on 7 becomes 7 on 7, which MonochromeParameters
  // writes as "0;7"; the foreground is never bright when reversed.
  bool reverse = Luma(look.background) > Luma(look.foreground);
  look.foreground = !reverse && look.foreground >= 8 ? kBright : kLight;
  look.background = reverse ? kLight : 0;
  return look;
}

std::string MonochromeParameters(const host::text::AttributeLook& look) {
  std::string parameters = "0";
  if (look.foreground >= 8) parameters += ";1";
  if (look.background != 0) parameters += ";7";
  if (look.blink) parameters += ";5";
  return parameters;
}

int Nearest256(Rgb rgb) {
  int best = 16;
  int bestDistance = std::numeric_limits<int>::max();
  for (int index = 16; index < 256; ++index) {
    int distance = DistanceSquared(rgb, Palette256(index));
    // Strictly less, so the lowest index wins a tie.
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

void AppendColourParameters(ColourDepth depth, int vgaColour, bool background, std::string& out) {
  Rgb rgb = VgaPalette()[static_cast<size_t>(vgaColour)];
  switch (depth) {
    case ColourDepth::TrueColour:
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
             std::to_string(rgb.blue);
      return;
    case ColourDepth::Palette256: {
      // Computed once, at the first use, because each search goes through 240 entries.
      static const auto kNearest = [] {
        std::array<int, 16> indices{};
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = Nearest256(VgaPalette()[i]);
        return indices;
      }();
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(kNearest[static_cast<size_t>(vgaColour)]);
      return;
    }
    case ColourDepth::Standard16: {
      // Colour 12 gives 90 + 1 = 91 as foreground and 101 as background.
      int base = (vgaColour >= 8 ? 90 : 30) + (background ? 10 : 0);
      out += std::to_string(base + kAnsiOfIbm[static_cast<size_t>(vgaColour % 8)]);
      return;
    }
    case ColourDepth::Standard8: {
      // Bold carries the brightness, so a dark foreground must switch it off: 12 gives "1;31", 4
      // gives "22;31". A background loses its brightness, and 12 gives 41 as 4 does.
      if (!background) out += vgaColour >= 8 ? "1;" : "22;";
      out +=
          std::to_string((background ? 40 : 30) + kAnsiOfIbm[static_cast<size_t>(vgaColour % 8)]);
      return;
    }
    case ColourDepth::Monochrome:
      // A background other than 0 turns reverse on, and 0 turns it off.
      if (background) {
        out += vgaColour != 0 ? "7" : "27";
      } else {
        out += vgaColour >= 8 ? "1" : "22";
      }
      return;
  }
}

}  // namespace host::terminal
