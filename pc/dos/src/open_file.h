#pragma once

#include <memory>
#include <string>

#include "line_ends.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_file.h"

namespace pc::dos {

// Where the handle table stands in the PSP, and its mark of a free handle.
constexpr uint16_t kPspJft = 0x18;
constexpr uint8_t kFreeHandle = 0xFF;

// One entry of DOS's open-file table; several handles may share it.
struct Dos::OpenFile {
  enum class Kind { Console, Null, Unattached, Host, Sink };
  Kind kind = Kind::Null;
  int handles = 0;
  std::unique_ptr<HostFile> host;
  std::unique_ptr<LfAsCrLf> lineEnds;  // when the file's bare LFs are presented as CR LF
  // Its line ends are chosen from its first chunk, at its first read.
  bool chooseLineEnds = false;
  std::string name;  // as the program gave it, for the host's reports
};

}  // namespace pc::dos
