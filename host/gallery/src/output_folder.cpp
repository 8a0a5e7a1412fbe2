#include "output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host::gallery {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) {
  throw OutputError("cannot write '" + path.string() + "': " + what);
}

std::shared_ptr<const int> Hold(int fd) {
  return std::shared_ptr<const int>(new int(fd), [](const int* held) {
    ::close(*held);
    delete held;
  });
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A name beside the final one that no other writer of this process takes at the same time.
std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned long> serial{0};
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".new";
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path path, int fd)
    : path_(std::move(path)), fd_(Hold(fd)) {}

OutputFolder OutputFolder::Open(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) Fail(path, std::strerror(errno));
  return OutputFolder(path, fd);
}

OutputFolder OutputFolder::Folder(const std::string& name) const {
  const std::filesystem::path path = path_ / name;
  if (::mkdirat(*fd_, name.c_str(), 0777) != 0 && errno != EEXIST) Fail(path, std::strerror(errno));
  const int fd = ::openat(*fd_, name.c_str(), kFolderFlags);
  if (fd < 0)
    Fail(path, errno == ENOTDIR || errno == ELOOP ? "not a folder" : std::strerror(errno));
  return OutputFolder(path, fd);
}

void OutputFolder::Write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path path = path_ / name;
  const std::string temporary = TemporaryName(name);
  const int fd =
      ::openat(*fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path, std::strerror(errno));
  const bool written = WriteAll(fd, bytes);
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlinkat(*fd_, temporary.c_str(), 0);
    Fail(path, std::strerror(written ? errno : writeError));
  }
  if (::renameat(*fd_, temporary.c_str(), *fd_, name.c_str()) != 0) {
    const int renameError = errno;
    ::unlinkat(*fd_, temporary.c_str(), 0);
    Fail(path, std::strerror(renameError));
  }
}

}  // namespace host::gallery
