#pragma once

#include <string>
#include <string_view>

#include "host/text/glyphs.h"

namespace host::terminal {

enum class ColourDepth { TrueColour, Palette256, Standard16 };

// What the terminal can show, from COLORTERM and TERM (either may be empty).
ColourDepth DepthFromEnvironment(std::string_view colorTerm, std::string_view term);

// The entry of the xterm 256-colour palette closest to rgb; only 16-255, whose colours are
// fixed, unlike the first sixteen, which every terminal themes differently.
int Nearest256(host::text::Rgb rgb);

// Appends the SGR parameters that select a VGA colour (0-15) as foreground or background.
void AppendColourParameters(ColourDepth depth, int vgaColour, bool background, std::string& out);

}  // namespace host::terminal
