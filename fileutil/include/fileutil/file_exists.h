#pragma once

#include "fileutil/file_name_text.h"
#include "pc/runtime/runtime.h"

namespace fileutil {

// True when the named file can be opened for reading. It opens the file and closes it at
// once, reads and writes nothing, and leaves no file error pending.
bool FileExists(pc::runtime::Runtime& runtime, FileNameText name);

}  // namespace fileutil
