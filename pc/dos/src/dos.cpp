/*
 * Builds a process's DOS state in the machine's memory and serves its INT 21h requests through a
 * handler table indexed by AH. CreateProcess sets up two levels: a handle selects a byte in the
 * PSP, and that byte selects an entry of the open file list. The standard output pointers are
 * cached from these tables, so they are refreshed or cleared when the tables change here. Ending a
 * process flushes output and empties both levels before control leaves.
 */
#include "pc/dos/dos.h"

#include <algorithm>
#include <utility>

#include "open_file.h"
#include "pc/ansi/ansi_driver.h"

namespace pc::dos {

// Each argument brings its own leading blank: A and B give four bytes, " A B"; no arguments give
// an empty tail.
std::string BuildCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const auto& argument : arguments) tail += " " + argument;
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
  return tail;
}

Dos::Dos(bios::Memory& memory, bios::Video& video, bios::Keyboard& keyboard,
         InterruptTable& interrupts, ansi::AnsiDriver* driver, DosSetup setup)
    : memory_(memory),
      video_(video),
      keyboard_(keyboard),
      interrupts_(interrupts),
      driver_(driver),
      setup_(std::move(setup)),
      console_(video, driver),
      openCue_(setup_.faults.openAt),
      readCue_(setup_.faults.readAt) {
  keyboard_.SetArrivalHook([this] { clock_.AttendNext(); });
  // Keys already in the ring came before the hook was set, so they are looked for here.
  clock_.Schedule(!keyboard_.Empty());
}

Dos::~Dos() {
  // The hook holds this object's address and must not outlive it.
  keyboard_.SetArrivalHook(nullptr);
}

const std::array<Dos::Handler, 256> Dos::kHandlers = [] {
  std::array<Handler, 256> handlers{};
  // Filling every entry first lets the table be called without a null test.
  handlers.fill(&Dos::UnsupportedFunction);
  // Display output (02h) never reaches the table: Dispatch takes it first.
  handlers[0x3D] = &Dos::OpenExisting;
  handlers[0x3E] = &Dos::CloseHandle;
  handlers[0x3F] = &Dos::ReadHandle;
  handlers[0x40] = &Dos::WriteHandle;
  handlers[0x4C] = &Dos::Terminate;
  return handlers;
}();

void Dos::Install() {
  interrupts_.Set(0x21, MakeVector(&Dos::Entry, this));
}

// Only AX and the carry flag change; the other flags stay as the caller had them.
void Dos::Encode(Registers& regs, ServiceResult result) {
  if (result.Failed()) {
    regs.ax = result.error;
    regs.flags |= kCarryFlag;
  } else {
    regs.ax = result.value;
    regs.flags &= static_cast<uint16_t>(~kCarryFlag);
  }
}

void Dos::UnsupportedFunction(Registers& regs) {
  Encode(regs, ServiceResult::Fail(DosError::InvalidFunction));
}

void Dos::CreateProcess(uint16_t pspSegment, const std::vector<std::string>& arguments) {
  pspSegment_ = pspSegment;
  auto psp = memory_.Span(pspSegment, 0, 0x100);
  std::fill(psp.begin(), psp.end(), uint8_t{0});
  psp[0] = 0xCD;  // INT 20h, where a program that returns to offset 0 ends
  psp[1] = 0x20;
  std::fill(psp.begin() + kPspJft, psp.begin() + kPspJft + kHandles, kFreeHandle);
  psp[0x32] = kHandles;
  std::string tail = BuildCommandTail(arguments);
  psp[kPspCommandTail] = static_cast<uint8_t>(tail.size());
  std::copy(tail.begin(), tail.end(), psp.begin() + kPspCommandTail + 1);
  // The closing CR is not in the count: the argument X stores 2, a blank, X, then 0Dh.
  psp[kPspCommandTail + 1 + tail.size()] = 0x0D;

  openFiles_.clear();
  // The standard entries, and room for the files a program opens, in one allocation.
  openFiles_.reserve(kHandles);
  auto console = std::make_unique<OpenFile>();
  console->kind = OpenFile::Kind::Console;
  uint8_t consoleIndex = static_cast<uint8_t>(AddOpenFile(std::move(console)));
  uint8_t outputIndex = consoleIndex;
  if (setup_.standardOutput) {
    auto redirected = std::make_unique<OpenFile>();
    redirected->kind = OpenFile::Kind::Sink;
    outputIndex = static_cast<uint8_t>(AddOpenFile(std::move(redirected)));
  }
  auto unattached = std::make_unique<OpenFile>();
  unattached->kind = OpenFile::Kind::Unattached;
  uint8_t auxIndex = static_cast<uint8_t>(AddOpenFile(std::move(unattached)));
  // Indexes follow the order of adding: 0,1,0,2,2 when output is redirected, else 0,0,0,1,1.
  const uint8_t standard[5] = {consoleIndex, outputIndex, consoleIndex, auxIndex, auxIndex};
  for (int handle = 0; handle < 5; ++handle) {
    psp[kPspJft + handle] = standard[handle];
    // Handles sharing an entry are counted on it, so the console starts with 2 or 3.
    ++openFiles_[standard[handle]]->handles;
  }
  RefreshStandardOutput();
}

void Dos::RefreshStandardOutput() {
  standardOutput_ = FileOf(1);
  bool console = standardOutput_ && standardOutput_->kind == OpenFile::Kind::Console;
  // Set only when handle 1 leads to the console and no sink takes its bytes; null makes
  // DisplayOutputRun take nothing.
  consoleDriver_ = console && !setup_.consoleOutput ? driver_ : nullptr;
}

// An emptied slot is reused in place, since the PSP holds indexes that must keep their meaning.
uint16_t Dos::AddOpenFile(std::unique_ptr<OpenFile> file) {
  for (size_t i = 0; i < openFiles_.size(); ++i) {
    if (!openFiles_[i]) {
      openFiles_[i] = std::move(file);
      return static_cast<uint16_t>(i);
    }
  }
  openFiles_.push_back(std::move(file));
  return static_cast<uint16_t>(openFiles_.size() - 1);
}

Dos::OpenFile* Dos::FileOf(uint16_t handle) {
  if (handle >= kHandles) return nullptr;
  // The byte comes from the program's own memory, so it is checked against the list before use.
  uint8_t index = std::as_const(memory_).At(pspSegment_, static_cast<uint16_t>(kPspJft + handle));
  if (index == kFreeHandle || index >= openFiles_.size()) return nullptr;
  return openFiles_[index].get();
}

std::optional<uint16_t> Dos::FreeHandle() const {
  for (uint16_t handle = 0; handle < kHandles; ++handle) {
    if (memory_.At(pspSegment_, static_cast<uint16_t>(kPspJft + handle)) == kFreeHandle) {
      return handle;
    }
  }
  return std::nullopt;
}

std::string Dos::AsciizAt(uint16_t segment, uint16_t offset) const {
  std::string text;
  // DOS takes at most a path's worth of bytes; a name without its zero byte ends there.
  for (uint16_t i = 0; i < 128; ++i) {
    // The offset wraps at 64K within the segment: after FFFFh comes 0000h.
    uint8_t byte = memory_.At(segment, static_cast<uint16_t>(offset + i));
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

// True only when the handler answers 0 in AL; three retries in a row count as a failure.
bool Dos::CriticalErrorIgnored(CriticalError error, bool writing) {
  constexpr int kRetries = 3;
  for (int attempt = 0; attempt < kRetries; ++attempt) {
    // Fresh registers each time, so nothing a handler left behind reaches the next attempt.
    Registers regs;
    regs.ax = writing ? 0x0100 : 0x0000;
    regs.di = static_cast<uint16_t>(error);
    SetLow(regs.ax, 3);  // a missing handler fails the request
    interrupts_.Call(0x24, regs);
    switch (Low(regs.ax)) {
      case 0:
        return true;
      case 1:
        continue;  // a retry meets the same error again; bounded so it cannot spin
      case 2:
        CloseAllHandles();
        throw ProcessEnded{0};
      default:
        return false;
    }
  }
  return false;
}

ServiceResult Dos::FailHostIo(const HostIo& io, bool writing) {
  if (!io.critical) return ServiceResult::Fail(io.error);
  // An ignored error looks to the program like a success that moved zero bytes.
  if (CriticalErrorIgnored(io.criticalError, writing)) return ServiceResult::Ok(0);
  return ServiceResult::Fail(DosError::FailOnInt24);
}

void Dos::Terminate(Registers& regs) {
  CloseAllHandles();
  exitCode_ = Low(regs.ax);
  if (returnAtEnd_) return;
  throw ProcessEnded{Low(regs.ax)};
}

void Dos::CloseAllHandles() {
  FlushStandardOutput();
  auto psp = memory_.Span(pspSegment_, 0, 0x100);
  std::fill(psp.begin() + kPspJft, psp.begin() + kPspJft + kHandles, kFreeHandle);
  openFiles_.clear();
  parkedFile_.reset();
  // Both caches go with the list, as this one points into an entry just destroyed.
  standardOutput_ = nullptr;
  consoleDriver_ = nullptr;
}

void Dos::FlushStandardOutput() {
  if (setup_.standardOutput) setup_.standardOutput->Flush();
}

void Dos::SetOutputWatch(uint64_t at, std::function<uint64_t(uint64_t)> watch) {
  outputWatch_ = std::move(watch);
  // A waiting key is passed along so that rescheduling for the watch does not postpone its Ctrl-C
  // check.
  clock_.SetWatchAt(at, !keyboard_.Empty());
}

}  // namespace pc::dos
