#pragma once

#include <string>
#include <string_view>

#include "host/text/glyphs.h"

namespace host::terminal {

// Standard8 shows the bright foregrounds as bold; Monochrome shows bold and reverse only.
enum class ColourDepth { TrueColour, Palette256, Standard16, Standard8, Monochrome };

// What the terminal can show, from COLORTERM (may be empty) and terminfo's colour count.
ColourDepth DepthOf(std::string_view colorTerm, int colours);

// Without colours a look keeps what bold and reverse can tell: a light foreground, and a
// background lighter than the foreground; the result is a look AppendColourParameters
// turns into those two.
host::text::AttributeLook MonochromeLook(host::text::AttributeLook look);

// The entry of the xterm 256-colour palette closest to rgb; only 16-255, whose colours are
// fixed, unlike the first sixteen, which every terminal themes differently.
int Nearest256(host::text::Rgb rgb);

// Appends the SGR parameters that select a VGA colour (0-15) as foreground or background.
void AppendColourParameters(ColourDepth depth, int vgaColour, bool background, std::string& out);

// A terminal without colours may know only the attributes' set codes and the reset (0), as a
// VT100 does: the whole look is sent from a reset, bold, reverse and blink only where set.
std::string MonochromeParameters(const host::text::AttributeLook& look);

}  // namespace host::terminal
