/*
 * Plays a piece's bytes through an ANSI driver onto a screen of kMaxRows rows, then draws only the
 * rows in use.
 */
#include "whole_piece.h"

#include <algorithm>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"

namespace host::gallery {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;

bool IsBlankRow(const pc::bios::Video& video, int row) {
  const auto cells = video.Row(row);
  // A space or NUL on another attribute counts as content, so coloured bars survive the trimming.
  return std::all_of(cells.begin(), cells.end(), [](pc::bios::Cell cell) {
    return (cell.character == 0x20 || cell.character == 0) && cell.attribute == 0x07;
  });
}

}  // namespace

host::picture::Picture DrawWholePiece(std::span<const uint8_t> bytes, const PieceLook& look,
                                      const host::picture::Font& font) {
  pc::bios::Video video(look.columns, pc::bios::kMaxRows, look.videoMode);
  pc::ansi::AnsiDriver driver(video);
  // Ctrl-Z ends the text, which keeps a record behind it off the screen.
  const auto end = std::find(bytes.begin(), bytes.end(), kCtrlZ);
  for (auto byte = bytes.begin(); byte != end; ++byte) driver.Write(*byte);
  // Trimming stops at the cursor's row and leaves at least one row.
  int rows = video.Rows();
  while (rows > 1 && rows - 1 > video.CursorRow() && IsBlankRow(video, rows - 1)) --rows;
  return host::picture::DrawCells(video.Cells(), video.Columns(), rows, font, look.style);
}

}  // namespace host::gallery
