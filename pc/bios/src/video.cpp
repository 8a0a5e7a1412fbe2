#include "pc/bios/video.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pc::bios {

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

namespace {
int ColumnsForMode(uint8_t mode, int configured) {
  return mode <= 1 ? 40 : configured;
}
}  // namespace

Video::Video(int columns, int rows, uint8_t mode)
    : configuredColumns_(std::clamp(columns, 1, kMaxColumns)) {
  bda_.videoMode = mode;
  bda_.columns = static_cast<uint16_t>(ColumnsForMode(mode, configuredColumns_));
  bda_.lastRow = static_cast<uint8_t>(std::clamp(rows, 1, kMaxRows) - 1);
  cells_.assign(static_cast<size_t>(Columns()) * Rows(), Cell{});
  written_.assign(cells_.size(), 0);
}

void Video::SetMode(uint8_t mode) {
  if (watcher_) watcher_->BeforeClear(*this);
  bda_.videoMode = mode;
  bda_.columns = static_cast<uint16_t>(ColumnsForMode(mode, configuredColumns_));
  cells_.assign(static_cast<size_t>(Columns()) * Rows(), Cell{});
  written_.assign(cells_.size(), 1);
  bda_.cursorRow = 0;
  bda_.cursorColumn = 0;
}

void Video::SetCursor(int row, int column) {
  bda_.cursorRow = static_cast<uint8_t>(std::clamp(row, 0, Rows() - 1));
  bda_.cursorColumn = static_cast<uint8_t>(std::clamp(column, 0, Columns() - 1));
}

std::span<const Cell> Video::Row(int row) const {
  return std::span<const Cell>(cells_).subspan(Index(row, 0), static_cast<size_t>(Columns()));
}

void Video::Fill(Cell cell) {
  if (watcher_) watcher_->BeforeClear(*this);
  std::fill(cells_.begin(), cells_.end(), cell);
  std::fill(written_.begin(), written_.end(), uint8_t{1});
}

void Video::FillRow(int row, int fromColumn, Cell cell) {
  auto begin = static_cast<std::ptrdiff_t>(Index(row, fromColumn));
  auto end = static_cast<std::ptrdiff_t>(Index(row, 0) + Columns());
  std::fill(cells_.begin() + begin, cells_.begin() + end, cell);
  std::fill(written_.begin() + begin, written_.begin() + end, uint8_t{1});
  if (watcher_) watcher_->RowCleared(row);
}

void Video::ScrollUp(Cell fill) {
  if (watcher_) watcher_->BeforeScroll(*this);
  auto width = static_cast<std::ptrdiff_t>(Columns());
  std::copy(cells_.begin() + width, cells_.end(), cells_.begin());
  std::fill(cells_.end() - width, cells_.end(), fill);
  std::copy(written_.begin() + width, written_.end(), written_.begin());
  std::fill(written_.end() - width, written_.end(), uint8_t{1});
  // Saturates, so that an endless run whose count nobody takes cannot overflow it.
  if (scrollCount_ < std::numeric_limits<int>::max()) ++scrollCount_;
}

int Video::TakeScrollCount() {
  return std::exchange(scrollCount_, 0);
}

void Video::ForgetWrites() {
  std::fill(written_.begin(), written_.end(), uint8_t{0});
}

void Video::AdvanceRowTeletype() {
  if (bda_.cursorRow + 1 < Rows()) {
    ++bda_.cursorRow;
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
      if (bda_.cursorColumn > 0) --bda_.cursorColumn;
      return false;
    case 0x0A:
      AdvanceRowTeletype();
      return false;
    case 0x0D:
      bda_.cursorColumn = 0;
      return false;
    default:
      PutCharacter(bda_.cursorRow, bda_.cursorColumn, byte);
      if (bda_.cursorColumn + 1 < Columns()) {
        ++bda_.cursorColumn;
      } else {
        bda_.cursorColumn = 0;
        AdvanceRowTeletype();
      }
      return false;
  }
}

}  // namespace pc::bios
