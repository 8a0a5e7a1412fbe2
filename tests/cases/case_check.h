#pragma once

#include <string>

#include "screen_case.h"

namespace vuepage::cases {

// Runs the case and reports, at its line in `path`, every way the outcome differs from it:
// the screen side by side, the exit code, standard output, and what every run must keep.
void CheckCase(const ScreenCase& screenCase, const std::string& path);

}  // namespace vuepage::cases
