#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"

namespace pc::runtime {
class Runtime;
}
namespace pc::crt {
class Crt;
}

namespace pc::machine {

// The DOS program: it starts the runtime and the console library itself, as a real
// program's start-up code does, and ends only through the runtime's program end.
using Program = std::function<void(runtime::Runtime&, crt::Crt&)>;

// Where DOS standard output goes: the console (CON, through the ANSI driver or the BIOS
// teletype), a byte buffer kept for the outcome, or an open host descriptor.
enum class StandardOutputKind { Console, Memory, HostDescriptor };

struct StandardOutput {
  StandardOutputKind kind = StandardOutputKind::Console;
  int hostDescriptor = -1;
};

// Failures the machine injects, each counted from 1 over the whole run: the n-th open
// request, the n-th read request on a file, the n-th byte written to standard output.
struct Faults {
  std::optional<uint64_t> openAt;
  std::optional<uint64_t> readAt;
  std::optional<uint64_t> outputWriteAt;
};

// A key the machine gives the program at a key wait; the break key is not a key code but
// the keyboard's Ctrl-Break.
struct ScriptKey {
  bios::Key key;
  bool isBreak = false;
};

// How the host's files present their line ends to the program. Dos: the bytes as they
// stand, as on a DOS PC. CrLf: every line feed that follows no carriage return as CR LF, as a
// copy made with text conversion has them. Auto: CrLf for a file whose first chunk (its first
// 64 KB, or the first read of a pipe) holds a line feed and no carriage return before its
// first Ctrl-Z, Dos for every other file.
enum class LineEnds { Dos, CrLf, Auto };

// A host descriptor the front end opened, closed when the last holder lets it go.
class HostDescriptor {
 public:
  explicit HostDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~HostDescriptor();
  HostDescriptor(const HostDescriptor&) = delete;
  HostDescriptor& operator=(const HostDescriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

// A host file the front end opened itself and hands to the program under a DOS name: every
// DOS open of that exact name reads it through a duplicate descriptor, so that the program's
// check by open and close neither closes nor consumes it, and a pipe loses no byte. Without a
// descriptor, every open of the name fails as the host's open did.
struct HandedFile {
  std::string dosName;
  std::shared_ptr<const HostDescriptor> descriptor;
  int openError = 0;     // the host's errno when it could not open the file
  std::string hostName;  // what the host calls it in reports, such as a read error's
  // The file as a host path, for readers of its SAUCE record; empty for a pipe or device.
  std::filesystem::path hostPath;
};

struct MachineConfig {
  int columns = 80;
  int rows = 25;
  uint8_t videoMode = 3;
  // The screen as the program finds it: columns * rows cells, or empty for blanks in 07h.
  std::vector<bios::Cell> startCells;
  int cursorRow = 0;
  int cursorColumn = 0;
  std::filesystem::path filesFolder = ".";
  // Host arguments, joined into the DOS command tail as a command interpreter builds it.
  std::vector<std::string> arguments;
  bool ansiDriver = true;
  std::vector<bios::Key> typeAhead;          // in the type-ahead ring before the program starts
  std::vector<ScriptKey> keys;               // one for each key wait, in order
  std::optional<uint64_t> ctrlCAfterOutput;  // Ctrl-C typed after n output bytes
  std::optional<uint64_t> breakAfterOutput;  // Ctrl-Break pressed after n >= 1 output bytes
  StandardOutput standardOutput;
  Faults faults;
  LineEnds lineEnds = LineEnds::Dos;
  std::optional<HandedFile> handedFile;
};

// The host file the program's first argument names, as this PC's DOS finds it: the first
// word of the command tail, in the files folder, matched without regard to case where no
// name matches exactly; the handed file's host path when it names the handed file. Empty
// when there is no argument, or it names a device, no file, a pipe, or a name too long for
// the program to open.
std::optional<std::filesystem::path> FirstArgumentFile(const MachineConfig& config);

class Machine;

// What a front end plugs into the machine. Every call happens on the program's thread.
class Host {
 public:
  virtual ~Host() = default;
  // The program waits for a key and none is typed ahead. A host may show the screen and
  // push a key or press break; if the ring is still empty afterwards the machine takes the
  // next configured key, or stops the run as waiting for a key.
  virtual void AtKeyWait(Machine& machine) = 0;
  // Called every PollInterval() bytes of DOS output and every 16 console writes (0: never),
  // for a host that paints while output streams, paces it, or feeds keys typed meanwhile;
  // also while a read waits on a pipe or device, whatever the interval.
  virtual uint64_t PollInterval() const { return 0; }
  virtual void Poll(Machine&) {}
  virtual void Bell() {}
};

// Thrown by a host from any of its calls to end the run where it stands, for a way out the
// DOS program does not offer.
struct EndedByHost {};

// A read of a host file that the host itself failed, as a failing disk does; the DOS program
// met it as a critical error. Faults the machine injects are not these.
struct HostReadError {
  std::string name;  // as the program gave it to DOS
  uint64_t bytesBefore = 0;
  int error = 0;  // the host's errno
};

// A write of redirected standard output that the host refused (a full disk, a closed pipe);
// the DOS program lost the bytes as on a failing device. Faults the machine injects are not
// these.
struct HostWriteError {
  int error = 0;  // the host's errno
  uint64_t bytesBefore = 0;
};

struct Outcome {
  std::optional<int> exitCode;  // empty when the run stopped waiting for a key or by the host
  bool waitingForKey = false;
  bool endedByHost = false;
  std::optional<HostReadError> readError;    // the first one of the run
  std::optional<HostWriteError> writeError;  // the first one of the run
  // Automatic line ends found Linux line ends in a file the program read, and presented
  // that file as CR LF.
  bool autoChoseCrLf = false;
  bios::Video screen{80, 25, 3};
  uint8_t attribute = 0x07;    // the console library's current text attribute
  std::string standardOutput;  // the bytes of DOS standard output, when kept in memory
  bool vectorsRestored = false;
};

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs the program once on this PC; a machine runs one program.
  Outcome Run(const Program& program, Host* host = nullptr);

  bios::Video& Video();
  bios::Keyboard& Keyboard();
  uint8_t TextAttribute() const;
  // Bytes written by DOS display output so far.
  uint64_t OutputBytes() const;
  // A Ctrl-C waits in the type-ahead ring, or a Ctrl-Break has not been acted on yet.
  bool BreakWaiting() const;
  // Hands redirected DOS output to the host now, as a front end does before it ends the
  // process itself.
  void FlushOutput();

 private:
  struct Parts;
  void InstallHooks();
  void InstallOutputWatch(uint64_t pollInterval);
  std::unique_ptr<Parts> parts_;
};

}  // namespace pc::machine
