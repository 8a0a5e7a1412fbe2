#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/gallery/gallery.h"

namespace host::gallery {

// A folder the gallery writes into, held open: every name under it is one plain name made by
// SafeFileName, and neither a folder nor a file is ever reached through a link.
class OutputFolder {
 public:
  // Makes `path` where it is missing and opens it.
  static OutputFolder Open(const std::filesystem::path& path);
  // Makes the folder `name` inside this one where it is missing; a link or a file in its
  // place is an error.
  OutputFolder Folder(const std::string& name) const;
  // Writes `bytes` as the file `name`: into a new file beside it, renamed over the name when
  // complete, so that a reader never sees half a file and no link is followed.
  void Write(const std::string& name, std::string_view bytes) const;

  const std::filesystem::path& Path() const { return path_; }

 private:
  OutputFolder(std::filesystem::path path, int fd);
  std::filesystem::path path_;
  std::shared_ptr<const int> fd_;
};

}  // namespace host::gallery
