#pragma once

#include <span>
#include <vector>

#include "pc/bios/video.h"

namespace host::terminal {

// The PC's top rows that a terminal shorter than the PC cannot show. What the program writes
// there was never on the terminal, so it must reach the scrollback before a scroll or a clear
// takes it away; rows that were shown, or only hold blanks, need not.
class HiddenRows {
 public:
  // The first `count` rows are hidden, and their cells as they stand count as shown.
  void Reset(const pc::bios::Video& video, int count);
  // The hidden rows above `below` that changed since they were last seen and hold more than
  // blanks, top first; from now on they count as shown.
  std::span<const int> TakeUnshown(const pc::bios::Video& video, int below);
  // Before a whole-screen scroll: the hidden rows move up one, and the top visible row,
  // which the terminal showed, becomes the last of them.
  void BeforeScroll(const pc::bios::Video& video);

 private:
  std::span<pc::bios::Cell> Seen(int row);

  int count_ = 0;
  size_t columns_ = 0;
  std::vector<pc::bios::Cell> seen_;
  std::vector<int> unshown_;
};

}  // namespace host::terminal
