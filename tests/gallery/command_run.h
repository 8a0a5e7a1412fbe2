#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "headless/command_run.h"

namespace vuepage::testing {

// Runs `arguments`, the first a program found on PATH or a path, in `folder`: standard input
// from /dev/null, standard output and error into files of `folder` that are read back and
// removed. For the tools around a test (python3, the browser); vuepage-pc itself runs
// through RunCommand.
CommandRun RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments);

}  // namespace vuepage::testing
