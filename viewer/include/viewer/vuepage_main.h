#pragma once

#include <string_view>

#include "pc/crt/crt.h"
#include "pc/runtime/runtime.h"

namespace viewer {

constexpr std::string_view kUsageText = "VUEPAGE [filename]";
constexpr std::string_view kFileErrorText = "Bad or Missing Filename.";
constexpr std::string_view kPromptText = "Press a key. <ESC> to exit.";
constexpr int kPageLines = 22;
constexpr int kExitNormal = 0;

// The program: shows the file named on the command line one page at a time. It starts the
// runtime and the console itself and ends only through the runtime's program end.
void VuepageMain(pc::runtime::Runtime& runtime, pc::crt::Crt& crt);

}  // namespace viewer
