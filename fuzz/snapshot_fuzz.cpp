// The input is a screen: its size, cursor and attribute, then its cells (repeated to fill
// it). Every snapshot form is written: the cells and text forms read back as the same
// screen, the ansi and html forms hold no control byte but their own, and the picture of a
// small screen has the screen's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/headless/snapshot.h"
#include "host/picture/font.h"

namespace {

using host::headless::ScreenImage;

constexpr size_t kHeader = 6;
constexpr size_t kMostPictureCells = 1000;

ScreenImage ScreenOf(const uint8_t* data, size_t size) {
  ScreenImage screen;
  screen.columns = 1 + data[0] % 96;
  screen.rows = 1 + data[1] % 64;
  screen.cursorRow = data[2] % screen.rows;
  screen.cursorColumn = data[3] % screen.columns;
  screen.attribute = data[4];
  const size_t cells = static_cast<size_t>(screen.columns) * static_cast<size_t>(screen.rows);
  const size_t given = (size - kHeader) / 2;
  for (size_t i = 0; i < cells; ++i) {
    const size_t at = kHeader + 2 * (given == 0 ? 0 : i % given);
    screen.cells.push_back(given == 0 ? pc::bios::Cell{' ', 0x07}
                                      : pc::bios::Cell{data[at], data[at + 1]});
  }
  return screen;
}

// The text form shows 00h as a blank, which reads back as 20h.
ScreenImage AsTextReadsIt(ScreenImage screen) {
  for (auto& cell : screen.cells) {
    if (cell.character == 0x00) cell.character = 0x20;
  }
  return screen;
}

// Only line ends, and in the ansi form the colour sequences it writes itself.
void CheckNoForeignControls(std::string_view text, bool colours) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == '\n') continue;
    if (colours && byte == 0x1B) {
      if (i + 1 >= text.size() || text[i + 1] != '[') std::abort();
      size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
        ++end;
      }
      if (end >= text.size() || text[end] != 'm') std::abort();
      i = end;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
}

const host::picture::Font& VgaFont() {
  static const host::picture::Font kFont = host::picture::LoadFont(std::nullopt);
  return kFont;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const ScreenImage screen = ScreenOf(data, size);
  host::headless::SnapshotStyle style;
  style.brightBackgrounds = (data[5] & 1) != 0;
  style.cellWidth = (data[5] & 2) != 0 ? 9 : 8;
  style.font = &VgaFont();

  const auto cells = host::headless::ParseCellsScreen(host::headless::CellsSnapshot(screen));
  if (!cells || !(*cells.value == screen)) std::abort();
  const auto text = host::headless::ParseTextScreen(host::headless::TextSnapshot(screen),
                                                    screen.columns, screen.rows);
  if (!text || !(*text.value == AsTextReadsIt(screen))) std::abort();

  CheckNoForeignControls(host::headless::AnsiSnapshot(screen, style), true);
  CheckNoForeignControls(host::headless::HtmlSnapshot(screen, style), false);

  // Pictures are slow to draw: small screens give the fuzzer more runs, and larger ones
  // draw no other way.
  if (screen.cells.size() > kMostPictureCells) return 0;
  const std::string png = host::headless::PngSnapshot(screen, style);
  // The signature, then IHDR's width and height, big-endian, at bytes 16 and 20.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) std::abort();
  auto word = [&png](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(png[at + i]);
    return value;
  };
  if (word(16) != static_cast<uint32_t>(screen.columns * style.cellWidth) ||
      word(20) != static_cast<uint32_t>(screen.rows * VgaFont().height)) {
    std::abort();
  }
  return 0;
}
