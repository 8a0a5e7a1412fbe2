#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::terminal {

enum class ColourDepth { TrueColour, Palette256, Standard16 };

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The sixteen colours of a VGA in text mode, in IBM order (0 black, 1 blue, ... 6 brown).
extern const std::array<Rgb, 16> kVgaPalette;

// What the terminal can show, from COLORTERM and TERM (either may be empty).
ColourDepth DepthFromEnvironment(std::string_view colorTerm, std::string_view term);

// The entry of the xterm 256-colour palette closest to rgb; only 16-255, whose colours are
// fixed, unlike the first sixteen, which every terminal themes differently.
int Nearest256(Rgb rgb);

// Appends the SGR parameters that select a VGA colour (0-15) as foreground or background.
void AppendColourParameters(ColourDepth depth, int vgaColour, bool background, std::string& out);

// How a PC attribute byte looks: bit 7 blinks, or, with bright backgrounds, makes the
// background one of the bright eight.
struct Look {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const Look&, const Look&) = default;
};

Look LookOfAttribute(uint8_t attribute, bool brightBackgrounds);

}  // namespace host::terminal
