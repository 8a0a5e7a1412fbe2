#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/host_file.h"

namespace pc::dos {

// A file's first bytes say it has Linux line ends: a line feed and no carriage return
// before its first Ctrl-Z.
bool HasLinuxLineEnds(std::span<const uint8_t> start);

// Presents every line feed of a host file that follows no carriage return as CR LF, as a
// copy made with text conversion has it; the file itself is never changed.
class LfAsCrLf {
 public:
  // Fills `into` as the host file's own read does: short only where the file has ended
  // for now, or at a host error after some bytes, which the next read meets.
  HostIo Read(HostFile& file, std::span<uint8_t> into, WaitHook whileWaiting);

 private:
  void Convert(std::span<const uint8_t> raw);
  size_t Serve(std::span<uint8_t> into);

  std::vector<uint8_t> raw_;
  std::string ready_;  // converted bytes not yet handed out
  size_t readyPos_ = 0;
  bool afterCr_ = false;
};

}  // namespace pc::dos
