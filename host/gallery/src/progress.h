#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>

namespace host::gallery {

// What the gallery tells its user while it runs, from any thread: one line per problem,
// and, on a terminal, a bar of pieces done of the total with the rate and the time left,
// redrawn at most ten times a second and cleared at the end.
class Progress {
 public:
  Progress(std::ostream& out, size_t total, bool showBar);
  void Problem(const std::string& line);
  void PieceDone();
  // Clears the bar.
  void Finish();

 private:
  void DrawBar();
  void ClearBar();
  std::ostream& out_;
  const size_t total_;
  const bool showBar_;
  size_t done_ = 0;
  bool barShown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  std::mutex mutex_;
};

// The bar's text for `done` of `total` pieces after `seconds`, `width` cells of bar.
std::string ProgressLine(size_t done, size_t total, double seconds, int width = 30);

}  // namespace host::gallery
