#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pc::bios {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The fields of the BIOS data area that the text screen keeps: the mode at 40:49, the
// column count at 40:4A, the page-0 cursor at 40:50 and the last row number at 40:84.
struct BiosDataArea {
  uint8_t videoMode = 3;
  uint16_t columns = 80;
  uint8_t cursorColumn = 0;
  uint8_t cursorRow = 0;
  uint8_t lastRow = 24;
};

constexpr int kMaxColumns = 255;
constexpr int kMaxRows = 255;

bool IsTextMode(uint8_t mode);

// The text screen: video memory as cells, and the cursor as the BIOS records it.
class Video {
 public:
  Video(int columns, int rows, uint8_t mode);

  uint8_t Mode() const { return bda_.videoMode; }
  int Columns() const { return bda_.columns; }
  int Rows() const { return bda_.lastRow + 1; }

  // int 10h function 00h: text modes 0 and 1 have 40 columns, the others the configured
  // width; every cell becomes a blank in 07h and the cursor goes home.
  void SetMode(uint8_t mode);

  int CursorRow() const { return bda_.cursorRow; }
  int CursorColumn() const { return bda_.cursorColumn; }
  void SetCursor(int row, int column);
  // One column right, for a writer that has checked the column is not the last.
  void StepCursorRight() { ++bda_.cursorColumn; }

  const BiosDataArea& DataArea() const { return bda_; }

  Cell At(int row, int column) const { return cells_[Index(row, column)]; }
  void Put(int row, int column, Cell cell) { cells_[Index(row, column)] = cell; }
  void PutCharacter(int row, int column, uint8_t character) {
    cells_[Index(row, column)].character = character;
  }
  std::span<const Cell> Cells() const { return cells_; }
  std::span<const Cell> Row(int row) const;
  void Fill(Cell cell);
  void FillRow(int row, int fromColumn, Cell cell);

  // Moves every row up one; the new bottom row is filled with the given cell.
  void ScrollUp(Cell fill);
  // How many whole-screen scrolls happened since the count was last taken; a front end
  // uses it to scroll its own screen instead of repainting.
  int TakeScrollCount();

  // int 10h function 0Eh: glyph only (the cell keeps its attribute), CR, LF, BS and BEL act;
  // a scroll fills the new row with the attribute of the bottom-row cell at the cursor.
  // Returns true when the byte was a bell.
  bool Teletype(uint8_t byte);

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>(row) * bda_.columns + static_cast<size_t>(column);
  }
  void AdvanceRowTeletype();

  BiosDataArea bda_;
  int configuredColumns_;
  std::vector<Cell> cells_;
  int scrollCount_ = 0;
};

}  // namespace pc::bios
