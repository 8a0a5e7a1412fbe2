#include "output_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/files/safe_file.h"

namespace host::gallery {
namespace {

// Makes the folder where it is missing; what stands at the name must then be a folder
// itself, never a link to one.
void MakeFolder(const std::filesystem::path& path, bool followLink) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    throw OutputError(host::files::CannotWrite(path, std::strerror(errno)));
  }
  struct stat info {};
  const int status = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (status != 0) throw OutputError(host::files::CannotWrite(path, std::strerror(errno)));
  if (!S_ISDIR(info.st_mode)) throw OutputError(host::files::CannotWrite(path, "not a folder"));
}

}  // namespace

OutputFolder OutputFolder::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (!path.parent_path().empty()) std::filesystem::create_directories(path.parent_path(), ec);
  // OUT is the user's: a link the user put there is followed as given.
  MakeFolder(path, true);
  return OutputFolder(path);
}

OutputFolder OutputFolder::Folder(const std::string& name) const {
  OutputFolder folder(path_ / name);
  MakeFolder(folder.path_, false);
  return folder;
}

void OutputFolder::Write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  if (const auto reason = host::files::WriteFile(file, bytes)) {
    throw OutputError(host::files::CannotWrite(file, *reason));
  }
}

}  // namespace host::gallery
