// The whole PC: the viewer runs on a machine that the first bytes configure, on a file made of
// the rest, with the keys the header lists. Every run must end (an exit or a key wait with no
// key left), the cursor must be on the screen, and an exit must give 0 or 255 with every
// vector given back.
//
// Header, kHeader bytes:
//   0  flags: bit 0 no ANSI driver, bit 1 standard output kept in memory, bit 2 a fault,
//      bits 3-4 which (open, read, output write), bit 5 Ctrl-C and bit 6 Ctrl-Break after
//      some output, bit 7 a 40-column mode
//   1  rows, 1 + value % 60
//   2  where the fault, Ctrl-C or break falls: the request or byte number, 1 + value
//   3  bits 0-4 the number of keys, bits 5-7 what the command line names
//   4  bits 0-3 how many of the keys are typed ahead before the run; the rest answer waits;
//      bits 4-5 the line ends (DOS, CR LF, automatic); bit 6 the file is handed over by its
//      descriptor under the command line's first name
//   5  start cursor row, 6 start cursor column (each cut to the screen)
//   7  start attribute of every cell
// then two bytes (character, scan) per key, a scan of FFh being the break key; the rest of
// the input is the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine/machine.h"
#include "viewer/vuepage_main.h"

namespace {

constexpr size_t kHeader = 8;
constexpr const char* kFileName = "FUZZ.ANS";

// One folder for the whole process, removed when it exits.
class FilesFolder {
 public:
  FilesFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pc-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~FilesFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FilesFolder(const FilesFolder&) = delete;
  FilesFolder& operator=(const FilesFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Folder() {
  static FilesFolder folder;
  return folder.Path();
}

// What the command line names: the file itself, other spellings of it, devices, and names
// that do not open.
std::vector<std::string> Arguments(uint8_t choice) {
  switch (choice) {
    case 1:
      return {"fuzz.ans"};
    case 2:
      return {"CON"};
    case 3:
      return {"NUL.TXT"};
    case 4:
      return {};
    case 5:
      return {"MISSING.ANS"};
    case 6:
      return {std::string(100, 'A')};
    case 7:
      return {"./", kFileName};
    default:
      return {kFileName};
  }
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// The header's bytes: flags, rows, fault position, key count and arguments, type-ahead
// count, start cursor and attribute.
pc::machine::MachineConfig ConfigOf(const uint8_t* data) {
  const uint8_t flags = data[0];
  const uint64_t at = 1u + data[2];
  pc::machine::MachineConfig config;
  config.rows = 1 + data[1] % 60;
  config.videoMode = (flags & 0x80) ? 1 : 3;
  config.ansiDriver = (flags & 0x01) == 0;
  if (flags & 0x02) config.standardOutput.kind = pc::machine::StandardOutputKind::Memory;
  if (flags & 0x04) {
    switch ((flags >> 3) & 0x03) {
      case 0:
        config.faults.openAt = at;
        break;
      case 1:
        config.faults.readAt = at;
        break;
      default:
        config.faults.outputWriteAt = at;
        break;
    }
  }
  if (flags & 0x20) config.ctrlCAfterOutput = at;
  if (flags & 0x40) config.breakAfterOutput = at;
  config.cursorRow = data[5];
  config.cursorColumn = data[6];
  const int columns = config.videoMode == 1 ? 40 : config.columns;
  config.startCells.assign(static_cast<size_t>(columns) * static_cast<size_t>(config.rows),
                           pc::bios::Cell{' ', data[7]});
  config.filesFolder = Folder();
  config.arguments = Arguments(static_cast<uint8_t>(data[3] >> 5));
  return config;
}

pc::machine::LineEnds LineEndsOf(uint8_t choice) {
  switch (choice) {
    case 0:
      return pc::machine::LineEnds::Dos;
    case 1:
      return pc::machine::LineEnds::CrLf;
    default:
      return pc::machine::LineEnds::Auto;
  }
}

// The file as the front end hands it over: an open descriptor under the first name the
// command line gives, whatever that name is.
void HandOver(pc::machine::MachineConfig& config) {
  const int descriptor = ::open((Folder() / kFileName).c_str(), O_RDONLY | O_CLOEXEC);
  Check(descriptor >= 0);
  pc::machine::HandedFile handed;
  handed.dosName = config.arguments.empty() ? kFileName : config.arguments.front();
  handed.descriptor = std::make_shared<pc::machine::HostDescriptor>(descriptor);
  handed.hostName = kFileName;
  config.handedFile = std::move(handed);
}

// Key pairs after the header: the first ones typed ahead, the rest for the key waits.
void AddKeys(pc::machine::MachineConfig& config, const uint8_t* data, size_t keyCount) {
  const size_t typedAhead = data[4] & 0x0F;
  for (size_t i = 0; i < keyCount; ++i) {
    pc::bios::Key key{data[kHeader + 2 * i], data[kHeader + 2 * i + 1]};
    bool isBreak = key.scan == 0xFF;
    if (i < typedAhead && !isBreak) {
      config.typeAhead.push_back(key);
    } else {
      config.keys.push_back({key, isBreak});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const size_t keyCount = data[3] & 0x1F;
  if (size < kHeader + 2 * keyCount) return 0;
  pc::machine::MachineConfig config = ConfigOf(data);
  AddKeys(config, data, keyCount);

  const uint8_t* file = data + kHeader + 2 * keyCount;
  {
    std::ofstream out(Folder() / kFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file),
              static_cast<std::streamsize>(size - kHeader - 2 * keyCount));
  }

  config.lineEnds = LineEndsOf(static_cast<uint8_t>((data[4] >> 4) & 0x03));
  if (data[4] & 0x40) HandOver(config);
  pc::machine::Machine machine(std::move(config));
  pc::machine::Outcome outcome = machine.Run(viewer::VuepageMain);

  Check(outcome.exitCode.has_value() != outcome.waitingForKey);
  Check(outcome.screen.CursorRow() < outcome.screen.Rows());
  Check(outcome.screen.CursorColumn() < outcome.screen.Columns());
  if (outcome.exitCode) {
    Check(*outcome.exitCode == 0 || *outcome.exitCode == 255);
    Check(outcome.vectorsRestored);
  }
  return 0;
}
