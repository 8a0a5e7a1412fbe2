#pragma once

#include "pc/runtime/files.h"

namespace pc::runtime {

// Text files on DOS handles: reads and writes of the whole buffer through functions 3Fh and
// 40h; an output is handed out at the end of every write statement.
class DosTextDriver : public TextDriver {
 public:
  bool Open(Runtime& runtime, TextFile& file) override;
  void InOut(Runtime& runtime, TextFile& file) override;
  void Flush(Runtime& runtime, TextFile& file) override;
  void Close(Runtime& runtime, TextFile& file) override;
};

}  // namespace pc::runtime
