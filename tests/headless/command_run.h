#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/temp_folder.h"

namespace vuepage::testing {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Where a run's standard streams come from besides the defaults: standard input from
// /dev/null, standard output and error into files.
struct CommandStreams {
  int input = -1;   // a descriptor for standard input
  int output = -1;  // a descriptor for standard output
  // Run as the user "nobody" when the tests run as root, so that permissions bind.
  bool withoutRights = false;
  // A limit on the size of every file the command writes, as `ulimit -f` sets it; the
  // command itself must meet it as a full disk rather than die of SIGXFSZ.
  std::optional<rlim_t> fileSizeLimit = std::nullopt;
};

// Runs vuepage-pc with the arguments in `folder` (its current directory). A run that takes
// longer than a minute is killed and fails the test, so that a hang cannot stall it.
CommandRun RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                      CommandStreams streams = {});

// Runs `arguments`, the first a program found on PATH or a path, in `folder`, as RunCommand
// runs vuepage-pc with default streams. For the tools around a test (python3, the browser).
CommandRun RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments);

// "Line N\r\n" for N in [from, to].
std::string Lines(int from, int to);

// The screens of a run's output: the text after each "screen N ..." line.
std::vector<std::string> Screens(const std::string& out,
                                 std::vector<std::string>* headers = nullptr);

// Row `row` (0-based) of a text screen.
std::string Row(const std::string& screen, int row);

}  // namespace vuepage::testing
