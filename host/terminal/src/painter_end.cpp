// What the painter leaves when the program ends: blank rows on black below the PC's cursor
// go back to the terminal's own background, so that on a light theme what the shell writes
// next stands on its own colours, not in black strips.
#include "host/terminal/glyphs.h"
#include "host/terminal/painter.h"

namespace host::terminal {

using pc::bios::Cell;
using pc::bios::Video;

bool Painter::BlankOnBlack(Cell cell) const {
  return IsBlankGlyph(cell.character) &&
         host::text::LookOf(cell.attribute, style_.brightBackgrounds).background == 0;
}

// From `from` on, every cell the PC owns is a blank on black.
bool Painter::BlankOnBlackFrom(const Video& video, int row, int from) const {
  std::span<const Cell> cells = video.Row(row);
  for (int column = from; column < VisibleColumns(); ++column) {
    if (IsPcCell(video, row, column) && !BlankOnBlack(cells[static_cast<size_t>(column)])) {
      return false;
    }
  }
  return true;
}

// Each run of the PC's cells is erased in the default colours; the terminal's own cells
// between them (the shell's text before the start cursor) stay.
void Painter::EraseToDefault(const Video& video, int row, int from, std::string& out) {
  int column = from;
  int end = VisibleColumns();
  while (column < end) {
    if (!IsPcCell(video, row, column)) {
      ++column;
      continue;
    }
    int last = column;
    while (last < end && IsPcCell(video, row, last)) ++last;
    MoveTo({TerminalRow(row), column}, out);
    ResetColours(out);
    if (last == end && end == size_.columns) {
      out += "\x1b[K";
    } else if (style_.eraseCharacters) {
      out += "\x1b[" + std::to_string(last - column) + 'X';
    } else {
      out.append(static_cast<size_t>(last - column), ' ');
      cursor_->column = last < size_.columns ? last : kUnknownColumn;
    }
    std::fill_n(&ShadowAt(row, column), last - column, Shown{});
    column = last;
  }
}

void Painter::GiveBackBlankRows(const Video& video, std::string& out) {
  int cursorRow = video.CursorRow();
  for (int row = std::max(cursorRow, FirstVisibleRow()); row < pcRows_; ++row) {
    int from = row == cursorRow ? video.CursorColumn() : 0;
    if (from < VisibleColumns() && BlankOnBlackFrom(video, row, from)) {
      EraseToDefault(video, row, from, out);
    }
  }
  MoveTo({std::clamp(TerminalRow(cursorRow), 0, size_.rows - 1),
          std::min(video.CursorColumn(), size_.columns - 1)},
         out);
}

}  // namespace host::terminal
