/*
 * Turns a text screen into RGBA pixels at one moment of its blinking. DrawScreen blanks the
 * characters in their hidden phase, has the cells drawn as palette indexes, paints the cursor over
 * them, and only then looks up the colours. PhaseAt works out the phase from a time.
 */
#include "screen_picture.h"

#include <cmath>

#include "host/text/glyphs.h"

namespace web {
namespace {

constexpr double kVgaFramesPerSecond = 70.086;
constexpr uint8_t kBlank = 0x20;

// In the hidden phase a blinking cell shows its background only, as a blank does.
std::vector<pc::bios::Cell> CellsInPhase(const host::headless::ScreenImage& screen,
                                         const host::picture::PictureStyle& style,
                                         BlinkPhase phase) {
  std::vector<pc::bios::Cell> cells = screen.cells;
  // With bright backgrounds no cell is treated as blinking, so the characters stay in both phases.
  if (phase.textVisible || style.brightBackgrounds) return cells;
  for (auto& cell : cells) {
    if (host::text::LookOf(cell.attribute, false).blink) cell.character = kBlank;
  }
  return cells;
}

// The VGA's text cursor: the two scan lines above the cell's last, in the cell's foreground.
void DrawCursor(const host::headless::ScreenImage& screen, int fontHeight, int cellWidth,
                host::picture::Picture& picture) {
  // A cursor outside the screen is not drawn, which also keeps the writes below inside the
  // picture.
  if (screen.cursorRow >= screen.rows || screen.cursorColumn >= screen.columns) return;
  const uint8_t colour =
      host::text::LookOf(screen.At(screen.cursorRow, screen.cursorColumn).attribute, false)
          .foreground;
  const int top = screen.cursorRow * fontHeight + fontHeight - 3;
  const int left = screen.cursorColumn * cellWidth;
  for (int y = std::max(top, 0); y < top + 2; ++y) {
    for (int x = left; x < left + cellWidth; ++x) {
      picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                     static_cast<size_t>(x)] = colour;
    }
  }
}

}  // namespace

BlinkPhase PhaseAt(double milliseconds) {
  const auto frame = static_cast<uint64_t>(std::floor(milliseconds * kVgaFramesPerSecond / 1000));
  // At 250 ms the frame is 17: 17 / 16 is 1, so text is hidden, while 17 / 8 is 2, so the cursor
  // shows.
  return BlinkPhase{.textVisible = (frame / 16) % 2 == 0, .cursorShown = (frame / 8) % 2 == 0};
}

RgbaPicture DrawScreen(const host::headless::ScreenImage& screen, const host::picture::Font& font,
                       const host::picture::PictureStyle& style, BlinkPhase phase) {
  const auto cells = CellsInPhase(screen, style, phase);
  host::picture::Picture picture =
      host::picture::DrawCells(cells, screen.columns, screen.rows, font, style);
  // The cell width comes from the drawn picture, so doubled cells get a full cursor: 640 over 40
  // columns is 16.
  if (phase.cursorShown && picture.width > 0) {
    DrawCursor(screen, font.height, picture.width / screen.columns, picture);
  }
  const auto& palette = host::text::VgaPalette();
  RgbaPicture rgba{picture.width, picture.height, {}};
  rgba.pixels.reserve(picture.pixels.size() * 4);
  for (const uint8_t index : picture.pixels) {
    const auto colour = palette[index & 0x0F];
    rgba.pixels.insert(rgba.pixels.end(), {colour.red, colour.green, colour.blue, 0xFF});
  }
  return rgba;
}

}  // namespace web
