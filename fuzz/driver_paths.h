#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"

namespace vuepage::fuzzing {

// Three drivers on three screens of one size, fed the same bytes: one takes each byte as
// built, inline where it can, one takes them in runs, as DOS hands it a run of display
// output, and the third through its state machine's tables alone. The inline and run paths
// mirror the tables by hand, so only a comparison shows that they still take every byte as
// they would.
class DriverPaths {
 public:
  DriverPaths(int columns, int rows)
      : builtScreen_(columns, rows, 3),
        runScreen_(columns, rows, 3),
        tableScreen_(columns, rows, 3),
        built_(builtScreen_),
        runs_(runScreen_),
        tables_(tableScreen_) {
    built_.SetBellHook([this] { ++builtBells_; });
    runs_.SetBellHook([this] { ++runBells_; });
    tables_.SetBellHook([this] { ++tableBells_; });
  }

  void Write(uint8_t byte) { WriteRun(std::span<const uint8_t>(&byte, 1)); }
  // The run path takes what it can and leaves the rest to Write, one byte, then a run again.
  void WriteRun(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
      built_.Write(byte);
      tables_.WriteByTables(byte);
    }
    while (!bytes.empty()) {
      const size_t taken = runs_.WriteRun(bytes);
      if (taken == bytes.size()) break;
      runs_.Write(bytes[taken]);
      bytes = bytes.subspan(taken + 1);
    }
  }

  // Empty while the cursor is on the screen and the two agree on every cell, the cursor,
  // the attribute, line wrap and the bells; otherwise the first thing that is wrong. Which
  // cells writes own is compared too unless `ownership` is false, which is the dearest part.
  std::string Difference(bool ownership = true) const {
    if (builtScreen_.CursorRow() >= builtScreen_.Rows() ||
        builtScreen_.CursorColumn() >= builtScreen_.Columns()) {
      return "the cursor is off the screen";
    }
    if (std::string built = Difference(builtScreen_, built_, builtBells_, ownership);
        !built.empty()) {
      return built;
    }
    if (std::string runs = Difference(runScreen_, runs_, runBells_, ownership); !runs.empty()) {
      return "in runs, " + runs;
    }
    return {};
  }

 private:
  // How a driver and its screen part from the tables' first.
  std::string Difference(const pc::bios::Video& screen, const pc::ansi::AnsiDriver& driver,
                         int bells, bool ownership) const {
    if (screen.CursorRow() != tableScreen_.CursorRow() ||
        screen.CursorColumn() != tableScreen_.CursorColumn()) {
      return "the cursor";
    }
    if (driver.Attribute() != tables_.Attribute()) return "the attribute";
    if (driver.LineWrap() != tables_.LineWrap()) return "line wrap";
    if (bells != tableBells_) return "the bells";
    return CellDifference(screen, ownership);
  }
  std::string CellDifference(const pc::bios::Video& screen, bool ownership) const {
    // Compared a cell at a time only when they differ: after every byte of a long input the
    // cell by cell walk was most of the fuzzer's time.
    const auto cells = screen.Cells();
    const auto tableCells = tableScreen_.Cells();
    const bool sameCells = cells.size() == tableCells.size() &&
                           std::memcmp(cells.data(), tableCells.data(), cells.size_bytes()) == 0;
    if (sameCells && (!ownership || SameOwnership(screen))) return {};
    for (int row = 0; row < screen.Rows(); ++row) {
      for (int column = 0; column < screen.Columns(); ++column) {
        if (screen.At(row, column) != tableScreen_.At(row, column) ||
            screen.Owned(row, column) != tableScreen_.Owned(row, column)) {
          return "the cell at row " + std::to_string(row) + ", column " + std::to_string(column);
        }
      }
    }
    return {};
  }

  bool SameOwnership(const pc::bios::Video& screen) const {
    for (int row = 0; row < screen.Rows(); ++row) {
      for (int column = 0; column < screen.Columns(); ++column) {
        if (screen.Owned(row, column) != tableScreen_.Owned(row, column)) return false;
      }
    }
    return true;
  }

  pc::bios::Video builtScreen_;
  pc::bios::Video runScreen_;
  pc::bios::Video tableScreen_;
  pc::ansi::AnsiDriver built_;
  pc::ansi::AnsiDriver runs_;
  pc::ansi::AnsiDriver tables_;
  int builtBells_ = 0;
  int runBells_ = 0;
  int tableBells_ = 0;
};

}  // namespace vuepage::fuzzing
