#include "typer/type_file.h"
#include "pc/dos/registers.h"

namespace typer {

namespace {

constexpr uint8_t kDisplayOutput = 0x02;

void WriteMessage(pc::runtime::Runtime& runtime, std::string_view text) {
  runtime.Write(runtime.Output(), text);
  runtime.WriteLn(runtime.Output());
}

// A fetch that failed leaves the reader answering as if more followed; the pending error is
// taken for the end of the file so that the loop always ends.
bool Ended(pc::runtime::Runtime& runtime, pc::runtime::TextFile& file) {
  return runtime.Eof(file) || runtime.IoErrorPending();
}

void PutByte(pc::runtime::Runtime& runtime, pc::dos::Registers& regs, uint8_t byte) {
  pc::dos::SetHigh(regs.ax, kDisplayOutput);
  pc::dos::SetLow(regs.dx, byte);
  runtime.Intr(0x21, regs);
}

// Each line's bytes come from the reader's plain run, and the CR that ends it is read and
// written as a byte of its own.
void TypeBytes(pc::runtime::Runtime& runtime, pc::runtime::TextFile& file) {
  pc::dos::Registers regs;
  while (!Ended(runtime, file)) {
    while (!runtime.Eoln(file)) PutByte(runtime, regs, runtime.ReadChar(file));
    if (Ended(runtime, file)) break;
    PutByte(runtime, regs, runtime.ReadChar(file));
  }
}

}  // namespace

void TypeMain(pc::runtime::Runtime& runtime, pc::crt::Crt& crt) {
  runtime.Start();
  crt.Start();
  if (runtime.ParamCount() == 0) {
    WriteMessage(runtime, kMissingNameText);
    runtime.Halt(kExitNoFile);
  }
  pc::runtime::TextFile file;
  runtime.Assign(file, runtime.ParamStr(1));
  runtime.Reset(file);
  if (runtime.IoResult() != 0) {
    WriteMessage(runtime, kNotFoundText);
    runtime.Halt(kExitNoFile);
  }
  TypeBytes(runtime, file);
  runtime.Close(file);
  runtime.IoResult();
}

}  // namespace typer
