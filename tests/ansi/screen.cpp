/*
 * Lets tests type bytes into the driver and compare what the screen then shows. Write feeds the
 * driver byte by byte, and Text and Uniform reduce the resulting cells to something short enough
 * to compare. The printers make a failed comparison readable.
 */
#include "screen.h"

#include <algorithm>
#include <cstdio>

namespace pc::bios {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Cell's namespace.
void PrintTo(const Cell& cell, std::ostream* out) {
  char text[32];
  std::snprintf(text, sizeof text, "{%02Xh, %02Xh}", cell.character, cell.attribute);
  *out << text;
}
}  // namespace pc::bios

namespace pc::ansi::testing {

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << "(" << position.row << "," << position.column << ")";
}

std::string Csi(std::string_view rest) {
  return "\x1b[" + std::string(rest);
}

std::optional<bios::Cell> Uniform(std::span<const bios::Cell> cells) {
  if (cells.empty()) return std::nullopt;
  bool same = std::all_of(cells.begin(), cells.end(), [&](bios::Cell c) { return c == cells[0]; });
  if (!same) return std::nullopt;
  return cells[0];
}

void Screen::Write(std::string_view bytes) {
  for (char byte : bytes) driver.Write(static_cast<uint8_t>(byte));
}

std::vector<std::string> Screen::Text() const {
  std::vector<std::string> rows;
  for (int row = 0; row < video.Rows(); ++row) {
    std::string text;
    for (bios::Cell cell : video.Row(row)) text.push_back(static_cast<char>(cell.character));
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace pc::ansi::testing
