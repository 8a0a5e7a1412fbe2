#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/errors.h"

namespace pc::dos {

enum class AccessCode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// How a host operation ended, in DOS terms: a count, a DOS error, or a critical error (an
// I/O error of the device, which DOS hands to interrupt 24h).
struct HostIo {
  size_t count = 0;
  DosError error{};
  bool failed = false;
  bool critical = false;
  CriticalError criticalError = CriticalError::GeneralFailure;
  int hostError = 0;  // the host's errno, when the host failed the operation
};

// How DOS reports a host open that failed with the host's errno.
HostIo OpenFailure(int error);

// Counts the requests of one kind over a run and tells when the one planned to fail comes,
// the n-th counted from 1; without a plan none does.
class FaultCue {
 public:
  explicit FaultCue(std::optional<uint64_t> at = std::nullopt) : at_(at.value_or(0)) {}
  // Counts one request; true when it is the planned one.
  bool Due() { return ++count_ == at_; }

 private:
  uint64_t at_;
  uint64_t count_ = 0;
};

// What a read runs while it waits on a pipe or device: a plain call with its context, so that
// a read that never waits, nearly every read, builds nothing for it.
struct WaitHook {
  void (*call)(void*) = nullptr;
  void* context = nullptr;
  void operator()() const {
    if (call) call(context);
  }
};

// A host file opened by DOS. Reads come from a large host-side chunk, so that the program's
// small DOS reads do not each cost a system call.
class HostFile {
 public:
  // The most one host read asks for.
  static constexpr size_t kChunk = size_t{64} * 1024;

  // Every read of the file counts on `readCue`, when given, and the due one fails as a
  // device's read fault.
  static std::unique_ptr<HostFile> Open(const std::string& path, AccessCode access, HostIo& status,
                                        FaultCue* readCue = nullptr);
  // A file the host opened itself, read through a duplicate of its descriptor: a regular
  // file from where the descriptor stands, without moving it; a pipe or device as it
  // comes. It is opened for reading only.
  static std::unique_ptr<HostFile> Adopt(int descriptor, AccessCode access, HostIo& status,
                                         FaultCue* readCue = nullptr);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // A pipe or device with nothing to read yet is waited on in short slices, calling
  // `whileWaiting` after each, so that keys and signals are still answered; once some bytes
  // are in, the read returns what is there.
  HostIo Read(std::span<uint8_t> into, WaitHook whileWaiting = {});
  // The bytes a read would give next, without handing them out: what is in the chunk, or
  // else one host read's worth, waited for as a read waits. Empty at the file's end or at a
  // host error, which the next read meets again.
  std::span<const uint8_t> Peek(WaitHook whileWaiting = {});
  HostIo Write(std::span<const uint8_t> bytes);
  bool CanRead() const { return access_ != AccessCode::Write; }
  // Bytes the host has given so far; every one of them has been handed out or is in the chunk.
  uint64_t BytesRead() const { return bytesRead_; }
  // A regular file opened for reading that has given no byte yet: opening its name again
  // would give a file in the same state.
  bool Untouched() const { return regular_ && access_ == AccessCode::Read && bytesRead_ == 0; }
  bool CanWrite() const { return access_ != AccessCode::Read; }

 private:
  struct Kind {
    bool regular = false;
    // A pipe or device whose descriptor blocks: it is asked whether it has bytes first.
    bool blocking = false;
    // A regular file shared with the host is read at an offset of its own from here, so
    // that its reads never move the host's descriptor.
    std::optional<uint64_t> offset;
  };
  static std::unique_ptr<HostFile> Made(int descriptor, AccessCode access, Kind kind,
                                        size_t chunkSize, FaultCue* readCue);
  HostFile(int descriptor, AccessCode access, Kind kind, size_t chunkSize, FaultCue* readCue)
      : descriptor_(descriptor),
        access_(access),
        regular_(kind.regular),
        blocking_(kind.blocking),
        chunkSize_(chunkSize),
        readCue_(readCue),
        offset_(kind.offset) {}
  void WaitReadable(WaitHook whileWaiting) const;
  bool ReadableNow() const;
  // One host read into the chunk: the count, or -1 with errno set.
  ssize_t FillChunk();
  int descriptor_;
  AccessCode access_;
  // A short read of a regular file is its end for now; a pipe may still bring more.
  bool regular_;
  bool blocking_;
  size_t chunkSize_;
  FaultCue* readCue_;
  std::unique_ptr<uint8_t[]> chunk_;  // not cleared: a read overwrites what it hands out
  size_t chunkPos_ = 0;
  size_t chunkEnd_ = 0;
  uint64_t bytesRead_ = 0;
  std::optional<uint64_t> offset_;
};

// Redirected standard output: bytes are gathered and handed to the host in large writes.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // False when the host refused bytes; they are lost, as on a failing device.
  virtual bool Put(uint8_t byte) = 0;
  virtual bool Flush() = 0;
};

// The first write a host descriptor refused: the host's errno and the bytes it had taken.
struct WriteFailure {
  int hostError = 0;
  uint64_t bytesBefore = 0;
};

class DescriptorSink : public OutputSink {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorSink() override { Flush(); }
  bool Put(uint8_t byte) override;
  bool Flush() override;
  // Kept for the host to report after the run; the program only lost the bytes.
  const std::optional<WriteFailure>& FirstFailure() const { return failure_; }

 private:
  static constexpr size_t kBuffer = size_t{64} * 1024;
  int descriptor_;
  std::vector<uint8_t> buffer_;
  uint64_t written_ = 0;
  std::optional<WriteFailure> failure_;
};

class MemorySink : public OutputSink {
 public:
  bool Put(uint8_t byte) override {
    bytes_.push_back(static_cast<char>(byte));
    return true;
  }
  bool Flush() override { return true; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace pc::dos
