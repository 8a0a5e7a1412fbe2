/*
 * Reports problems and a progress bar on one stream that several threads share. The public methods
 * take the mutex and then call DrawBar and ClearBar, which rely on it being held and take no lock
 * themselves. barShown_ records whether a bar occupies the current line, so that a problem's text
 * replaces it instead of running on behind it.
 */
#include "progress.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace host::gallery {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Duration(double seconds) {
  // Rounded before the split, so 59.6 seconds give "1:00" and not "0:60". Minutes run past 59: an
  // hour is "60:00".
  const long long whole = std::llround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::string ProgressLine(size_t done, size_t total, double seconds, int width) {
  const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  // Rounds down: 7 of 8 at width 30 is 26.25, so 26 filled cells and 4 empty ones. `done` must not
  // exceed `total`, or the count of empty cells turns negative.
  const int filled = static_cast<int>(share * width);
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(width - filled), '-') + "] ";
  line += std::to_string(done) + "/" + std::to_string(total) + " pieces";
  // Without time or a finished piece there is no rate to divide by. Later, 20 of 80 pieces in 10
  // seconds make 2.0/s and "0:30 left".
  if (seconds <= 0.0 || done == 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  char figures[64];
  std::snprintf(figures, sizeof figures, "  %.1f/s  ", rate);
  return line + figures + Duration(static_cast<double>(total - done) / rate) + " left";
}

Progress::Progress(std::ostream& out, size_t total, bool showBar)
    : out_(out), total_(total), showBar_(showBar), start_(std::chrono::steady_clock::now()) {}

void Progress::Problem(const std::string& line) {
  const std::lock_guard lock(mutex_);
  ClearBar();
  out_ << line << '\n';
  if (showBar_) DrawBar();
  out_.flush();
}

void Progress::PieceDone() {
  const std::lock_guard lock(mutex_);
  ++done_;
  if (!showBar_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first bar and the one for the last piece are drawn regardless of the interval, so the
  // count does not stop short of the total.
  if (barShown_ && now - lastDrawn_ < kRedrawInterval && done_ < total_) return;
  DrawBar();
  out_.flush();
}

void Progress::Finish() {
  const std::lock_guard lock(mutex_);
  ClearBar();
  out_.flush();
}

void Progress::DrawBar() {
  lastDrawn_ = std::chrono::steady_clock::now();
  const std::chrono::duration<double> elapsed = lastDrawn_ - start_;
  // The erase sequence removes what a longer earlier bar left to the right.
  out_ << '\r' << ProgressLine(done_, total_, elapsed.count()) << "\x1b[K";
  barShown_ = true;
}

void Progress::ClearBar() {
  if (barShown_) out_ << "\r\x1b[K";
  barShown_ = false;
}

}  // namespace host::gallery
