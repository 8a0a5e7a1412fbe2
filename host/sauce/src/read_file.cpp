/*
 * Opens a file, checks that it is a regular one, reads its last bytes and hands them to ScanTail
 * with the file's size. Every failure leaves through Fail as a ReadError.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/files/descriptor.h"
#include "host/sauce/sauce.h"
#include "host/text/shown_name.h"

namespace host::sauce {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what) {
  throw ReadError("cannot read '" + host::text::ShownName(file.string()) + "': " + what);
}

}  // namespace

Scan ReadFile(const std::filesystem::path& file) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, so that the S_ISREG test
  // can refuse it.
  const host::files::Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) Fail(file, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) Fail(file, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) Fail(file, "not a file");
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(size, kLongestTail)));
  const uint64_t start = size - tail.size();
  size_t got = 0;
  // pread may return fewer bytes than asked, so the loop goes on from `got`.
  while (got < tail.size()) {
    const ssize_t n =
        ::pread(fd.Get(), tail.data() + got, tail.size() - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(file, std::strerror(errno));
    if (n == 0) break;  // the file shrank meanwhile: its end is where the reading stopped
    got += static_cast<size_t>(n);
  }
  tail.resize(got);
  // The size passed is where the reading ended, not `size`, so that offsets still fit the tail if
  // the file shrank.
  return ScanTail(tail, start + got);
}

}  // namespace host::sauce
