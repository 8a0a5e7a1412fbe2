#include "fileutil/file_exists.h"
#include <utility>

namespace fileutil {

namespace {
constexpr uint8_t kReadAccess = 0;
}

bool FileExists(pc::runtime::Runtime& runtime, FileNameText name) {
  // A name longer than an open takes is refused rather than opened by its first part,
  // which may be another file.
  if (name.Length() > pc::runtime::kMaxFileName) return false;
  pc::runtime::DataFile file;
  runtime.Assign(file, name.View());
  uint8_t savedMode = std::exchange(runtime.FileMode(), kReadAccess);
  runtime.Reset(file);
  runtime.FileMode() = savedMode;
  bool opened = runtime.IoResult() == 0;
  runtime.Close(file);
  runtime.IoResult();
  return opened;
}

}  // namespace fileutil
