#include "host/headless/whole_piece.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "host/files/descriptor.h"
#include "typer/type_file.h"

namespace host::headless {

namespace {

// Where the host's open descriptors have names that open them again: a piece is handed to
// the PC's DOS as its descriptor's number in this folder, whatever its own name or length.
constexpr const char* kDescriptorFolder = "/proc/self/fd";

// The piece reached its screen's bottom and would scroll the top row away: the run stops
// with the screen as it stands, the rows above all kept.
class BottomWatch : public pc::bios::VideoWatcher {
 public:
  void BeforeScroll(const pc::bios::Video&) override {
    reached = true;
    throw pc::machine::EndedByHost{};
  }
  void BeforeClear(const pc::bios::Video&) override {}
  void RowCleared(int) override {}

  bool reached = false;
};

WholePiece DrawDescriptor(int fd, const WholePieceSettings& settings) {
  WholePieceSettings named = settings;
  named.machine.filesFolder = kDescriptorFolder;
  named.machine.arguments = {std::to_string(fd)};
  return DrawWholePiece(named);
}

}  // namespace

WholePiece DrawWholePiece(const WholePieceSettings& settings) {
  pc::machine::MachineConfig config = settings.machine;
  config.rows = std::clamp(settings.maxRows, 1, pc::bios::kMaxScreenRows);
  config.startCells.clear();
  config.cursorRow = 0;
  config.cursorColumn = 0;
  config.keys.clear();
  config.typeAhead.clear();
  config.ctrlCAfterOutput.reset();
  config.breakAfterOutput.reset();
  config.standardOutput = {};
  BottomWatch watch;
  pc::machine::Machine machine(std::move(config));
  machine.Video().Watch(&watch);
  pc::machine::Outcome outcome = machine.Run(typer::TypeMain);
  outcome.screen.Watch(nullptr);

  WholePiece piece;
  piece.cutShort = watch.reached;
  piece.notOpened = outcome.exitCode == typer::kExitNoFile;
  piece.readError = outcome.readError;
  piece.autoChoseCrLf = outcome.autoChoseCrLf;
  const int rows = piece.cutShort ? outcome.screen.Rows() : outcome.screen.LowestWrittenRow() + 1;
  piece.screen = TopRowsOf(outcome.screen, outcome.attribute, rows);
  return piece;
}

WholePiece DrawWholePiece(const std::filesystem::path& file, const WholePieceSettings& settings) {
  const host::files::Descriptor fd(
      ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  // Only a regular file has an end a reader can count on; a FIFO's writer could stall it.
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    WholePiece piece;
    piece.notOpened = true;
    piece.screen = BlankScreen(settings.machine.columns, 1);
    return piece;
  }
  WholePiece piece = DrawDescriptor(fd.Get(), settings);
  // DOS knew the file by its descriptor's number; the caller knows it by its path.
  if (piece.readError) piece.readError->name = file.string();
  return piece;
}

WholePiece DrawWholePiece(std::span<const uint8_t> bytes, const WholePieceSettings& settings) {
  const host::files::Descriptor fd(::memfd_create("vuepage-piece", MFD_CLOEXEC));
  if (fd.Get() < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw std::system_error(errno, std::generic_category(), "memfd write");
    done += static_cast<size_t>(wrote);
  }
  return DrawDescriptor(fd.Get(), settings);
}

}  // namespace host::headless
