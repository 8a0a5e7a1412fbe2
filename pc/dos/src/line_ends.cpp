/*
 * Detects bare line feeds in a file's first bytes and gives reads with a CR put before each. Read
 * serves converted bytes left over from earlier, then loops over host read, Convert and Serve
 * until the buffer is full or the host read comes short.
 */
#include "line_ends.h"

#include <algorithm>
#include <cstring>

namespace pc::dos {

namespace {
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
}  // namespace

bool HasLinuxLineEnds(std::span<const uint8_t> start) {
  if (start.empty()) return false;
  const void* ctrlZ = std::memchr(start.data(), kCtrlZ, start.size());
  const size_t end =
      ctrlZ ? static_cast<size_t>(static_cast<const uint8_t*>(ctrlZ) - start.data()) : start.size();
  return std::memchr(start.data(), kCarriageReturn, end) == nullptr &&
         std::memchr(start.data(), kLineFeed, end) != nullptr;
}

HostIo LfAsCrLf::Read(HostFile& file, std::span<uint8_t> into, WaitHook whileWaiting) {
  size_t done = Serve(into);
  while (done < into.size()) {
    raw_.resize(into.size() - done);
    HostIo io = file.Read(raw_, whileWaiting);
    if (io.failed) {
      if (done > 0) break;
      return io;
    }
    // Conversion can outgrow the buffer: asked for 2 bytes, a raw A, LF becomes three, and the LF
    // waits in ready_ for the next read.
    Convert(std::span<const uint8_t>(raw_.data(), io.count));
    done += Serve(into.subspan(done));
    if (io.count < raw_.size()) break;
  }
  return HostIo{done, {}, false, false, {}};
}

void LfAsCrLf::Convert(std::span<const uint8_t> raw) {
  ready_.erase(0, readyPos_);
  readyPos_ = 0;
  for (uint8_t byte : raw) {
    if (byte == kLineFeed && !afterCr_) ready_ += static_cast<char>(kCarriageReturn);
    ready_ += static_cast<char>(byte);
    // Remembered across calls, so a CR LF pair split between two reads gains no second CR.
    afterCr_ = byte == kCarriageReturn;
  }
}

size_t LfAsCrLf::Serve(std::span<uint8_t> into) {
  size_t count = std::min(into.size(), ready_.size() - readyPos_);
  std::copy_n(ready_.begin() + static_cast<std::ptrdiff_t>(readyPos_), count, into.begin());
  readyPos_ += count;
  return count;
}

}  // namespace pc::dos
