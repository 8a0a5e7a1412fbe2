#include "host/files/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "host/text/shown_name.h"

namespace host::files {

namespace {

// Names of new files are tried with fresh random suffixes; a clash this many times over is
// someone filling the folder on purpose.
constexpr int kNameAttempts = 64;
// Keeps a new file's name within the 255 bytes a name may have.
constexpr size_t kMaxNameKept = 200;

std::string Reason(int error) {
  return std::strerror(error);
}

std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link stands at the name (it is not followed)";
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "it is a character device, not a regular file";
  if (S_ISBLK(mode)) return "it is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

bool NamesAFolder(const std::string& name) {
  return name.empty() || name == "." || name == "..";
}

std::string RandomSuffix() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    // Without the kernel's randomness the clock and the thread's stack still differ per call.
    bits = static_cast<uint64_t>(::time(nullptr)) ^ reinterpret_cast<uintptr_t>(&bits);
  }
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i, bits /= 36) suffix += kDigits[bits % 36];
  return suffix;
}

// What stands at the name, looked up once: every lookup in the folder may wait on the
// folder's lock while other threads make files in it.
struct AtTheName {
  std::optional<std::string> refusal;  // why the name cannot be replaced
  // The permissions of the regular file the new one replaces, so that it keeps them as a
  // truncating open would; never its set-user and set-group bits, which belong to the old
  // file's owner.
  std::optional<mode_t> mode;
};

AtTheName Inspect(int folder, const std::string& name) {
  if (NamesAFolder(name)) return {"it is a directory", std::nullopt};
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return {Reason(errno), std::nullopt};
  }
  if (S_ISREG(info.st_mode)) return {std::nullopt, info.st_mode & 0777};
  return {KindOf(info.st_mode), std::nullopt};
}

}  // namespace

std::string CannotWrite(const std::filesystem::path& file, std::string_view reason) {
  return "cannot write '" + host::text::ShownName(file.string()) + "': " + std::string(reason);
}

NewFile::NewFile(const std::filesystem::path& file) : name_(file.filename().string()) {
  folder_ = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    Fail(Reason(errno));
    return;
  }
  const AtTheName standing = Inspect(folder_, name_);
  if (standing.refusal) {
    Fail(*standing.refusal);
    return;
  }
  const std::string stem = "." + name_.substr(0, kMaxNameKept) + ".";
  for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
    temporary_ = stem + RandomSuffix();
    descriptor_ = ::openat(folder_, temporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    const int error = errno;
    temporary_.clear();
    Fail(Reason(error));
    return;
  }
  if (standing.mode) ::fchmod(descriptor_, *standing.mode);
}

NewFile::~NewFile() {
  Discard();
  if (folder_ >= 0) ::close(folder_);
}

bool NewFile::Write(std::string_view bytes) {
  if (error_) return false;
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Fail(Reason(put < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

bool NewFile::Commit() {
  if (error_) return false;
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0) {
    // The file may be short: it must not take the name.
    return Fail(Reason(errno));
  }
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    return Fail(errno == EISDIR ? "it is a directory" : Reason(errno));
  }
  temporary_.clear();
  return true;
}

void NewFile::Discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
}

bool NewFile::Fail(std::string reason) {
  if (!error_) error_ = std::move(reason);
  Discard();
  return false;
}

std::optional<std::string> WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  NewFile made(file);
  if (made.Write(bytes)) made.Commit();
  return made.Error();
}

}  // namespace host::files
