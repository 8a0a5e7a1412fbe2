#include "pc/bios/video.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pc::bios {

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

namespace {
// The cell buffer a scrolling screen slides down, in screens: the window goes back to the
// start once every three screens' worth of scrolls, and the largest screen's buffer is
// 508 KiB.
constexpr size_t kScreensHeld = 4;

int ColumnsForMode(uint8_t mode, int configured) {
  return mode <= 1 ? 40 : configured;
}

// Copies what is filled already onto what follows, doubling each time: a few block copies
// instead of a store per cell.
void FillCells(std::span<Cell> cells, Cell cell) {
  if (cells.empty()) return;
  cells[0] = cell;
  for (size_t done = 1; done < cells.size(); done *= 2) {
    size_t count = std::min(done, cells.size() - done);
    std::memcpy(cells.data() + done, cells.data(), count * sizeof(Cell));
  }
}

// A new screen holds at most kMaxRows rows, and a blank row below them when it has more.
int StoredRowsAtStart(int rows) {
  return rows > kMaxRows ? kMaxRows + 1 : rows;
}
}  // namespace

Video::Video(int columns, int rows, uint8_t mode)
    : configuredColumns_(std::clamp(columns, 1, kMaxColumns)),
      owned_(StoredRowsAtStart(std::clamp(rows, 1, kMaxScreenRows))) {
  bda_.videoMode = mode;
  bda_.columns = static_cast<uint16_t>(ColumnsForMode(mode, configuredColumns_));
  bda_.lastRow = static_cast<uint16_t>(std::clamp(rows, 1, kMaxScreenRows) - 1);
  lastColumn_ = static_cast<uint8_t>(Columns() - 1);
  heldRows_ = std::min(Rows(), kMaxRows);
  cells_.assign(StoredCells(), Cell{});
}

Video::Video(const Video& other)
    : bda_(other.bda_),
      configuredColumns_(other.configuredColumns_),
      lastColumn_(other.lastColumn_),
      cursorRowStart_(other.cursorRowStart_ - other.base_),
      cells_(other.StoredCells()),
      heldRows_(other.heldRows_),
      owned_(other.owned_),
      runStart_(other.runStart_),
      lowestMarkedRow_(other.lowestMarkedRow_) {
  std::span<const Cell> stored =
      std::span<const Cell>(other.cells_).subspan(other.base_, other.StoredCells());
  std::copy(stored.begin(), stored.end(), cells_.begin());
}

void Video::SetMode(uint8_t mode) {
  if (watcher_) watcher_->BeforeClear(*this);
  bda_.videoMode = mode;
  bda_.columns = static_cast<uint16_t>(ColumnsForMode(mode, configuredColumns_));
  lastColumn_ = static_cast<uint8_t>(Columns() - 1);
  cells_.assign(StoredCells(), Cell{});
  base_ = 0;
  bda_.cursorRow = 0;
  bda_.cursorColumn = 0;
  cursorRowStart_ = 0;
  runStart_ = 0;
  MarkAllOwned();
}

void Video::SetCursor(int row, int column) {
  MoveCursor(std::clamp(row, 0, Rows() - 1), std::clamp(column, 0, Columns() - 1));
}

void Video::MoveCursor(int row, int column) {
  CloseRun();
  Hold(row);
  bda_.cursorRow = static_cast<uint16_t>(row);
  bda_.cursorColumn = static_cast<uint8_t>(column);
  cursorRowStart_ = Index(row, 0);
  runStart_ = bda_.cursorColumn;
}

void Video::CloseRun() {
  if (bda_.cursorColumn > runStart_) MarkOwned(bda_.cursorRow, {runStart_, bda_.cursorColumn});
  runStart_ = bda_.cursorColumn;
}

void Video::MarkOwned(int row, Span span) {
  owned_.Mark(row, span);
  lowestMarkedRow_ = std::max(lowestMarkedRow_, row);
}

void Video::MarkAllOwned() {
  owned_.MarkAll(Columns());
  lowestMarkedRow_ = -1;
}

bool Video::Owned(int row, int column) const {
  if (row == bda_.cursorRow && column >= runStart_ && column < bda_.cursorColumn) return true;
  return owned_.Owned(std::min(row, heldRows_), column);
}

int Video::LowestWrittenRow() const {
  const bool runOpen = bda_.cursorColumn > runStart_;
  return runOpen ? std::max(lowestMarkedRow_, static_cast<int>(bda_.cursorRow)) : lowestMarkedRow_;
}

std::span<const Cell> Video::Row(int row) const {
  return std::span<const Cell>(cells_).subspan(Index(std::min(row, heldRows_), 0),
                                               static_cast<size_t>(Columns()));
}

void Video::HoldRows(int rows) {
  rows = std::min(rows, Rows());
  if (rows <= heldRows_) return;
  const Cell blank = cells_[Index(heldRows_, 0)];
  heldRows_ = rows;
  cells_.resize(StoredCells(), blank);
  owned_.Grow(StoredRows());
}

Cell Video::At(int row, int column) const {
  return cells_[Index(std::min(row, heldRows_), column)];
}

void Video::Put(int row, int column, Cell cell) {
  Hold(row);
  cells_[Index(row, column)] = cell;
  MarkOwned(row, Span{static_cast<uint8_t>(column), static_cast<uint8_t>(column + 1)});
}

void Video::PutRun(int row, int column, std::span<const uint8_t> characters, uint8_t attribute) {
  Hold(row);
  Cell* cell = &cells_[Index(row, column)];
  for (uint8_t character : characters) *cell++ = Cell{character, attribute};
  MarkOwned(row, Span{static_cast<uint8_t>(column),
                      static_cast<uint8_t>(column + static_cast<int>(characters.size()))});
}

void Video::Fill(Cell cell) {
  if (watcher_) watcher_->BeforeClear(*this);
  FillCells(std::span<Cell>(cells_).subspan(base_, StoredCells()), cell);
  runStart_ = bda_.cursorColumn;
  MarkAllOwned();
}

void Video::FillRow(int row, int fromColumn, Cell cell) {
  Hold(row);
  auto begin = static_cast<std::ptrdiff_t>(Index(row, fromColumn));
  auto end = static_cast<std::ptrdiff_t>(Index(row, 0) + Columns());
  FillCells(
      std::span<Cell>(cells_).subspan(static_cast<size_t>(begin), static_cast<size_t>(end - begin)),
      cell);
  MarkOwned(row, {static_cast<uint8_t>(fromColumn), static_cast<uint8_t>(Columns())});
  if (watcher_) watcher_->RowCleared(row);
}

void Video::ScrollUp(Cell fill) {
  if (watcher_) watcher_->BeforeScroll(*this);
  // The ring of owned rows and the sliding window need every row in place.
  Hold(Rows() - 1);
  CloseRun();
  MoveCellsOn(fill);
  owned_.ScrollUp(Columns());
  lowestMarkedRow_ = Rows() - 1;
}

// Moves the window down one row and fills the new bottom row. The buffer takes its whole
// size at the first scroll, and when the window reaches its end it goes back to the start.
void Video::MoveCellsOn(Cell fill) {
  const size_t screen = ScreenCells();
  const auto width = static_cast<size_t>(Columns());
  if (base_ + screen + width > cells_.size()) {
    if (cells_.size() < kScreensHeld * screen) {
      cells_.resize(kScreensHeld * screen);
    } else {
      // The window starts past the buffer's start here, so a forward copy is sound even
      // where the two overlap.
      auto shown = cells_.begin() + static_cast<std::ptrdiff_t>(base_);
      std::copy(shown, shown + static_cast<std::ptrdiff_t>(screen), cells_.begin());
      cursorRowStart_ -= base_;
      base_ = 0;
    }
  }
  base_ += width;
  cursorRowStart_ += width;
  // One row is short enough that a plain loop, which the compiler makes wide, beats the
  // doubling copies' calls.
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(base_ + screen - width), width, fill);
}

void Video::ForgetWrites() {
  owned_.Clear();
  runStart_ = bda_.cursorColumn;
  lowestMarkedRow_ = -1;
}

void Video::AdvanceRowTeletype() {
  if (bda_.cursorRow + 1 < Rows()) {
    MoveCursor(bda_.cursorRow + 1, bda_.cursorColumn);
    return;
  }
  Cell fill{' ', At(Rows() - 1, bda_.cursorColumn).attribute};
  ScrollUp(fill);
}

bool Video::Teletype(uint8_t byte) {
  switch (byte) {
    case 0x07:
      return true;
    case 0x08:
      if (bda_.cursorColumn > 0) MoveCursor(bda_.cursorRow, bda_.cursorColumn - 1);
      return false;
    case 0x0A:
      AdvanceRowTeletype();
      return false;
    case 0x0D:
      MoveCursor(bda_.cursorRow, 0);
      return false;
    default: {
      cells_[cursorRowStart_ + bda_.cursorColumn].character = byte;
      if (bda_.cursorColumn + 1 < Columns()) {
        ++bda_.cursorColumn;
      } else {
        MarkOwned(bda_.cursorRow, {bda_.cursorColumn, static_cast<uint8_t>(Columns())});
        MoveCursor(bda_.cursorRow, 0);
        AdvanceRowTeletype();
      }
      return false;
    }
  }
}

}  // namespace pc::bios
