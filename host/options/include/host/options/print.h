#pragma once

#include <string_view>

namespace host::options {

constexpr int kWriteFailedStatus = 74;

// Writes a command's own text (its help, its version) to standard output; a failed write is
// said on standard error and gives status 74, never a silent success.
int PrintText(std::string_view programName, std::string_view text);

}  // namespace host::options
