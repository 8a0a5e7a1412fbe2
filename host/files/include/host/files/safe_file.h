#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host::files {

// Every file a command writes goes through here, so that a name in a folder the user named
// cannot be turned against the user: no link standing at the name is ever followed, nothing
// but a regular file is ever opened, and a reader never sees half a file.
//
// How it writes: a new file is made unnamed in the name's folder (O_TMPFILE), written, and
// linked at the name when complete, which never follows what stands there; where the name
// holds a file already, or the folder's file system makes no unnamed files, the new file
// is linked or made beside the name (with O_EXCL and O_NOFOLLOW) and renamed over it. On any
// failure it is removed again and the name keeps what it held. A name held by a symbolic
// link, a directory, a FIFO, a device or a socket is an error with its reason, and the
// link's target is never touched. The folder part of the name is the user's and is followed
// as given. Files are not synced to the disk: the link or the rename is what makes them
// whole to readers.
//
// Use:
//   if (auto reason = host::files::WriteFile(folder / "screen-0001.png", bytes)) {
//     std::cerr << host::files::CannotWrite(folder / "screen-0001.png", *reason) << '\n';
//   }
// or, for a file written piece by piece:
//   host::files::NewFile file(name);
//   if (!file.Error()) file.Write(part1) && file.Write(part2) && file.Commit();
//   if (file.Error()) ... *file.Error() is the reason ...
//
// Every call is safe from several threads at once, each on its own names.

// The message for a file that could not be written, its name shown safely.
std::string CannotWrite(const std::filesystem::path& file, std::string_view reason);

// A file made beside its name and put in its place by Commit; removed if never committed.
class NewFile {
 public:
  explicit NewFile(const std::filesystem::path& file);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // The reason of the first failure, which ends the file: it is removed and every later
  // call fails.
  const std::optional<std::string>& Error() const { return error_; }
  // The new file's descriptor, for a writer of its own; -1 after a failure or the commit.
  int Descriptor() const { return descriptor_; }
  // Appends all of `bytes`; false on failure.
  bool Write(std::string_view bytes);
  // Closes the file and renames it over the name; false on failure.
  bool Commit();
  // Removes the new file and leaves the name as it was.
  void Discard();

 private:
  bool Fail(std::string reason);
  std::string TemporaryName() const;
  bool OpenUnnamed();
  bool OpenNamedTemporary();
  bool NameUnnamed();
  bool CloseLinked();

  int folder_ = -1;
  int descriptor_ = -1;
  bool unnamed_ = false;    // the new file has no name yet
  bool replacing_ = false;  // a regular file held the name when the new file was made
  std::string name_;
  std::string temporary_;
  std::optional<std::string> error_;
};

// Writes `bytes` as `file` through a NewFile; the reason when it could not.
std::optional<std::string> WriteFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace host::files
