/*
 * Moves a text file's buffer to and from its DOS handle, each request going through
 * Runtime::DosCall, which leaves a failure as the pending file error.
 */
#include "dos_text_driver.h"

#include "pc/runtime/runtime.h"

namespace pc::runtime {

namespace {
constexpr uint16_t kLastStandardHandle = 4;
}

// A text file bound to the empty name is standard input; any other opens read-only, whatever
// the file-mode setting says.
bool DosTextDriver::Open(Runtime& runtime, TextFile& file) {
  if (file.name.Empty()) {
    file.handle = 0;
    return true;
  }
  dos::Registers regs;
  regs.ax = 0x3D00;
  regs.ds = runtime.DataSegment();
  regs.dx = runtime.PlaceName(file.name);
  if (!runtime.DosCall(regs)) return false;
  file.handle = regs.ax;
  return true;
}

void DosTextDriver::InOut(Runtime& runtime, TextFile& file) {
  dos::Registers regs;
  regs.bx = file.handle;
  regs.ds = runtime.DataSegment();
  regs.dx = file.bufferOffset;
  if (file.mode == OpenState::Input) {
    regs.ax = 0x3F00;
    regs.cx = kTextBufferSize;
    file.bufPos = 0;
    // A failed read leaves bufEnd at 0, just as the end of the file does; only the pending error
    // tells them apart.
    file.bufEnd = runtime.DosCall(regs) ? regs.ax : 0;
    return;
  }
  regs.ax = 0x4000;
  regs.cx = file.bufPos;
  file.bufPos = 0;
  // DOS takes a write of zero bytes as an order to cut the file off at its position, so an empty
  // buffer sends no request.
  if (regs.cx != 0) runtime.DosCall(regs);
}

void DosTextDriver::Flush(Runtime& runtime, TextFile& file) {
  if (file.mode == OpenState::Output) InOut(runtime, file);
}

void DosTextDriver::Close(Runtime& runtime, TextFile& file) {
  if (file.mode == OpenState::Output) InOut(runtime, file);
  // Handles 0 to 4 are the ones DOS opens for the process, so they stay open.
  if (file.handle <= kLastStandardHandle) return;
  dos::Registers regs;
  regs.ax = 0x3E00;
  regs.bx = file.handle;
  runtime.DosCall(regs);
}

}  // namespace pc::runtime
