#pragma once

#include <cstdint>
#include <vector>

#include "pc/bios/video.h"

namespace host::headless {

// A text screen as a front end sees it: the cells row by row, the cursor, and the console
// library's current attribute. Snapshots are written from one and start screens read into
// one.
struct ScreenImage {
  int columns = 80;
  int rows = 25;
  std::vector<pc::bios::Cell> cells;  // columns * rows, row by row
  int cursorRow = 0;
  int cursorColumn = 0;
  uint8_t attribute = 0x07;
  // The video mode the cells were shown in: pictures draw modes 00h and 01h twice as wide.
  uint8_t videoMode = 3;

  pc::bios::Cell At(int row, int column) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                 static_cast<size_t>(column)];
  }
  pc::bios::Cell& At(int row, int column) {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                 static_cast<size_t>(column)];
  }
  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

// The screen after a DOS CLS: every cell a blank in 07h, the cursor home.
ScreenImage BlankScreen(int columns, int rows);

ScreenImage ImageOf(const pc::bios::Video& video, uint8_t attribute);
// The same, of the screen's top `rows` rows (1 to the screen's rows).
ScreenImage TopRowsOf(const pc::bios::Video& video, uint8_t attribute, int rows);

}  // namespace host::headless
