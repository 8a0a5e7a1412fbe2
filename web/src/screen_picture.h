#pragma once

#include <cstdint>
#include <vector>

#include "host/headless/screen_image.h"
#include "host/picture/font.h"
#include "host/picture/picture.h"

namespace web {

// Where a VGA's blinking stands: blinking text in its visible or its hidden phase, and the
// cursor shown or not.
struct BlinkPhase {
  bool textVisible = true;
  bool cursorShown = false;
};

// The phase at `milliseconds` of a VGA's 70 Hz frame clock: the cursor turns every 8 frames,
// blinking text every 16.
BlinkPhase PhaseAt(double milliseconds);

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue, alpha, row by row
};

// The screen as the picture layer draws it (the same pixels as a PNG picture), in the given
// phase of its blinking, as RGBA for a canvas.
RgbaPicture DrawScreen(const host::headless::ScreenImage& screen, const host::picture::Font& font,
                       const host::picture::PictureStyle& style, BlinkPhase phase);

}  // namespace web
