#include "host/files/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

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

// Whether this process can name its unnamed files: linkat reaches one through its
// descriptor's name under /proc.
bool CanLinkUnnamedFiles() {
  static const bool kCan = [] {
    struct stat info {};
    return ::stat("/proc/self/fd", &info) == 0 && S_ISDIR(info.st_mode);
  }();
  return kCan;
}

// Links the unnamed file open at `descriptor` as `name` in the folder: 0, or the error,
// EEXIST where anything stands at the name (which is never followed).
int LinkUnnamed(int descriptor, int folder, const std::string& name) {
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  return ::linkat(AT_FDCWD, path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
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
  replacing_ = standing.mode.has_value();
  if (!OpenUnnamed() && !OpenNamedTemporary()) return;
  if (standing.mode) ::fchmod(descriptor_, *standing.mode);
}

std::string NewFile::TemporaryName() const {
  return "." + name_.substr(0, kMaxNameKept) + "." + RandomSuffix();
}

// Where the folder's file system makes unnamed files, the new file has no name until it is
// whole, and making it takes no lock on the folder that other writers in it wait for.
bool NewFile::OpenUnnamed() {
  if (!CanLinkUnnamedFiles()) return false;
  descriptor_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  unnamed_ = descriptor_ >= 0;
  return unnamed_;
}

bool NewFile::OpenNamedTemporary() {
  for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
    temporary_ = TemporaryName();
    descriptor_ = ::openat(folder_, temporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ >= 0) return true;
  const int error = errno;
  temporary_.clear();
  return Fail(Reason(error));
}

// A free name the unnamed file takes at once; otherwise it is linked beside the name, to be
// renamed over it as a named new file is.
bool NewFile::NameUnnamed() {
  unnamed_ = false;
  if (!replacing_) {
    const int error = LinkUnnamed(descriptor_, folder_, name_);
    if (error == 0) return CloseLinked();
    if (error != EEXIST) return Fail(Reason(error));
  }
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    temporary_ = TemporaryName();
    error = LinkUnnamed(descriptor_, folder_, temporary_);
  }
  if (error == 0) return true;
  temporary_.clear();
  return Fail(Reason(error));
}

// The file took its name before its close; a close that fails takes the name away again,
// which held nothing before.
bool NewFile::CloseLinked() {
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) == 0) return true;
  const int error = errno;
  ::unlinkat(folder_, name_.c_str(), 0);
  return Fail(Reason(error));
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
  if (unnamed_ && !NameUnnamed()) return false;
  if (temporary_.empty()) return true;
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
