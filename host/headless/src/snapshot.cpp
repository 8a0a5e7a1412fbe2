/*
 * Turns a ScreenImage into the bytes of a snapshot, with Snapshot choosing the form. The text and
 * cells forms share the header line and keep attributes as hex, so that the screen readers can
 * take them back; the ansi form turns attributes into palette colours, and the png form has the
 * picture library draw and encode the cells. The functions keep no state between calls, and all
 * rely on `cells` holding columns * rows entries.
 */
#include "host/headless/snapshot.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "host/picture/picture.h"
#include "host/text/glyphs.h"

namespace host::headless {

namespace {

using pc::bios::Cell;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes two digits even for small values, 07h as "07", because the readers accept only that exact
// length.
void AppendHex(uint8_t value, std::string& out) {
  out += kHexDigits[value >> 4];
  out += kHexDigits[value & 0x0F];
}

void AppendHeader(const ScreenImage& screen, std::string& out) {
  out += "cursor " + std::to_string(screen.cursorRow) + " " + std::to_string(screen.cursorColumn) +
         " attr ";
  AppendHex(screen.attribute, out);
  out += '\n';
}

bool IsBlankCharacter(uint8_t character) {
  return character == 0x00 || character == 0x20;
}

// The symbols of the attribute legend after '.': a-z, A-Z, 0-9, then U+00C0 onwards, all
// one column wide.
char32_t LegendSymbol(int index) {
  // Index 0 gives 'a', 26 'A', 52 '0' and 62 U+00C0. With one of the 256 attributes shown as '.',
  // the index never passes 254.
  if (index < 26) return static_cast<char32_t>('a' + index);
  if (index < 52) return static_cast<char32_t>('A' + index - 26);
  if (index < 62) return static_cast<char32_t>('0' + index - 52);
  return static_cast<char32_t>(0xC0 + index - 62);
}

// On a tie the lowest attribute wins, since only a higher count replaces the best: ten cells each
// of 07h and 1Fh give 07h. The same screen thus always gives the same text.
uint8_t MostCommonAttribute(const ScreenImage& screen) {
  std::array<size_t, 256> counts{};
  for (const Cell& cell : screen.cells) ++counts[cell.attribute];
  size_t best = 0;
  for (size_t attribute = 1; attribute < counts.size(); ++attribute) {
    if (counts[attribute] > counts[best]) best = attribute;
  }
  return static_cast<uint8_t>(best);
}

void AppendRgb(const host::text::Rgb& rgb, std::string& out) {
  out += std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" + std::to_string(rgb.blue);
}

}  // namespace

std::string TextSnapshot(const ScreenImage& screen) {
  std::string out;
  AppendHeader(screen, out);
  for (int row = 0; row < screen.rows; ++row) {
    int end = screen.columns;
    while (end > 0 && IsBlankCharacter(screen.At(row, end - 1).character)) --end;
    for (int column = 0; column < end; ++column) {
      out += host::text::CodePage437Utf8(screen.At(row, column).character);
    }
    out += '\n';
  }

  const uint8_t common = MostCommonAttribute(screen);
  // Maps an attribute to its place in `used`, -1 while it has none. `used` is the way back, in
  // order of first use, so the legend below gives each attribute the symbol the rows showed.
  std::array<int, 256> symbolOf;
  symbolOf.fill(-1);
  std::vector<uint8_t> used;
  for (int row = 0; row < screen.rows; ++row) {
    // Cells at the end in the common attribute are left out: with 07h common, row 2 holding 07 1F
    // 1F 07 is written "2: .aa" if 1Fh is the first other attribute. A row with nothing left gets
    // no line.
    int end = screen.columns;
    while (end > 0 && screen.At(row, end - 1).attribute == common) --end;
    if (end == 0) continue;
    out += std::to_string(row) + ": ";
    for (int column = 0; column < end; ++column) {
      const uint8_t attribute = screen.At(row, column).attribute;
      if (attribute == common) {
        out += '.';
        continue;
      }
      if (symbolOf[attribute] < 0) {
        symbolOf[attribute] = static_cast<int>(used.size());
        used.push_back(attribute);
      }
      host::text::AppendUtf8(LegendSymbol(symbolOf[attribute]), out);
    }
    out += '\n';
  }
  out += "legend . ";
  AppendHex(common, out);
  for (size_t i = 0; i < used.size(); ++i) {
    out += ' ';
    host::text::AppendUtf8(LegendSymbol(static_cast<int>(i)), out);
    out += ' ';
    AppendHex(used[i], out);
  }
  out += '\n';
  return out;
}

std::string CellsSnapshot(const ScreenImage& screen) {
  std::string out;
  // Each cell takes four digits and a blank or line end, 5 bytes; the 32 are for the header.
  out.reserve(screen.cells.size() * 5 + 32);
  AppendHeader(screen, out);
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      if (column > 0) out += ' ';
      const Cell cell = screen.At(row, column);
      AppendHex(cell.character, out);
      AppendHex(cell.attribute, out);
    }
    out += '\n';
  }
  return out;
}

std::string AnsiSnapshot(const ScreenImage& screen, const SnapshotStyle& style) {
  const auto& palette = host::text::VgaPalette();
  std::string out;
  for (int row = 0; row < screen.rows; ++row) {
    // Empty at the start of each row, so the first cell always sets its colours again after the
    // reset that ended the row before.
    std::optional<host::text::AttributeLook> current;
    for (int column = 0; column < screen.columns; ++column) {
      const Cell cell = screen.At(row, column);
      const auto look = host::text::LookOf(cell.attribute, style.brightBackgrounds);
      if (look != current) {
        // The leading 0 resets everything first; without it, blinking would carry over from one
        // run into the next that does not blink.
        out += "\x1b[0;38;2;";
        AppendRgb(palette[look.foreground], out);
        out += ";48;2;";
        AppendRgb(palette[look.background], out);
        if (look.blink) out += ";5";
        out += 'm';
        current = look;
      }
      out += host::text::CodePage437Utf8(cell.character);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

host::picture::Picture PictureOf(const ScreenImage& screen, const SnapshotStyle& style) {
  // Checked before the font is dereferenced below, and for PngSnapshot too, which draws through
  // here.
  if (style.font == nullptr) throw std::invalid_argument("a png snapshot needs a font");
  host::picture::PictureStyle pictureStyle;
  pictureStyle.brightBackgrounds = style.brightBackgrounds;
  pictureStyle.cellWidth = style.cellWidth;
  pictureStyle.doubleWidth = screen.videoMode <= 1;
  return host::picture::DrawCells(screen.cells, screen.columns, screen.rows, *style.font,
                                  pictureStyle);
}

std::string PngSnapshot(const ScreenImage& screen, const SnapshotStyle& style) {
  return host::picture::EncodePng(PictureOf(screen, style));
}

std::string Snapshot(SnapshotFormat format, const ScreenImage& screen, const SnapshotStyle& style) {
  switch (format) {
    case SnapshotFormat::Text:
      return TextSnapshot(screen);
    case SnapshotFormat::Cells:
      return CellsSnapshot(screen);
    case SnapshotFormat::Ansi:
      return AnsiSnapshot(screen, style);
    case SnapshotFormat::Html:
      return HtmlSnapshot(screen, style);
    case SnapshotFormat::Png:
      return PngSnapshot(screen, style);
  }
  // Reached only by a value that no case names; the text form needs neither style nor font.
  return TextSnapshot(screen);
}

}  // namespace host::headless
