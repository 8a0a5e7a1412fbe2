/*
 * Sets up the program's DOS surroundings, carries its file requests and takes it all down again at
 * the end. Start saves the interrupt vectors that Finish later puts back. File requests go through
 * DosCall, which turns a failure into the one pending error that IoResult hands over and clears.
 * Arguments are read afresh from the PSP at each question.
 */
#include "pc/runtime/runtime.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "dos_text_driver.h"
#include "pc/dos/dos.h"

namespace pc::runtime {

namespace {
constexpr uint8_t kBreakVectors[] = {0x1B, 0x23, 0x24};
constexpr uint16_t kNameArea = kMaxFileName + 1;
}  // namespace

Runtime::Runtime(bios::Memory& memory, dos::InterruptTable& interrupts, uint16_t pspSegment,
                 uint16_t dataSegment)
    : memory_(memory),
      interrupts_(interrupts),
      pspSegment_(pspSegment),
      dataSegment_(dataSegment),
      dosDriver_(std::make_unique<DosTextDriver>()) {
  nameOffset_ = AllocateData(kNameArea);
}

Runtime::~Runtime() = default;

uint16_t Runtime::AllocateData(uint16_t size) {
  // Compared by subtraction, as a 16-bit sum could wrap: with the top at 0xFFF0, 15 bytes still
  // fit and 16 throw.
  if (size > 0xFFFF - dataTop_) throw std::length_error("data segment full");
  uint16_t offset = dataTop_;
  dataTop_ = static_cast<uint16_t>(dataTop_ + size);
  return offset;
}

void Runtime::Start() {
  // The old vectors must be read before the handlers below replace them.
  for (uint8_t number : kBreakVectors) savedVectors_.emplace_back(number, GetIntVec(number));
  SetIntVec(0x23, dos::MakeVector([this](dos::Registers& regs) { CtrlCHandler(regs); }));
  SetIntVec(0x24, dos::MakeVector([this](dos::Registers& regs) { CriticalErrorHandler(regs); }));
  Assign(input_, "");
  Reset(input_);
  Assign(output_, "");
  output_.handle = 1;
  output_.mode = OpenState::Output;
}

void Runtime::CtrlCHandler(dos::Registers&) {
  Halt(255);
}

// Every critical error fails the request that met it; the number is kept so that the
// failed request leaves 150 plus it as the file error.
void Runtime::CriticalErrorHandler(dos::Registers& regs) {
  criticalError_ = dos::Low(regs.di);
  dos::SetLow(regs.ax, 3);
}

bool Runtime::DosCall(dos::Registers& regs) {
  // Cleared first, so that a critical error from an earlier request can't colour this one's code:
  // number 2 during this call gives 152, while other failures keep the code in AX.
  criticalError_ = -1;
  Intr(0x21, regs);
  if (!dos::Carry(regs)) return true;
  int code = regs.ax;
  if (code == static_cast<int>(dos::DosError::FailOnInt24) && criticalError_ >= 0) {
    code = static_cast<int>(IoError::CriticalBase) + criticalError_;
  }
  SetIoError(code);
  return false;
}

// The arguments of the command tail are runs of bytes above 32; only the counted bytes count.
// Walks them, handing each to `visit` with its number from 1, until `visit` says to stop.
template <typename Visit>
void Runtime::ForEachArgument(Visit visit) const {
  uint8_t length = memory_.At(pspSegment_, dos::kPspCommandTail);
  const uint16_t start = dos::kPspCommandTail + 1;
  int number = 0;
  uint16_t i = 0;
  // A tail of " A  BC" gives number 1 at offset 1 with length 1, then number 2 at offset 4 with
  // length 2.
  while (i < length) {
    if (memory_.At(pspSegment_, static_cast<uint16_t>(start + i)) <= 32) {
      ++i;
      continue;
    }
    uint16_t first = i;
    while (i < length && memory_.At(pspSegment_, static_cast<uint16_t>(start + i)) > 32) ++i;
    if (!visit(++number, static_cast<uint16_t>(start + first), static_cast<uint16_t>(i - first)))
      return;
  }
}

int Runtime::ParamCount() const {
  int count = 0;
  ForEachArgument([&](int number, uint16_t, uint16_t) {
    count = number;
    return true;
  });
  return count;
}

std::string Runtime::ParamStr(int index) const {
  std::string argument;
  ForEachArgument([&](int number, uint16_t offset, uint16_t length) {
    // Numbers start at 1, so index 0 matches nothing and gives the empty text too.
    if (number != index) return true;
    for (uint16_t i = 0; i < length; ++i) {
      argument.push_back(
          static_cast<char>(memory_.At(pspSegment_, static_cast<uint16_t>(offset + i))));
    }
    return false;
  });
  return argument;
}

void Runtime::AddExitProc(std::function<void()> procedure) {
  exitProcs_.push_back(std::move(procedure));
}

void Runtime::Finish() {
  if (halting_) return;
  // Set before the exit procedures run, so a Halt inside one goes straight on to function 4Ch.
  halting_ = true;
  while (!exitProcs_.empty()) {
    auto procedure = std::move(exitProcs_.back());
    // Last added runs first. Each is taken off the list before its call, so a procedure may add
    // another, which then runs next.
    exitProcs_.pop_back();
    procedure();
  }
  if (input_.mode != OpenState::Closed) Close(input_);
  if (output_.mode != OpenState::Closed) Close(output_);
  // Given back only after the files are closed, so a critical error during those closes still
  // reaches this runtime's handler.
  for (auto& [number, vector] : savedVectors_) SetIntVec(number, vector);
  savedVectors_.clear();
}

void Runtime::EndPastDos(int exitCode) {
  throw dos::ProcessEnded{exitCode & 0xFF};
}

dos::InterruptVector Runtime::GetIntVec(uint8_t number) const {
  return interrupts_.Get(number);
}

void Runtime::SetIntVec(uint8_t number, dos::InterruptVector vector) {
  interrupts_.Set(number, std::move(vector));
}

int Runtime::IoResult() {
  return std::exchange(ioError_, 0);
}

uint16_t Runtime::PlaceName(const FileVariableName& name) {
  // One 80-byte area serves every name, 79 characters and the zero, so an offset given earlier now
  // points at the new name.
  auto area = memory_.Span(dataSegment_, nameOffset_, kNameArea);
  std::string_view text = name.View();
  std::copy(text.begin(), text.end(), area.begin());
  area[text.size()] = 0;
  return nameOffset_;
}

}  // namespace pc::runtime
