/*
 * Keeps a copy of the video's top count_ rows and reports which of them have changed since they
 * were last compared. Reset takes the copy, TakeUnshown compares and renews it, and BeforeScroll
 * moves it along with the screen so that the scroll itself doesn't count as a change.
 */
#include "host/terminal/hidden_rows.h"

#include <algorithm>

namespace host::terminal {

using pc::bios::Cell;
using pc::bios::Video;

namespace {

// A row of spaces in one attribute, as a clear or a scroll leaves it, carries nothing to keep.
bool Blank(std::span<const Cell> cells) {
  return std::all_of(cells.begin(), cells.end(), [&](Cell cell) {
    return cell.character == ' ' && cell.attribute == cells.front().attribute;
  });
}

}  // namespace

std::span<Cell> HiddenRows::Seen(int row) {
  return std::span<Cell>(seen_).subspan(static_cast<size_t>(row) * columns_, columns_);
}

void HiddenRows::Reset(const Video& video, int count) {
  count_ = std::clamp(count, 0, video.Rows());
  columns_ = static_cast<size_t>(video.Columns());
  seen_.resize(static_cast<size_t>(count_) * columns_);
  for (int row = 0; row < count_; ++row) {
    std::span<const Cell> cells = video.Row(row);
    std::copy(cells.begin(), cells.end(), Seen(row).begin());
  }
}

// The span returned refers to unshown_, so the next call overwrites it. Rows from below on are
// neither compared nor renewed, and a change there is found by a later call.
std::span<const int> HiddenRows::TakeUnshown(const Video& video, int below) {
  unshown_.clear();
  // A new width makes the old copy useless. Reset takes the present contents as seen, so this call
  // reports no rows.
  if (static_cast<size_t>(video.Columns()) != columns_) Reset(video, count_);
  for (int row = 0; row < std::min(count_, below); ++row) {
    std::span<const Cell> cells = video.Row(row);
    std::span<Cell> seen = Seen(row);
    if (std::equal(cells.begin(), cells.end(), seen.begin())) continue;
    // The copy is renewed before the blank test: a row that went blank is not reported, but text
    // written there later still differs from it.
    std::copy(cells.begin(), cells.end(), seen.begin());
    if (!Blank(cells)) unshown_.push_back(row);
  }
  return unshown_;
}

void HiddenRows::BeforeScroll(const Video& video) {
  if (count_ == 0 || count_ >= video.Rows()) return;
  std::shift_left(seen_.begin(), seen_.end(), static_cast<std::ptrdiff_t>(columns_));
  // The first shown row is about to move up into the last hidden one. Recording it as seen keeps
  // it from being reported there, so this must run while the video is still unscrolled.
  std::span<const Cell> shown = video.Row(count_);
  std::copy(shown.begin(), shown.end(), Seen(count_ - 1).begin());
}

}  // namespace host::terminal
