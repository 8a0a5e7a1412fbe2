#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pc/bios/owned_cells.h"

namespace pc::bios {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The text screen's fields of the BIOS data area (on a PC the mode at 40:49, the column count
// at 40:4A, the page-0 cursor at 40:50, the last row number at 40:84), kept with the screen
// rather than in conventional memory, since only the BIOS layer's callers read them.
struct BiosDataArea {
  uint8_t videoMode = 3;
  uint16_t columns = 80;
  uint8_t cursorColumn = 0;
  // Rows are wider than a PC's bytes so that a whole piece's screen can be as tall as the
  // piece; on a screen of at most 255 rows they hold the same values as the PC's.
  uint16_t cursorRow = 0;
  uint16_t lastRow = 24;
};

constexpr int kMaxColumns = 255;
// The most rows a PC's screen takes from its settings and the cells form.
constexpr int kMaxRows = 255;
// The most rows any screen has: the tall screen a whole piece is drawn on.
constexpr int kMaxScreenRows = 10000;

bool IsTextMode(uint8_t mode);

class Video;

// What a front end learns beside the cells, each just before it happens: the top row
// leaving by a scroll and the whole screen being cleared; and a row cleared to its end.
class VideoWatcher {
 public:
  virtual void BeforeScroll(const Video& video) = 0;
  virtual void BeforeClear(const Video& video) = 0;
  virtual void RowCleared(int row) = 0;

 protected:
  ~VideoWatcher() = default;
};

// The text screen: video memory as cells, and the cursor as the BIOS records it. Beside the
// cells it keeps a record of the cells the program owns, those that writes have given a
// value, so that a front end that cannot read its own screen knows which cells are the
// program's.
// A run of glyphs written at the cursor, each stepping it right, is one open span that
// closes when the cursor moves otherwise, so that the glyph path stores only the cell.
// The screen is a window sliding down a buffer of a few screens, and its record of owned
// cells a ring of rows, so that a scroll moves no row but the one it fills.
// A screen taller than kMaxRows holds its rows only down to the lowest one the cursor or a
// write has reached, and one blank row that stands for every row below, so that a whole
// piece's tall screen costs what the piece uses of it.
class Video {
 public:
  Video(int columns, int rows, uint8_t mode);
  // A copy copies the shown cells as one block; copying them one by one, as a vector of a
  // type with default values would, costs a machine's start more than its screen is worth.
  // It holds one screen, and takes the rest of its buffers at its first scroll.
  Video(const Video& other);
  Video& operator=(const Video&) = default;
  Video(Video&&) = default;
  Video& operator=(Video&&) = default;

  uint8_t Mode() const { return bda_.videoMode; }
  int Columns() const { return bda_.columns; }
  int Rows() const { return bda_.lastRow + 1; }

  // int 10h function 00h: text modes 0 and 1 have 40 columns, the others the configured
  // width; every cell becomes a blank in 07h and the cursor goes home.
  void SetMode(uint8_t mode);

  int CursorRow() const { return bda_.cursorRow; }
  int CursorColumn() const { return bda_.cursorColumn; }
  void SetCursor(int row, int column);
  // Writes the cell at the cursor and moves the cursor one column right, for a writer that
  // has checked the column is not the last.
  // The cell goes as one word made in a register: stored field by field, or as a Cell, the
  // compiler builds it in a register it must save and restore around every glyph.
  void PutAtCursorAndStep(Cell cell) {
    auto word = static_cast<uint16_t>(cell.character | unsigned{cell.attribute} << 8);
    std::memcpy(static_cast<void*>(&cells_[cursorRowStart_ + bda_.cursorColumn]), &word,
                sizeof word);
    ++bda_.cursorColumn;
  }
  bool CursorBeforeLastColumn() const { return bda_.cursorColumn < lastColumn_; }
  // PutAtCursorAndStep for each of the leading characters that `isGlyph` takes, as many as
  // fit before the last column; returns their count.
  template <typename IsGlyph>
  size_t PutGlyphsAtCursorAndStep(std::span<const uint8_t> characters, uint8_t attribute,
                                  IsGlyph isGlyph) {
    const size_t room = bda_.cursorColumn < lastColumn_ ? lastColumn_ - bda_.cursorColumn : 0;
    const size_t limit = std::min(characters.size(), room);
    auto* cell = reinterpret_cast<unsigned char*>(&cells_[cursorRowStart_ + bda_.cursorColumn]);
    size_t count = 0;
    // The cell as one little-endian word: character, then attribute. Storing Cell itself
    // cost the glyph path 4% more instructions.
    static_assert(std::endian::native == std::endian::little);
    for (; count < limit && isGlyph(characters[count]); ++count) {
      auto word = static_cast<uint16_t>(characters[count] | unsigned{attribute} << 8);
      std::memcpy(cell + count * sizeof word, &word, sizeof word);
    }
    bda_.cursorColumn = static_cast<uint8_t>(bda_.cursorColumn + count);
    return count;
  }

  Cell At(int row, int column) const;
  void Put(int row, int column, Cell cell);
  // Put at the cursor, whose row is always held, so that the glyph path checks nothing.
  void PutAtCursor(Cell cell) {
    cells_[cursorRowStart_ + bda_.cursorColumn] = cell;
    MarkOwned(bda_.cursorRow, Span{bda_.cursorColumn, static_cast<uint8_t>(bda_.cursorColumn + 1)});
  }
  // Glyphs in one attribute from the cell on, along the row; the run must fit in it.
  void PutRun(int row, int column, std::span<const uint8_t> characters, uint8_t attribute);
  // The rows held, from the top: every row of a screen of up to kMaxRows rows.
  std::span<const Cell> Cells() const {
    return std::span<const Cell>(cells_).subspan(base_, HeldCells());
  }
  // How many rows from the top the screen holds; every row below is blank, as Row and At
  // give it.
  int HeldRows() const { return heldRows_; }
  std::span<const Cell> Row(int row) const;
  void Fill(Cell cell);
  void FillRow(int row, int fromColumn, Cell cell);

  // Moves every row up one; the new bottom row is filled with the given cell.
  void ScrollUp(Cell fill);
  // One watcher at a time, or none; it must outlive the screen or be taken away first.
  void Watch(VideoWatcher* watcher) { watcher_ = watcher; }

  // Whether the cell has been written since the screen was made or the record was last
  // forgotten; a mode set writes every cell and a scroll moves the record with the rows.
  bool Owned(int row, int column) const;
  // The lowest row a write gave a cell since then, -1 for none. A whole-screen fill or mode
  // set starts it again, as it leaves the screen as blank as a new one; a scroll counts for
  // the new bottom row.
  int LowestWrittenRow() const;
  // Clears the record of owned cells, once the start screen has been loaded.
  void ForgetWrites();

  // int 10h function 0Eh: glyph only (the cell keeps its attribute), CR, LF, BS and BEL act;
  // a scroll fills the new row with the attribute of the bottom-row cell at the cursor.
  // Returns true when the byte was a bell.
  bool Teletype(uint8_t byte);

 private:
  size_t ScreenCells() const { return static_cast<size_t>(bda_.columns) * Rows(); }
  size_t HeldCells() const { return static_cast<size_t>(bda_.columns) * heldRows_; }
  // The held rows and, while some are not, the blank row below them.
  int StoredRows() const { return heldRows_ < Rows() ? heldRows_ + 1 : heldRows_; }
  size_t StoredCells() const { return static_cast<size_t>(bda_.columns) * StoredRows(); }
  void Hold(int row) {
    if (row >= heldRows_) [[unlikely]]
      HoldRows(row + 1);
  }
  // Only a tall screen's writes below its held rows come here, so the paths that call it
  // keep their registers for the common case.
  [[gnu::cold]] void HoldRows(int rows);
  size_t Index(int row, int column) const {
    return base_ + static_cast<size_t>(row) * bda_.columns + static_cast<size_t>(column);
  }
  void MoveCellsOn(Cell fill);
  void AdvanceRowTeletype();
  // Every cursor move other than PutAtCursorAndStep goes through here: it closes the open
  // span where the cursor stands and opens an empty one at the new place.
  void MoveCursor(int row, int column);
  void CloseRun();
  void MarkOwned(int row, Span span);
  void MarkAllOwned();

  BiosDataArea bda_;
  int configuredColumns_;
  // Kept with the fields they follow from, so that a glyph at the cursor needs no multiply
  // and no add to find its cell and its column's limit; the row start counts from the
  // buffer's start, the window's base folded in.
  uint8_t lastColumn_ = 0;
  size_t cursorRowStart_ = 0;
  // The shown screen is the cells [base_, base_ + ScreenCells()) once every row is held;
  // before that the window stays at the start and holds StoredRows() rows.
  std::vector<Cell> cells_;
  size_t base_ = 0;
  int heldRows_ = 0;
  OwnedCells owned_;
  // The open span runs from here to the cursor on the cursor's row.
  uint8_t runStart_ = 0;
  int lowestMarkedRow_ = -1;
  VideoWatcher* watcher_ = nullptr;
};

}  // namespace pc::bios
