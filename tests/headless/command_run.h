#pragma once

#include <sys/resource.h>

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

struct CommandSetting {
  // Standard output onto this descriptor instead of a file the run's output is read from.
  int outputFd = -1;
  // A limit on the size of every file the command writes, which it meets as a full disk.
  std::optional<rlim_t> fileSizeLimit;

  static CommandSetting OutputOnto(int fd) {
    CommandSetting setting;
    setting.outputFd = fd;
    return setting;
  }
  static CommandSetting FileSizeLimit(std::optional<rlim_t> limit) {
    CommandSetting setting;
    setting.fileSizeLimit = limit;
    return setting;
  }
};

// Runs vuepage-pc with the arguments in `folder` (its current directory), standard input
// from /dev/null, standard output and error into files, or as `setting` says. A run that
// takes longer than a minute is killed and fails the test, so that a hang cannot stall it.
CommandRun RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                      const CommandSetting& setting = {});

}  // namespace vuepage::testing
