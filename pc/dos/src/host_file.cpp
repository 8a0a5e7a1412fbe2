#include "pc/dos/host_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc::dos {

namespace {

HostIo Fail(DosError error) {
  return HostIo{0, error, true, false, {}};
}
HostIo Critical(CriticalError error) {
  return HostIo{0, {}, true, true, error};
}

HostIo ReadFailed(int error) {
  HostIo io = error == EISDIR ? Fail(DosError::AccessDenied) : Critical(CriticalError::ReadFault);
  io.hostError = error;
  return io;
}

int OpenFlags(AccessCode access) {
  int mode = access == AccessCode::Read    ? O_RDONLY
             : access == AccessCode::Write ? O_WRONLY
                                           : O_RDWR;
  return mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

// A small file gets a chunk that holds it whole and one byte more, so that a short read
// shows its end; a larger file or a pipe the full chunk.
size_t ChunkSize(bool regular, off_t fileSize) {
  constexpr size_t kLeast = 512;
  if (!regular || fileSize < 0) return HostFile::kChunk;
  return std::clamp(static_cast<size_t>(fileSize) + 1, kLeast, HostFile::kChunk);
}

}  // namespace

HostIo OpenFailure(int error) {
  switch (error) {
    case ENOENT:
      return Fail(DosError::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Fail(DosError::PathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return Fail(DosError::AccessDenied);
    case EMFILE:
    case ENFILE:
      return Fail(DosError::TooManyOpenFiles);
    default:
      return Critical(CriticalError::DriveNotReady);
  }
}

std::unique_ptr<HostFile> HostFile::Open(const std::string& path, AccessCode access, HostIo& status,
                                         FaultCue* readCue) {
  int descriptor = ::open(path.c_str(), OpenFlags(access));
  if (descriptor < 0) {
    status = OpenFailure(errno);
    return nullptr;
  }
  // The owner's permission bits decide for every user, root included, so that a file
  // answers the same whoever runs the program.
  struct stat info {};
  bool denied = ::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
                (access != AccessCode::Read && (info.st_mode & S_IWUSR) == 0) ||
                (access != AccessCode::Write && (info.st_mode & S_IRUSR) == 0);
  if (denied) {
    ::close(descriptor);
    status = Fail(DosError::AccessDenied);
    return nullptr;
  }
  // Opened without blocking, so that a pipe with no writer cannot stall the open; a pipe or
  // device stays so, and a read waits for it in slices (see Read).
  status = HostIo{};
  bool regular = S_ISREG(info.st_mode);
  return Made(descriptor, access, Kind{regular, false, std::nullopt},
              ChunkSize(regular, info.st_size), readCue);
}

std::unique_ptr<HostFile> HostFile::Adopt(int descriptor, AccessCode access, HostIo& status,
                                          FaultCue* readCue) {
  if (access != AccessCode::Read) {
    status = Fail(DosError::AccessDenied);
    return nullptr;
  }
  int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    status = OpenFailure(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(own, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(own);
    status = Fail(DosError::AccessDenied);
    return nullptr;
  }
  status = HostIo{};
  Kind kind{S_ISREG(info.st_mode), false, std::nullopt};
  if (kind.regular) {
    off_t at = ::lseek(own, 0, SEEK_CUR);
    kind.offset = at > 0 ? static_cast<uint64_t>(at) : 0;
  } else {
    // The host's descriptor is shared with whoever gave it, so its flags stay as they are.
    kind.blocking = (::fcntl(own, F_GETFL) & O_NONBLOCK) == 0;
  }
  const off_t left = info.st_size - static_cast<off_t>(kind.offset.value_or(0));
  return Made(own, access, kind, ChunkSize(kind.regular, left), readCue);
}

std::unique_ptr<HostFile> HostFile::Made(int descriptor, AccessCode access, Kind kind,
                                         size_t chunkSize, FaultCue* readCue) {
  return std::unique_ptr<HostFile>(new HostFile(descriptor, access, kind, chunkSize, readCue));
}

HostFile::~HostFile() {
  ::close(descriptor_);
}

// A short count tells a DOS program that the file has ended, so one read may span refills of
// the chunk; a host error after some bytes gives those bytes and meets the error next time.
HostIo HostFile::Read(std::span<uint8_t> into, WaitHook whileWaiting) {
  if (readCue_ && readCue_->Due()) return Critical(CriticalError::ReadFault);
  if (!CanRead()) return Fail(DosError::AccessDenied);
  // Nearly every read is served whole from the chunk.
  if (!into.empty() && into.size() <= chunkEnd_ - chunkPos_) {
    std::memcpy(into.data(), chunk_.get() + chunkPos_, into.size());
    chunkPos_ += into.size();
    return HostIo{into.size(), {}, false, false, {}};
  }
  size_t done = 0;
  while (done < into.size()) {
    if (chunkPos_ == chunkEnd_) {
      ssize_t got = FillChunk();
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) {
        // A pipe or device with nothing yet: what is in goes back now, else wait a slice.
        if (done > 0) break;
        WaitReadable(whileWaiting);
        continue;
      }
      if (got < 0 && done > 0) break;
      if (got < 0) return ReadFailed(errno);
      if (got == 0) break;
    }
    size_t count = std::min(into.size() - done, chunkEnd_ - chunkPos_);
    std::memcpy(into.data() + done, chunk_.get() + chunkPos_, count);
    chunkPos_ += count;
    done += count;
    if (regular_ && chunkEnd_ < chunkSize_ && chunkPos_ == chunkEnd_) break;
  }
  return HostIo{done, {}, false, false, {}};
}

std::span<const uint8_t> HostFile::Peek(WaitHook whileWaiting) {
  while (chunkPos_ == chunkEnd_) {
    ssize_t got = FillChunk();
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      WaitReadable(whileWaiting);
      continue;
    }
    if (got <= 0) return {};
  }
  return {chunk_.get() + chunkPos_, chunkEnd_ - chunkPos_};
}

// A blocking pipe or device is read only once it has bytes, or has ended, so that a read
// never stalls the PC; the wait is the one a pipe opened without blocking has.
ssize_t HostFile::FillChunk() {
  if (!chunk_) chunk_.reset(new uint8_t[chunkSize_]);
  if (blocking_ && !ReadableNow()) {
    errno = EAGAIN;
    return -1;
  }
  ssize_t got = offset_
                    ? ::pread(descriptor_, chunk_.get(), chunkSize_, static_cast<off_t>(*offset_))
                    : ::read(descriptor_, chunk_.get(), chunkSize_);
  if (got < 0) return got;
  bytesRead_ += static_cast<uint64_t>(got);
  if (offset_) *offset_ += static_cast<uint64_t>(got);
  chunkPos_ = 0;
  chunkEnd_ = static_cast<size_t>(got);
  return got;
}

bool HostFile::ReadableNow() const {
  pollfd ready{descriptor_, POLLIN, 0};
  return ::poll(&ready, 1, 0) != 0;
}

void HostFile::WaitReadable(WaitHook whileWaiting) const {
  constexpr int kWaitSliceMs = 50;
  pollfd ready{descriptor_, POLLIN, 0};
  ::poll(&ready, 1, kWaitSliceMs);
  whileWaiting();
}

HostIo HostFile::Write(std::span<const uint8_t> bytes) {
  if (!CanWrite()) return Fail(DosError::AccessDenied);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      pollfd ready{descriptor_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (put < 0 && errno == ENOSPC) break;
    if (put < 0) return Critical(CriticalError::WriteFault);
    done += static_cast<size_t>(put);
  }
  return HostIo{done, {}, false, false, {}};
}

bool DescriptorSink::Put(uint8_t byte) {
  buffer_.push_back(byte);
  return buffer_.size() < kBuffer || Flush();
}

bool DescriptorSink::Flush() {
  size_t done = 0;
  bool ok = true;
  while (done < buffer_.size()) {
    ssize_t put = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing and names no error is the device failing.
      if (!failure_) failure_ = WriteFailure{put < 0 ? errno : EIO, written_};
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
    written_ += static_cast<uint64_t>(put);
  }
  buffer_.clear();
  return ok;
}

}  // namespace pc::dos
