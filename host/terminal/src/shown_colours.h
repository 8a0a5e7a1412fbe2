#pragma once

#include <cstdint>

#include "host/terminal/colours.h"
#include "host/text/glyphs.h"

namespace host::terminal {

// Which colours a glyph shows: a blank only its background, a full block only its
// foreground (and blink), anything else both. Without colours both always count, since
// reverse video, which stands for a light background, also turns the glyph dark.
struct ShownColours {
  bool foreground = true;
  bool background = true;
};

constexpr uint8_t kFullBlock = 0xDB;

constexpr ShownColours ColoursOf(uint8_t glyph, ColourDepth depth) {
  if (depth == ColourDepth::Monochrome) return {};
  if (glyph == ' ') return {false, true};
  if (glyph == kFullBlock) return {true, false};
  return {};
}

// Whether colours selected as `selected` draw a glyph showing `colours` as `look` would.
constexpr bool Shows(const host::text::AttributeLook& selected, ShownColours colours,
                     const host::text::AttributeLook& look) {
  bool foreground = !colours.foreground ||
                    (selected.foreground == look.foreground && selected.blink == look.blink);
  bool background = !colours.background || selected.background == look.background;
  return foreground && background;
}

}  // namespace host::terminal
