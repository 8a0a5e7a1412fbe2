#include "pc/machine/machine.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "pc/ansi/ansi_driver.h"
#include "pc/bios/memory.h"
#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/runtime/runtime.h"

namespace pc::machine {

namespace {
constexpr uint16_t kPspSegment = 0x0800;
constexpr uint16_t kDataSegment = 0x1000;
constexpr bios::Key kCtrlCKey{0x03, 0x2E};
constexpr uint64_t kConsoleWritesPerPoll = 16;

// Thrown out of a key wait when no key is left to give: the run stops where it stands.
struct KeysExhausted {};

// Passes bytes on to another sink, but loses the n-th, counted from 1, as a failing device
// would: the machine's write fault.
class FailingSink : public dos::OutputSink {
 public:
  FailingSink(std::unique_ptr<dos::OutputSink> next, uint64_t failAt)
      : next_(std::move(next)), failAt_(failAt) {}
  bool Put(uint8_t byte) override { return ++count_ != failAt_ && next_->Put(byte); }
  bool Flush() override { return next_->Flush(); }

 private:
  std::unique_ptr<dos::OutputSink> next_;
  uint64_t failAt_;
  uint64_t count_ = 0;
};

std::unique_ptr<dos::OutputSink> FailingAt(std::optional<uint64_t> failAt,
                                           std::unique_ptr<dos::OutputSink> sink) {
  if (!failAt) return sink;
  return std::make_unique<FailingSink>(std::move(sink), *failAt);
}

dos::LineEnds DosLineEnds(LineEnds lineEnds) {
  switch (lineEnds) {
    case LineEnds::CrLf:
      return dos::LineEnds::CrLf;
    case LineEnds::Auto:
      return dos::LineEnds::Auto;
    case LineEnds::Dos:
      break;
  }
  return dos::LineEnds::Dos;
}

// The sink of redirected output, noting the memory or descriptor sink it made.
struct MadeSink {
  std::unique_ptr<dos::OutputSink> sink;
  dos::MemorySink* memory = nullptr;
  dos::DescriptorSink* descriptor = nullptr;
};

MadeSink MakeSink(const StandardOutput& output) {
  switch (output.kind) {
    case StandardOutputKind::Memory: {
      auto sink = std::make_unique<dos::MemorySink>();
      auto* memory = sink.get();
      return {std::move(sink), memory, nullptr};
    }
    case StandardOutputKind::HostDescriptor: {
      auto sink = std::make_unique<dos::DescriptorSink>(output.hostDescriptor);
      auto* descriptor = sink.get();
      return {std::move(sink), nullptr, descriptor};
    }
    case StandardOutputKind::Console:
      break;
  }
  return {};
}
}  // namespace

struct Machine::Parts {
  explicit Parts(MachineConfig machineConfig)
      : config(std::move(machineConfig)), video(config.columns, config.rows, config.videoMode) {
    if (config.ansiDriver) driver = std::make_unique<ansi::AnsiDriver>(video);
    dos::DosSetup setup;
    // Nothing asks the machine's copy after this; a path's copy parses it again.
    setup.filesFolder = std::move(config.filesFolder);
    if (auto redirected = MakeSink(config.standardOutput); redirected.sink) {
      memorySink = redirected.memory;
      descriptorSink = redirected.descriptor;
      setup.standardOutput = FailingAt(config.faults.outputWriteAt, std::move(redirected.sink));
    } else if (config.faults.outputWriteAt) {
      auto console = std::make_unique<dos::ConsoleSink>(video, driver.get());
      consoleSink = console.get();
      setup.consoleOutput = FailingAt(config.faults.outputWriteAt, std::move(console));
    }
    setup.faults = {config.faults.openAt, config.faults.readAt};
    setup.lineEnds = DosLineEnds(config.lineEnds);
    if (const auto& handed = config.handedFile) {
      setup.alias = dos::HostAlias{
          handed->dosName, handed->descriptor ? handed->descriptor->Get() : -1, handed->openError};
    }
    dos = std::make_unique<dos::Dos>(memory, video, keyboard, interrupts, driver.get(),
                                     std::move(setup));
    runtime = std::make_unique<runtime::Runtime>(memory, interrupts, kPspSegment, kDataSegment);
    crt = std::make_unique<crt::Crt>(video, keyboard, *runtime);
  }

  MachineConfig config;
  bios::Memory memory;
  bios::Video video;
  bios::Keyboard keyboard;
  dos::InterruptTable interrupts;
  std::unique_ptr<ansi::AnsiDriver> driver;
  dos::MemorySink* memorySink = nullptr;
  dos::DescriptorSink* descriptorSink = nullptr;
  dos::ConsoleSink* consoleSink = nullptr;  // the console behind a failing sink, if any
  std::unique_ptr<dos::Dos> dos;
  std::unique_ptr<runtime::Runtime> runtime;
  std::unique_ptr<crt::Crt> crt;
  Host* host = nullptr;
  size_t nextKey = 0;
  uint64_t nextPoll = 0;
  uint64_t consoleWrites = 0;
  bool ran = false;
};

Machine::Machine(MachineConfig config) : parts_(std::make_unique<Parts>(std::move(config))) {
  auto& p = *parts_;
  if (p.config.startCells.size() ==
      static_cast<size_t>(p.video.Rows()) * static_cast<size_t>(p.video.Columns())) {
    for (int row = 0; row < p.video.Rows(); ++row) {
      for (int column = 0; column < p.video.Columns(); ++column) {
        p.video.Put(
            row, column,
            p.config.startCells[static_cast<size_t>(row) * static_cast<size_t>(p.video.Columns()) +
                                static_cast<size_t>(column)]);
      }
    }
  }
  // The start screen is what was there before the program, not something it wrote.
  p.video.ForgetWrites();
  p.video.SetCursor(p.config.cursorRow, p.config.cursorColumn);
}

Machine::~Machine() = default;

HostDescriptor::~HostDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bios::Video& Machine::Video() {
  return parts_->video;
}
bios::Keyboard& Machine::Keyboard() {
  return parts_->keyboard;
}
uint8_t Machine::TextAttribute() const {
  return parts_->crt->TextAttr();
}
uint64_t Machine::OutputBytes() const {
  return parts_->dos->OutputRequests();
}
bool Machine::BreakWaiting() const {
  return parts_->keyboard.Holds(kCtrlCKey.character) || parts_->crt->BreakPending();
}
void Machine::FlushOutput() {
  parts_->dos->FlushStandardOutput();
}

namespace {

void GiveKey(Machine& machine, Host* host, const std::vector<ScriptKey>& keys, size_t& nextKey) {
  if (host) host->AtKeyWait(machine);
  if (!machine.Keyboard().Empty()) return;
  if (nextKey >= keys.size()) throw KeysExhausted{};
  const ScriptKey& next = keys[nextKey++];
  if (next.isBreak) {
    machine.Keyboard().PressBreak();
  } else {
    machine.Keyboard().Push(next.key);
  }
}

// The next output count at which something is due: a scripted Ctrl-C or break, or a poll.
uint64_t NextOutputEvent(const MachineConfig& config, uint64_t now, uint64_t nextPoll) {
  uint64_t next = UINT64_MAX;
  for (const auto& at : {config.ctrlCAfterOutput, config.breakAfterOutput}) {
    if (at && *at > now) next = std::min(next, *at);
  }
  if (nextPoll > now) next = std::min(next, nextPoll);
  return next == UINT64_MAX ? 0 : next;
}

// How a run ended: by the program's exit, waiting for a key, or ended by the host.
struct Ending {
  std::optional<int> exitCode;
  bool waitingForKey = false;
  bool endedByHost = false;
};

// Runs the program until it ends, however that comes about. Kept out of the machine's run,
// so that the frame that catches the program's end has few call sites for the unwinder to
// search.
[[gnu::noinline]] Ending RunToEnd(const Program& program, runtime::Runtime& runtime, crt::Crt& crt,
                                  dos::Dos& dos) {
  Ending ending;
  try {
    program(runtime, crt);
    // The main block has returned: the program ends in this frame, so DOS may return from
    // function 4Ch, and the commonest end unwinds nothing.
    dos.ReturnAtProcessEnd();
    runtime.End(0);
    ending.exitCode = dos.ExitCode().value_or(0);
  } catch (const dos::ProcessEnded& ended) {
    ending.exitCode = ended.exitCode;
  } catch (const KeysExhausted&) {
    ending.waitingForKey = true;
  } catch (const EndedByHost&) {
    ending.endedByHost = true;
  }
  return ending;
}

std::optional<HostWriteError> WriteErrorOf(const dos::DescriptorSink* sink) {
  if (!sink || !sink->FirstFailure()) return std::nullopt;
  return HostWriteError{sink->FirstFailure()->hostError, sink->FirstFailure()->bytesBefore};
}

// The handed file is reported by the host's name for it, which the user knows.
std::optional<HostReadError> ReadErrorOf(const dos::Dos& dos, const MachineConfig& config) {
  const auto& failure = dos.FirstReadFailure();
  if (!failure) return std::nullopt;
  const bool handed = config.handedFile && failure->name == config.handedFile->dosName;
  return HostReadError{handed ? config.handedFile->hostName : failure->name, failure->bytesBefore,
                       failure->hostError};
}

}  // namespace

// The keyboard's waits and break, the bell and DOS's read waits reach the host.
void Machine::InstallHooks() {
  auto& p = *parts_;
  p.keyboard.SetWaitHook([this, &p] {
    // Whoever reads the redirected output sees all of it while the program waits.
    p.dos->FlushStandardOutput();
    GiveKey(*this, p.host, p.config.keys, p.nextKey);
  });
  p.keyboard.SetBreakHook([&p] {
    dos::Registers regs;
    p.interrupts.Call(0x1B, regs);
  });
  auto bell = [&p] {
    if (p.host) p.host->Bell();
  };
  p.dos->SetBellHook(bell);
  if (p.consoleSink) p.consoleSink->SetBellHook(bell);
  p.dos->SetReadWaitHook([this, &p] {
    p.dos->FlushStandardOutput();
    if (p.host) p.host->Poll(*this);
  });
  if (p.driver) p.driver->SetBellHook(bell);
}

// The scripted Ctrl-C and break and the host's polls, at their counts of display output; a
// host that polls is also asked every so many console writes.
void Machine::InstallOutputWatch(uint64_t pollInterval) {
  auto& p = *parts_;
  p.nextPoll = pollInterval;
  auto atOutput = [this, &p, pollInterval](uint64_t now) {
    if (p.config.ctrlCAfterOutput == now) p.keyboard.Push(kCtrlCKey);
    if (p.config.breakAfterOutput == now) p.keyboard.PressBreak();
    if (pollInterval != 0 && now >= p.nextPoll) {
      p.nextPoll = now + pollInterval;
      p.host->Poll(*this);
    }
    return NextOutputEvent(p.config, now, p.nextPoll);
  };
  if (pollInterval != 0) {
    p.crt->SetWriteHook([this, &p] {
      if (++p.consoleWrites % kConsoleWritesPerPoll == 0) p.host->Poll(*this);
    });
  }
  p.dos->SetOutputWatch(NextOutputEvent(p.config, 0, p.nextPoll), atOutput);
}

Outcome Machine::Run(const Program& program, Host* host) {
  auto& p = *parts_;
  if (p.ran) throw std::logic_error("a machine runs one program");
  // A break before any output would come before the console library owns the break key.
  if (p.config.breakAfterOutput == 0u) throw std::invalid_argument("break after 0 bytes");
  p.ran = true;
  p.host = host;
  InstallHooks();
  InstallOutputWatch(host ? host->PollInterval() : 0);
  for (const auto& key : p.config.typeAhead) p.keyboard.Push(key);
  if (p.config.ctrlCAfterOutput == 0u) p.keyboard.Push(kCtrlCKey);
  p.dos->Install();
  p.dos->CreateProcess(kPspSegment, p.config.arguments);
  p.interrupts.Mark();

  const Ending ending = RunToEnd(program, *p.runtime, *p.crt, *p.dos);
  p.dos->FlushStandardOutput();
  // Made whole here, so that its screen is a copy of the PC's and never a blank one first.
  return Outcome{
      .exitCode = ending.exitCode,
      .waitingForKey = ending.waitingForKey,
      .endedByHost = ending.endedByHost,
      .readError = ReadErrorOf(*p.dos, p.config),
      .writeError = WriteErrorOf(p.descriptorSink),
      .autoChoseCrLf = p.dos->AutoChoseCrLf(),
      .screen = p.video,
      .attribute = p.crt->TextAttr(),
      .standardOutput = p.memorySink ? p.memorySink->Bytes() : std::string(),
      .vectorsRestored = ending.exitCode.has_value() && p.interrupts.RestoredSinceMark(),
  };
}

}  // namespace pc::machine
