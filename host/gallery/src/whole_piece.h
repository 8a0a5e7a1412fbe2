#pragma once

#include <cstdint>
#include <span>

#include "host/picture/font.h"
#include "host/picture/picture.h"

namespace host::gallery {

// How one piece is drawn: the PC's screen width and mode, and the picture's style.
struct PieceLook {
  int columns = 80;
  uint8_t videoMode = 3;
  host::picture::PictureStyle style;
};

// The whole piece as one picture, as DOS's TYPE would draw it through the ANSI driver on a
// screen as tall as the piece needs.
host::picture::Picture DrawWholePiece(std::span<const uint8_t> bytes, const PieceLook& look,
                                      const host::picture::Font& font);

}  // namespace host::gallery
