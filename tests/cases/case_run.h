#pragma once

#include <optional>
#include <string>

#include "host/headless/screen_image.h"
#include "screen_case.h"

namespace vuepage::cases {

struct CaseOutcome {
  host::headless::ScreenImage screen;
  std::optional<int> exitCode;  // empty when the run stopped waiting for a key
  bool vectorsRestored = true;
  bool inputUnchanged = true;
  std::string standardOutput;
};

// Runs the case's bytes through what it names: the program, with its input as a file in a
// fresh folder, or the ANSI driver alone.
CaseOutcome RunCase(const ScreenCase& screenCase);

}  // namespace vuepage::cases
