#include <cstring>
#include <span>

#include "pc/dos/registers.h"
#include "program.h"
#include "viewer/vuepage_main.h"

namespace viewer {

namespace {
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDisplayOutput = 0x02;
}  // namespace

// The main block and the display loop run in the frame the machine enters, so that the
// program's end unwinds as few frames as it can: it sits here beside the loop for that.
[[gnu::always_inline]] inline void Program::Run() {
  runtime_.Start();
  crt_.Start();
  lineCount_ = 0;
  fileName_ = fileutil::FileNameText();
  ReadCommandLine();
  ShowFile();
}

void VuepageMain(pc::runtime::Runtime& runtime, pc::crt::Crt& crt) {
  Program(runtime, crt).Run();
}

// A fetch that failed outside the end-of-file test leaves the reader answering as if more
// followed; the display takes that pending error for the end of the file so it always ends.
bool Program::ViewEnded() {
  return runtime_.Eof(viewFile_) || runtime_.IoErrorPending();
}

[[gnu::always_inline]] inline void Program::ShowFile() {
  runtime_.Assign(viewFile_, fileName_.View());
  runtime_.Reset(viewFile_);
  if (runtime_.IoResult() != 0) {
    WriteMessage(kFileErrorText);
    runtime_.Halt(kExitNormal);
  }
  // The runtime as a local, which no request can change, so the loop need not load it
  // again after every request.
  pc::runtime::Runtime& runtime = runtime_;
  while (!ViewEnded()) {
    while (!runtime.Eoln(viewFile_)) {
      if (PutPlainRun(runtime) && runtime.Eoln(viewFile_)) break;
      currentChar_ = runtime.ReadChar(viewFile_);
      PutFileChar(runtime, currentChar_);
    }
    runtime_.ReadLn(viewFile_);
    runtime_.WriteLn(runtime_.Output());
    if (++lineCount_ == kPageLines) PausePage();
  }
  runtime_.Close(viewFile_);
  crt_.TextColor(pc::crt::kLightGray);
  // The main block's end ends the program with exit code 0, as a Halt(0) would, in the frame
  // that catches the other ends, so nothing is unwound.
}

// A file's characters go to DOS, one request each, so that an ANSI driver on the console
// sees every byte and acts on the escape sequences, and a redirection of standard output
// receives them; a line feed goes through the console library, which writes straight to the
// screen at the same BIOS cursor but passes neither DOS nor the driver. So DOS's column
// counter never sees a line end (tab stops drift after the first line), and a bare line feed
// steps down in the same column.
void Program::PutFileChar(pc::runtime::Runtime& runtime, uint8_t ch) {
  if (ch == kLineFeed) {
    runtime.Write(runtime.Output(), ch, 0);
    return;
  }
  pc::dos::SetHigh(regs_.ax, kDisplayOutput);
  pc::dos::SetLow(regs_.dx, ch);
  runtime.Intr(0x21, regs_);
}

// The bytes of the plain run before its next line feed would each be read and put by
// PutFileChar as a display-output request; the runtime serves them as a run for as long as
// DOS can, and the byte it leaves goes on alone. True when it served any.
bool Program::PutPlainRun(pc::runtime::Runtime& runtime) {
  std::span<const uint8_t> ahead = runtime.PlainRun(viewFile_);
  if (ahead.empty()) return false;
  if (const void* lineFeed = std::memchr(ahead.data(), kLineFeed, ahead.size())) {
    ahead = ahead.first(static_cast<size_t>(static_cast<const uint8_t*>(lineFeed) - ahead.data()));
  }
  const size_t taken = runtime.DisplayOutputRun(ahead);
  if (taken == 0) return false;
  runtime.SkipPlainRun(viewFile_, taken);
  currentChar_ = ahead[taken - 1];
  pc::dos::SetHigh(regs_.ax, kDisplayOutput);
  pc::dos::SetLow(regs_.dx, currentChar_);
  return true;
}

void Program::PausePage() {
  crt_.TextColor(pc::crt::kRed);
  runtime_.WriteLn(runtime_.Output());
  runtime_.Write(runtime_.Output(), kPromptText);
  uint8_t keyCode = crt_.ReadKey();
  if (keyCode == kEscape) {
    runtime_.Close(viewFile_);
    runtime_.Halt(kExitNormal);
  }
  crt_.ClrScr();
  lineCount_ = 0;
}

}  // namespace viewer
