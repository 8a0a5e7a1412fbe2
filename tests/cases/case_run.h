#pragma once

#include <optional>
#include <string>

#include "host/headless/screen_image.h"
#include "host/options/pc_options.h"
#include "screen_case.h"

namespace vuepage::cases {

struct CaseOutcome {
  host::headless::ScreenImage screen;
  std::optional<int> exitCode;  // empty when the run stopped waiting for a key
  bool vectorsRestored = true;
  bool inputUnchanged = true;
  std::string standardOutput;
};

// vuepage-pc's settings of the words, from a machine that shows the bytes as DOS does: the
// cases compare with DOS unless they choose other line ends. Throws host::options::UsageError.
host::options::PcOptions OptionsOf(const PcWords& words);

// Runs the checkpoint's bytes through what the case names: the program, with its input as a
// file in a fresh folder, or the ANSI driver alone.
CaseOutcome RunCheckpoint(Target target, const Checkpoint& checkpoint);

}  // namespace vuepage::cases
