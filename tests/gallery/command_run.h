#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vuepage::testing {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `arguments` (the first a program found on PATH or a path) in `folder`, standard input
// from /dev/null, standard output and error into files of `folder` that are read back and
// removed.
CommandRun RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments);

}  // namespace vuepage::testing
