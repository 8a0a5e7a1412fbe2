#include <algorithm>
#include <array>
#include <cstring>

#include "open_file.h"
#include "pc/ansi/ansi_driver.h"
#include "pc/dos/dos.h"

namespace pc::dos {

namespace {
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kDelete = 0x7F;
constexpr size_t kConsoleLineMax = 127;

// How a byte other than CR and TAB moves DOS's column counter, without a branch, so that a
// run's sum is a loop the compiler can take many bytes at a time.
constexpr uint8_t ColumnStep(uint8_t byte) {
  return static_cast<uint8_t>((byte >= 0x20 && byte != kDelete) - (byte == kBackspace));
}

// The bytes before the first CR or TAB, which display output does more with than count.
std::span<const uint8_t> BeforeMark(std::span<const uint8_t> bytes) {
  for (uint8_t mark : {kTab, kCarriageReturn}) {
    if (const void* at = std::memchr(bytes.data(), mark, bytes.size())) {
      bytes = bytes.first(static_cast<size_t>(static_cast<const uint8_t*>(at) - bytes.data()));
    }
  }
  return bytes;
}

}  // namespace

// How each byte moves DOS's column counter. CR, which sets it to 0, and TAB, which display
// output expands, are marked instead, so that the one lookup of a byte is also its only test.
const std::array<uint8_t, 256> Dos::kColumnSteps = [] {
  std::array<uint8_t, 256> steps{};
  for (int byte = 0; byte < 0x100; ++byte) steps[byte] = ColumnStep(static_cast<uint8_t>(byte));
  steps[kCarriageReturn] = kMarkedStep;
  steps[kTab] = kMarkedStep;
  return steps;
}();

// Output through a handle counts columns as display output does, but puts a TAB as it is.
void Dos::PutStandardOutput(uint8_t byte) {
  if (byte == kCarriageReturn) {
    column_ = 0;
  } else if (byte != kTab) {
    column_ = static_cast<uint8_t>(column_ + columnSteps_[byte]);
  }
  PutCounted(byte);
}

void Dos::CallHandler(Registers& regs) {
  (this->*kHandlers[High(regs.ax)])(regs);
}

// The watch runs as the request that reaches its count begins, ahead of the byte's output.
// What a watch does (a key typed, a screen painted) only shows at the next request's Ctrl-C
// check or later, so it comes out the same as after the byte.
void Dos::DisplayOutputAttended(Registers& regs) {
  // The request was counted on the way in; it counts after the Ctrl-C check, so a break
  // that ends the program ends it uncounted, and requests of a handler count first.
  clock_.Uncount();
  if (!keyboard_.Empty()) CheckCtrlC();
  clock_.Recount();
  if (clock_.WatchDue()) {
    // The watch may type a key, which the schedule must see.
    const uint64_t next = outputWatch_(clock_.Requests());
    clock_.SetWatchAt(next, !keyboard_.Empty());
  } else {
    clock_.Schedule(!keyboard_.Empty());
  }
  PutDisplayByte(LowByteOf(regs.dx));
}

// Nothing but the driver acts while the run is written, and the driver reads neither the
// column counter nor the count, so both take the run's sum after it.
size_t Dos::DisplayOutputRun(std::span<const uint8_t> bytes) {
  const auto budget =
      static_cast<size_t>(std::min<uint64_t>(bytes.size(), clock_.UnattendedAhead()));
  if (!consoleDriver_ || budget == 0) return 0;
  const size_t taken = consoleDriver_->WriteRun(BeforeMark(bytes.first(budget)));
  uint8_t column = column_;
  for (uint8_t byte : bytes.first(taken)) column = static_cast<uint8_t>(column + ColumnStep(byte));
  column_ = column;
  clock_.CountUnattended(taken);
  return taken;
}

void Dos::PutMarkedDisplayByte(uint8_t byte) {
  if (byte == kTab) {
    PutTab();
    return;
  }
  column_ = 0;
  PutCounted(byte);
}

// A tab is blanks up to the next multiple of 8 of DOS's column counter.
void Dos::PutTab() {
  do {
    PutStandardOutput(' ');
  } while (column_ % 8 != 0);
}

void Dos::WhileReadWaits() {
  if (readWaitHook_) readWaitHook_();
  if (!keyboard_.Empty()) CheckCtrlC();
}

void Dos::CheckCtrlC() {
  auto head = keyboard_.Peek();
  if (!head || head->character != kCtrlC) return;
  keyboard_.Pop();
  Registers regs;
  interrupts_.Call(0x23, regs);
}

void Dos::PutOtherOutput(OpenFile& out, uint8_t byte) {
  switch (out.kind) {
    case OpenFile::Kind::Console:
      if (setup_.consoleOutput) {
        PutSink(*setup_.consoleOutput, byte);
      } else {
        PutConsole(byte);
      }
      return;
    case OpenFile::Kind::Sink:
      PutSink(*setup_.standardOutput, byte);
      return;
    case OpenFile::Kind::Host: {
      HostIo io = out.host->Write(std::span<const uint8_t>(&byte, 1));
      if (io.failed) FailHostIo(io, true);
      return;
    }
    case OpenFile::Kind::Null:
    case OpenFile::Kind::Unattached:
      return;
  }
}

void Dos::PutSink(OutputSink& sink, uint8_t byte) {
  if (!sink.Put(byte)) CriticalErrorIgnored(CriticalError::WriteFault, true);
}

void Dos::PutConsole(uint8_t byte) {
  console_.Put(byte);
}

// Reading CON is DOS's buffered line input: keys are echoed, Backspace takes one back,
// Enter ends the line, which the reads then hand out with CR LF after it.
ServiceResult Dos::ReadConsole(std::span<uint8_t> into) {
  if (into.empty()) return ServiceResult::Ok(0);
  if (consoleLinePos_ >= consoleLine_.size()) ReadConsoleLine();
  size_t count = std::min(into.size(), consoleLine_.size() - consoleLinePos_);
  std::copy_n(consoleLine_.begin() + static_cast<std::ptrdiff_t>(consoleLinePos_), count,
              into.begin());
  consoleLinePos_ += count;
  return ServiceResult::Ok(static_cast<uint16_t>(count));
}

void Dos::ReadConsoleLine() {
  consoleLine_.clear();
  consoleLinePos_ = 0;
  for (;;) {
    bios::Key key = keyboard_.Read();
    uint8_t character = key.character;
    if (character == kCarriageReturn) {
      PutConsole(kCarriageReturn);
      PutConsole(kLineFeed);
      column_ = 0;
      consoleLine_ += "\r\n";
      return;
    }
    if (character == kCtrlC) {
      for (uint8_t byte : {uint8_t{'^'}, uint8_t{'C'}, kCarriageReturn, kLineFeed})
        PutConsole(byte);
      column_ = 0;
      consoleLine_.clear();
      Registers regs;
      interrupts_.Call(0x23, regs);
      continue;
    }
    if (character == kBackspace) {
      if (consoleLine_.empty()) continue;
      bool control = static_cast<uint8_t>(consoleLine_.back()) < 0x20;
      consoleLine_.pop_back();
      for (int i = 0; i < (control ? 2 : 1); ++i) {
        for (uint8_t byte : {kBackspace, uint8_t{' '}, kBackspace}) PutConsole(byte);
        --column_;
      }
      continue;
    }
    if (character == 0 || consoleLine_.size() >= kConsoleLineMax) continue;
    consoleLine_.push_back(static_cast<char>(character));
    EchoLineKey(character);
  }
}

// Control characters echo as a caret and a letter, as DOS shows ^Z.
void Dos::EchoLineKey(uint8_t character) {
  if (character < 0x20) {
    PutConsole('^');
    PutConsole(static_cast<uint8_t>(character + 0x40));
    column_ = static_cast<uint8_t>(column_ + 2);
  } else {
    PutConsole(character);
    ++column_;
  }
}

}  // namespace pc::dos
