#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/screen_image.h"
#include "host/picture/font.h"
#include "host/picture/picture.h"
#include "host/script/parsed.h"
#include "host/script/snapshot_forms.h"

namespace host::headless {

// The snapshot forms and the readers' answers are named where settings can read them too.
using host::script::Parsed;
using host::script::SnapshotExtension;
using host::script::SnapshotFormat;
using host::script::SnapshotFormatNamed;

struct SnapshotStyle {
  // The blink bit as a bright background instead of blinking (ansi, html and png).
  bool brightBackgrounds = false;
  // The glyphs of a png picture; it needs one.
  const host::picture::Font* font = nullptr;
  // Pixels per cell across in a png picture: 8 or 9.
  int cellWidth = 8;
  // The page title (html).
  std::string title = "vuepage screen";
};

// text: the compact form tests and people compare.
//   cursor ROW COL attr HH
//   one line per row: its glyphs in UTF-8, trailing blanks (00h, 20h) trimmed
//   ROW: one symbol per cell, for each row not all in the most common attribute, with
//        trailing cells in that attribute trimmed and that attribute shown as '.'
//   legend . HH a HH b HH ...
// The other attributes get a-z, A-Z, 0-9, then U+00C0 onwards, in order of first use.
std::string TextSnapshot(const ScreenImage& screen);
// cells: the raw video memory. `cursor ROW COL attr HH`, then per row each cell as four
// upper-case hex digits (character, attribute), separated by single blanks.
std::string CellsSnapshot(const ScreenImage& screen);
// ansi: 24-bit SGR colours and UTF-8 glyphs for cat; every row ends in SGR 0.
std::string AnsiSnapshot(const ScreenImage& screen, const SnapshotStyle& style = {});
// html: a self-contained page in the VGA palette, the cursor cell underlined.
std::string HtmlSnapshot(const ScreenImage& screen, const SnapshotStyle& style = {});

// The picture a png snapshot encodes, for a caller that draws more from it (a thumbnail).
// Throws std::invalid_argument without a font.
host::picture::Picture PictureOf(const ScreenImage& screen, const SnapshotStyle& style);

// png: one pixel per font pixel in the VGA palette; blinking text in its visible phase.
// Throws std::invalid_argument without a font, std::runtime_error when encoding fails.
std::string PngSnapshot(const ScreenImage& screen, const SnapshotStyle& style);

std::string Snapshot(SnapshotFormat format, const ScreenImage& screen,
                     const SnapshotStyle& style = {});

// Reads the cells form; the size comes from the text (1 to 255 rows of 1 to 255 cells, every
// row as long as the first) and the cursor must lie on the screen. Blank lines at the end
// and CR before LF are allowed; anything else malformed is an error naming the line.
Parsed<ScreenImage> ParseCellsScreen(std::string_view text);
Parsed<ScreenImage> ReadCellsScreenFile(const std::filesystem::path& file);

// Reads the text form back for a screen of the given size, so that a test can start from a
// checked dump. Glyphs map back through code page 437 (U+0020 as 20h); rows shorter than the
// screen are padded with blanks in the default attribute.
Parsed<ScreenImage> ParseTextScreen(std::string_view text, int columns, int rows);

}  // namespace host::headless
