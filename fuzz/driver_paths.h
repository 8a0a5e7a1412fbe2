#pragma once

#include <cstdint>
#include <string>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"

namespace vuepage::fuzzing {

// Two drivers on two screens of one size, fed the same bytes: one takes each byte as built,
// inline where it can, the other through its state machine's tables alone. The inline path
// mirrors the tables by hand, so only a comparison shows that it still takes every byte as
// they would.
class DriverPaths {
 public:
  DriverPaths(int columns, int rows)
      : builtScreen_(columns, rows, 3),
        tableScreen_(columns, rows, 3),
        built_(builtScreen_),
        tables_(tableScreen_) {
    built_.SetBellHook([this] { ++builtBells_; });
    tables_.SetBellHook([this] { ++tableBells_; });
  }

  void Write(uint8_t byte) {
    built_.Write(byte);
    tables_.WriteByTables(byte);
  }

  // Empty while the cursor is on the screen and the two agree on every cell, the cursor,
  // the attribute, line wrap and the bells; otherwise the first thing that is wrong.
  std::string Difference() const {
    if (builtScreen_.CursorRow() >= builtScreen_.Rows() ||
        builtScreen_.CursorColumn() >= builtScreen_.Columns()) {
      return "the cursor is off the screen";
    }
    if (builtScreen_.CursorRow() != tableScreen_.CursorRow() ||
        builtScreen_.CursorColumn() != tableScreen_.CursorColumn()) {
      return "the cursor";
    }
    if (built_.Attribute() != tables_.Attribute()) return "the attribute";
    if (built_.LineWrap() != tables_.LineWrap()) return "line wrap";
    if (builtBells_ != tableBells_) return "the bells";
    return CellDifference();
  }

 private:
  std::string CellDifference() const {
    for (int row = 0; row < builtScreen_.Rows(); ++row) {
      for (int column = 0; column < builtScreen_.Columns(); ++column) {
        if (builtScreen_.At(row, column) != tableScreen_.At(row, column) ||
            builtScreen_.Owned(row, column) != tableScreen_.Owned(row, column)) {
          return "the cell at row " + std::to_string(row) + ", column " + std::to_string(column);
        }
      }
    }
    return {};
  }

  pc::bios::Video builtScreen_;
  pc::bios::Video tableScreen_;
  pc::ansi::AnsiDriver built_;
  pc::ansi::AnsiDriver tables_;
  int builtBells_ = 0;
  int tableBells_ = 0;
};

}  // namespace vuepage::fuzzing
