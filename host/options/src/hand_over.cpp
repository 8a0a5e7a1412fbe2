/*
 * Opens a Linux path, or standard input, on behalf of the DOS program and builds the short DOS
 * name it is served under. HandOver makes the name first and then opens, so a failed open still
 * yields a name that GiveToProgram can pass on, with the errno kept beside it. The remaining
 * functions word the messages about the path.
 */
#include "host/options/hand_over.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/text/shown_name.h"

namespace host::options {
namespace {

constexpr std::string_view kStandardInput = "-";
constexpr std::string_view kDosBaseName = "VUEPAGE";
constexpr size_t kMostExtensionBytes = 3;

// Compares plain ASCII ranges, so the locale has no say and bytes from 80h up fail whether char is
// signed or not.
bool ExtensionByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The path's extension where DOS could spell it (one to three letters or digits), upper-cased
// as DOS shows names; a program or a reader of the name may go by it.
std::string DosNameFor(std::string_view path) {
  // "art/pic.ans" gives VUEPAGE.ANS, while "pic.jpeg" gives plain VUEPAGE, its extension being
  // over three bytes.
  std::string name(kDosBaseName);
  const size_t slash = path.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = last.find_last_of('.');
  // A leading dot marks a hidden file, not an extension: ".ans" gives VUEPAGE.
  if (dot == std::string_view::npos || dot == 0) return name;
  const std::string_view extension = last.substr(dot + 1);
  if (extension.empty() || extension.size() > kMostExtensionBytes) return name;
  name += '.';
  for (char c : extension) {
    // One byte that does not fit drops the whole extension, with the part already added: "x.c++"
    // gives VUEPAGE, not VUEPAGE.C.
    if (!ExtensionByte(c)) return std::string(kDosBaseName);
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

// A descriptor of the file, or -1 with errno set. A directory opens on Linux, so it is
// refused here with the reason a reader gives.
int OpenForReading(const std::string& path) {
  // Standard input is duplicated, so that closing the handed descriptor leaves the process's own
  // one open.
  const int descriptor = path == kStandardInput
                             ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                             : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return -1;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    // The errno is saved before close, which may overwrite it. If fstat failed, `info` is still
    // all zero and so is no directory, and fstat's own errno is taken.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

bool IsRegularFile(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

HandedOver HandOver(const std::string& path) {
  HandedOver handed;
  handed.path = path;
  handed.file.dosName = DosNameFor(path == kStandardInput ? std::string_view{} : path);
  handed.file.hostName = path;
  const int descriptor = OpenForReading(path);
  if (descriptor < 0) {
    // Read errno before any other call can change it.
    handed.error = errno;
    handed.file.openError = handed.error;
    return handed;
  }
  handed.file.descriptor = std::make_shared<const pc::machine::HostDescriptor>(descriptor);
  // Only a regular file gets a `hostPath`; standard input, FIFOs and devices go without one.
  if (path != kStandardInput && IsRegularFile(descriptor)) handed.file.hostPath = path;
  return handed;
}

void GiveToProgram(const HandedOver& handed, pc::machine::MachineConfig& config) {
  // Arguments already there move back by one: {"/x"} becomes {"VUEPAGE.ANS", "/x"}. A second call
  // would put the name in twice.
  config.arguments.insert(config.arguments.begin(), handed.file.dosName);
  config.handedFile = handed.file;
}

std::string ShownPath(std::string_view path) {
  // A file really named "-" can be given as "./-", which is then shown as a path.
  if (path == kStandardInput) return "standard input";
  return host::text::ShownName(path);
}

// Only for a failed hand-over: with `error` at 0, strerror would describe a success.
std::string OpenFailureLine(std::string_view program, const HandedOver& handed) {
  return std::string(program) + ": " + ShownPath(handed.path) + ": " + std::strerror(handed.error);
}

std::string LineEndsNote(std::string_view program, std::string_view path) {
  return std::string(program) + ": " + ShownPath(path) +
         " has Linux line ends; paged as CR LF (--line-ends dos shows the DOS view)";
}

}  // namespace host::options
