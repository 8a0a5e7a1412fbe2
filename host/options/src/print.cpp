/*
 * Writes a text to standard output and turns a failed write into a message on standard error and a
 * failure status.
 */
#include "host/options/print.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace host::options {

int PrintText(std::string_view programName, std::string_view text) {
  // Cleared first, so that a failure which sets no errno is not reported with a stale reason.
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return 0;
  const int error = errno;
  std::cerr << programName << ": cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kWriteFailedStatus;
}

}  // namespace host::options
