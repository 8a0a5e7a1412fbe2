#include "host/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::files {

namespace {

bool IsStreamDevice(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode);
}

// The FIFO or character device the name leads to, opened; -1 when it leads elsewhere. The
// descriptor is checked again after the open, so that a name swapped for a regular file in
// between is never written in place.
int OpenStreamDevice(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !IsStreamDevice(info.st_mode)) return -1;
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  if (::fstat(descriptor, &info) != 0 || !IsStreamDevice(info.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& file) : device_(OpenStreamDevice(file)) {
  if (device_ >= 0) return;
  file_ = std::make_unique<NewFile>(file);
  error_ = file_->Error();
}

OutputFile::~OutputFile() {
  if (device_ >= 0) ::close(device_);
}

int OutputFile::Descriptor() const {
  if (device_ >= 0) return device_;
  return file_ ? file_->Descriptor() : -1;
}

bool OutputFile::Finish() {
  if (device_ >= 0) {
    const bool closed = ::close(device_) == 0;
    device_ = -1;
    // A failure has its reason, as the callers show Error() whenever Finish fails.
    if (!closed) error_ = std::strerror(errno);
    return closed;
  }
  if (!file_ || error_) return false;
  if (!file_->Commit()) error_ = file_->Error();
  return !error_;
}

}  // namespace host::files
