#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/memory.h"
#include "pc/bios/video.h"
#include "pc/dos/console_sink.h"
#include "pc/dos/errors.h"
#include "pc/dos/host_file.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/output_clock.h"
#include "pc/dos/registers.h"

namespace pc::dos {

// Thrown by function 4Ch, unless asked to return: the process has ended and DOS has closed
// its files.
struct ProcessEnded {
  int exitCode;
};

// Failures the host's files are told to meet, each the n-th of its kind in the run, counted
// from 1: an open request, a read of a host file.
struct DosFaults {
  std::optional<uint64_t> openAt;
  std::optional<uint64_t> readAt;
};

// How host files present their line ends to the program: as the bytes stand; every line
// feed that follows no carriage return as CR LF; or, per file, CR LF where the file's first
// chunk holds a line feed and no carriage return before its first Ctrl-Z.
enum class LineEnds { Dos, CrLf, Auto };

// A DOS name the host serves from a descriptor it opened itself: each open of the name reads
// a duplicate of it, so that closing one neither closes nor consumes the host's. Where the
// host's own open failed, every open of the name fails as that open did.
struct HostAlias {
  std::string name;
  int descriptor = -1;
  int openError = 0;  // the host's errno, when it has no descriptor
};

struct DosSetup {
  std::filesystem::path filesFolder = ".";
  // Standard output redirected to this sink; null means the console device.
  std::unique_ptr<OutputSink> standardOutput;
  // Display output to the console goes through this sink instead, when one is given: a
  // machine that makes output fail on cue passes the bytes on to the console from there.
  std::unique_ptr<OutputSink> consoleOutput;
  DosFaults faults;
  LineEnds lineEnds = LineEnds::Dos;
  std::optional<HostAlias> alias;
};

// A read the host failed (not an injected fault): which file, after how many of its bytes.
struct ReadFailure {
  std::string name;
  uint64_t bytesBefore = 0;
  int hostError = 0;
};

constexpr int kHandles = 20;
constexpr uint16_t kPspCommandTail = 0x80;
constexpr size_t kMaxCommandTail = 126;

// The command tail a command interpreter builds from arguments: a leading blank, the
// arguments joined by single blanks, cut to 126 bytes.
std::string BuildCommandTail(const std::vector<std::string>& arguments);

class Dos {
 public:
  Dos(bios::Memory& memory, bios::Video& video, bios::Keyboard& keyboard,
      InterruptTable& interrupts, ansi::AnsiDriver* driver, DosSetup setup);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Points interrupt 21h at this DOS.
  void Install();
  // Builds the program segment prefix with its command tail and the standard handles.
  void CreateProcess(uint16_t pspSegment, const std::vector<std::string>& arguments);

  [[gnu::always_inline]] inline void Dispatch(Registers& regs);
  // Where interrupt 21h's vector points, with this DOS as its context. Inline, with display
  // output's path, so that a caller that finds the vector leading here has the request whole.
  [[gnu::always_inline]] static inline void Entry(void* dos, Registers& regs);

  // Display output (function 02h) of each byte in turn, as many as DOS serves together: the
  // run stops before a request that needs attention, a CR or TAB, and a byte the console's
  // driver takes only through its state machine. Returns how many it served, each exactly
  // as its own request would be.
  size_t DisplayOutputRun(std::span<const uint8_t> bytes);

  // An entry of the open-file table that handles point at.
  struct OpenFile;

  void SetBellHook(std::function<void()> hook) { console_.SetBellHook(std::move(hook)); }
  // Runs while a read waits on a pipe or device with nothing to give yet; DOS itself then
  // looks for Ctrl-C, so that a typed Ctrl-C ends the wait.
  void SetReadWaitHook(std::function<void()> hook) { readWaitHook_ = std::move(hook); }
  // The watch runs when the count of display-output requests reaches `at`; it returns the
  // count at which it wants to run next.
  void SetOutputWatch(uint64_t at, std::function<uint64_t(uint64_t)> watch);
  uint64_t OutputRequests() const { return clock_.Requests(); }
  uint8_t Column() const { return column_; }
  // Hands redirected output to the host now; the machine does so before every key wait.
  void FlushStandardOutput();
  // Closes every handle of the process, as its end does.
  void CloseAllHandles();
  // The first read of the run that the host failed, if any.
  const std::optional<ReadFailure>& FirstReadFailure() const { return readFailure_; }
  // A file read with automatic line ends was presented as CR LF.
  bool AutoChoseCrLf() const { return autoChoseCrLf_; }
  // From now on function 4Ch ends the process and returns, for a caller in the frame that
  // would catch the end, which then has nothing to unwind; the exit code is kept.
  void ReturnAtProcessEnd() { returnAtEnd_ = true; }
  std::optional<int> ExitCode() const { return exitCode_; }

 private:
  using Handler = void (Dos::*)(Registers&);
  static constexpr uint8_t kDisplayOutputFunction = 0x02;
  static const std::array<Handler, 256> kHandlers;
  static const std::array<uint8_t, 256> kColumnSteps;
  // The step of CR and TAB in the column-step table.
  static constexpr uint8_t kMarkedStep = 2;

  // The table's handler for the function in AH; apart from Dispatch, so that display
  // output's test reads AH alone and keeps no copy of it for the table.
  [[gnu::noinline]] void CallHandler(Registers& regs);
  void Encode(Registers& regs, ServiceResult result);
  void UnsupportedFunction(Registers& regs);
  // Inlined into Dispatch, the one place that calls it.
  [[gnu::always_inline]] inline void DisplayOutput(Registers& regs);
  void OpenExisting(Registers& regs);
  void CloseHandle(Registers& regs);
  void ReadHandle(Registers& regs);
  void WriteHandle(Registers& regs);
  void Terminate(Registers& regs);

  ServiceResult Open(const std::string& name, uint8_t accessByte);
  // Opens through the resolving walk: a device, or the host file the walk finds.
  ServiceResult OpenResolved(OpenFile& file, const std::string& name, AccessCode access);
  // Opens the host's alias, the exact name, or what the resolving walk finds, in that order.
  ServiceResult OpenHost(OpenFile& file, const std::string& name, AccessCode access);
  ServiceResult OpenAlias(OpenFile& file, AccessCode access);
  // Chooses the line ends of a file read with automatic line ends, at its first read.
  void ChooseLineEnds(OpenFile& file, WaitHook whileWaiting);
  ServiceResult Close(uint16_t handle);
  void Park(OpenFile& file);
  std::unique_ptr<HostFile> TakeParked(const std::string& name, uint8_t accessCode);
  ServiceResult Read(uint16_t handle, std::span<uint8_t> into);
  HostIo ReadHost(OpenFile& file, std::span<uint8_t> into);
  ServiceResult Write(uint16_t handle, std::span<const uint8_t> bytes);

  OpenFile* FileOf(uint16_t handle);
  std::optional<uint16_t> FreeHandle() const;
  uint16_t AddOpenFile(std::unique_ptr<OpenFile> file);
  std::string AsciizAt(uint16_t segment, uint16_t offset) const;
  // Hands a device error to interrupt 24h; true when the handler said to ignore it.
  bool CriticalErrorIgnored(CriticalError error, bool writing);
  ServiceResult FailHostIo(const HostIo& io, bool writing);

  void CheckCtrlC();
  [[gnu::noinline]] void DisplayOutputAttended(Registers& regs);
  [[gnu::always_inline]] inline void PutDisplayByte(uint8_t byte);
  // A CR or a TAB, the bytes of display output that do more than step the column counter.
  void PutMarkedDisplayByte(uint8_t byte);
  void WhileReadWaits();
  void PutStandardOutput(uint8_t byte);
  // Puts a byte whose column step is counted; inlined into DisplayOutput, where nearly
  // every byte comes.
  [[gnu::always_inline]] inline void PutCounted(uint8_t byte);
  void PutTab();
  void PutOtherOutput(OpenFile& out, uint8_t byte);
  void PutSink(OutputSink& sink, uint8_t byte);
  void PutConsole(uint8_t byte);
  // Handle 1 changes only through open, close and the process's start and end.
  void RefreshStandardOutput();
  ServiceResult ReadConsole(std::span<uint8_t> into);
  void ReadConsoleLine();
  void EchoLineKey(uint8_t character);

  bios::Memory& memory_;
  bios::Video& video_;
  bios::Keyboard& keyboard_;
  InterruptTable& interrupts_;
  ansi::AnsiDriver* driver_;
  DosSetup setup_;
  uint16_t pspSegment_ = 0;
  std::vector<std::unique_ptr<OpenFile>> openFiles_;
  // The host file of the last close, when it was untouched, with the name it was opened by:
  // a program that checks a file by opening and closing it, then opens it again, costs the
  // host one open. Only the open that follows the close may take it; any other drops it.
  std::unique_ptr<HostFile> parkedFile_;
  std::string parkedName_;
  std::function<void()> readWaitHook_;
  std::function<uint64_t(uint64_t)> outputWatch_;
  OutputClock clock_;
  ConsoleSink console_;
  FaultCue openCue_;
  FaultCue readCue_;
  OpenFile* standardOutput_ = nullptr;
  // The ANSI driver while handle 1 is the console, else null: the one test a byte then needs.
  ansi::AnsiDriver* consoleDriver_ = nullptr;
  uint8_t column_ = 0;
  // How each byte moves the column counter (see kColumnSteps), kept in the object, so that a
  // byte's lookup is one load from this DOS with no table address to form.
  std::array<uint8_t, 256> columnSteps_ = kColumnSteps;
  std::string consoleLine_;
  size_t consoleLinePos_ = 0;
  std::optional<ReadFailure> readFailure_;
  bool returnAtEnd_ = false;
  bool autoChoseCrLf_ = false;
  std::optional<int> exitCode_;
};

inline void Dos::Entry(void* dos, Registers& regs) {
  static_cast<Dos*>(dos)->Dispatch(regs);
}

inline void Dos::Dispatch(Registers& regs) {
  // Display output is nearly every request a viewer makes; it is inlined here, where the
  // vector leads, and spared the table.
  if (High(regs.ax) == kDisplayOutputFunction) [[likely]] {
    DisplayOutput(regs);
    return;
  }
  CallHandler(regs);
}

// A request with a key in the ring or a watch due takes the out-of-line path; every other
// one only puts its byte, which is its last act, so it needs no frame of its own.
inline void Dos::DisplayOutput(Registers& regs) {
  if (clock_.Tick()) [[unlikely]] {
    DisplayOutputAttended(regs);
    return;
  }
  PutDisplayByte(LowByteOf(regs.dx));
}

inline void Dos::PutDisplayByte(uint8_t byte) {
  uint8_t step = columnSteps_[byte];
  if (step == kMarkedStep) [[unlikely]] {
    PutMarkedDisplayByte(byte);
    return;
  }
  column_ = static_cast<uint8_t>(column_ + step);
  PutCounted(byte);
}

inline void Dos::PutCounted(uint8_t byte) {
  // The console with the ANSI driver is where nearly every byte goes; the rest take the
  // out-of-line path.
  if (consoleDriver_) [[likely]] {
    consoleDriver_->Write(byte);
    return;
  }
  if (standardOutput_) PutOtherOutput(*standardOutput_, byte);
}

}  // namespace pc::dos
