#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/gallery/gallery.h"

namespace host::gallery {

// A folder the gallery writes into: every name under it is one plain name made by
// SafeFileName, and no folder of it is ever a link.
class OutputFolder {
 public:
  // Makes `path` where it is missing; it must then be a folder.
  static OutputFolder Open(const std::filesystem::path& path);
  // Makes the folder `name` inside this one where it is missing; a link or a file in its
  // place is an error, never followed.
  OutputFolder Folder(const std::string& name) const;
  // Writes `bytes` as the file `name` through the safe writer. Throws OutputError.
  void Write(const std::string& name, std::string_view bytes) const;

  const std::filesystem::path& Path() const { return path_; }

 private:
  explicit OutputFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace host::gallery
