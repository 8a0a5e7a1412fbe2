/*
 * Reads one host file into memory through a single descriptor, so the type check and the reads
 * concern the same file. A failure comes back as a status and a problem, without the bytes read so
 * far.
 */
#include "host_member.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/files/descriptor.h"

namespace host::gallery {
namespace {

constexpr size_t kReadBlock = size_t{64} * 1024;

MemberData Failed(ReadStatus status, std::string problem) {
  MemberData data;
  data.status = status;
  data.problem = std::move(problem);
  return data;
}

}  // namespace

MemberData ReadHostMember(const std::filesystem::path& file, size_t limit) {
  // O_NONBLOCK lets the opening of a pipe with no writer return at once, so that fstat can then
  // turn it down.
  const host::files::Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return Failed(ReadStatus::Damaged, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Failed(ReadStatus::Damaged, "not a file");
  }
  MemberData data;
  // The size is only a hint for the reservation; the loop counts what it really reads, as the file
  // may grow meanwhile.
  data.bytes.reserve(std::min(static_cast<size_t>(info.st_size), limit));
  std::vector<uint8_t> block(kReadBlock);
  for (;;) {
    const ssize_t n = ::read(fd.Get(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(ReadStatus::Damaged, std::strerror(errno));
    if (n == 0) return data;
    // A file of exactly `limit` bytes is complete; one byte more fails it.
    if (data.bytes.size() + static_cast<size_t>(n) > limit) {
      return Failed(ReadStatus::OverBound, "holds more than " + std::to_string(limit) + " bytes");
    }
    data.bytes.insert(data.bytes.end(), block.begin(), block.begin() + n);
  }
}

}  // namespace host::gallery
