/*
 * Serves text files through a buffer and a device driver, and data files through DOS handle calls.
 * Text reads take the bytes from bufPos up to bufEnd, and FillBuffer asks the driver for more once
 * the two meet; text writes store at bufPos and hand the buffer to the driver when it is full and
 * at the end of each Write. Errors are recorded with SetIoError, and text reads and writes do
 * nothing while one is pending. At most one file, plainFile_, has a run of ordinary bytes open,
 * ending at its plainEnd.
 */
#include <cstring>

#include "pc/runtime/runtime.h"

namespace pc::runtime {

namespace {
constexpr uint8_t kLineFeed = 0x0A;
}  // namespace

void Runtime::Assign(TextFile& file, std::string_view name) {
  ClosePlainRun();
  // A file that already has a buffer keeps it, so assigning it again takes no more of the data
  // segment.
  if (!file.buffer) {
    file.bufferOffset = AllocateData(kTextBufferSize);
    file.buffer = memory_.Span(dataSegment_, file.bufferOffset, kTextBufferSize).data();
  }
  file.name.Assign(name);
  file.mode = OpenState::Closed;
  file.driver = dosDriver_.get();
  file.bufPos = 0;
  file.bufEnd = 0;
}

void Runtime::Reset(TextFile& file) {
  ClosePlainRun();
  if (file.mode != OpenState::Closed) Close(file);
  file.bufPos = 0;
  file.bufEnd = 0;
  // Only a successful open sets the mode to Input; without it TextReady refuses the reads that
  // follow.
  if (file.driver->Open(*this, file)) file.mode = OpenState::Input;
}

void Runtime::Close(TextFile& file) {
  ClosePlainRun();
  if (file.mode != OpenState::Input && file.mode != OpenState::Output) {
    SetIoError(static_cast<int>(IoError::FileNotOpen));
    return;
  }
  file.driver->Close(*this, file);
  file.mode = OpenState::Closed;
}

bool Runtime::TextReady(TextFile& file, OpenState mode, IoError notReady) {
  // An error already pending is kept: the call is refused without replacing the first code.
  if (IoErrorPending()) return false;
  if (file.mode == mode) return true;
  SetIoError(static_cast<int>(notReady));
  return false;
}

// A fetch that brings no byte, or fails, is the physical end of the file.
bool Runtime::FillBuffer(TextFile& file) {
  ClosePlainRun();
  file.driver->InOut(*this, file);
  file.ctrlZAt = FindCtrlZ(file, file.bufPos);
  return !IoErrorPending() && file.bufPos < file.bufEnd;
}

uint16_t Runtime::FindCtrlZ(const TextFile& file, uint16_t from) {
  // Without this the length passed to memchr could go below zero. bufEnd stands for "none", so the
  // result can be used directly as the limit of a run.
  if (from >= file.bufEnd) return file.bufEnd;
  const void* found = std::memchr(file.buffer + from, kCtrlZ, file.bufEnd - from);
  return found ? static_cast<uint16_t>(static_cast<const uint8_t*>(found) - file.buffer)
               : file.bufEnd;
}

// The Ctrl-Z is looked at but not consumed, so asking again gives the same answer. A fetch that
// fails also counts as the end.
bool Runtime::Eof(TextFile& file) {
  if (!TextReady(file, OpenState::Input, IoError::NotOpenForInput)) return false;
  if (file.bufPos >= file.bufEnd && !FillBuffer(file)) return true;
  return file.buffer[file.bufPos] == kCtrlZ;
}

bool Runtime::EolnRefilling(TextFile& file) {
  if (!TextReady(file, OpenState::Input, IoError::NotOpenForInput)) return false;
  if (file.bufPos >= file.bufEnd && !FillBuffer(file)) return true;
  // The next byte is only peeked at, so a CR stays in the buffer for ReadLn to consume.
  OpenPlainRun(file);
  uint8_t next = file.buffer[file.bufPos];
  return next == kCarriageReturn || next == kCtrlZ;
}

// Errors and the physical end both give Ctrl-Z, so the byte alone does not tell them apart. A
// Ctrl-Z stored in the file is consumed like any other byte, and reading can go on past it.
uint8_t Runtime::ReadCharRefilling(TextFile& file) {
  if (!TextReady(file, OpenState::Input, IoError::NotOpenForInput)) return kCtrlZ;
  if (file.bufPos >= file.bufEnd && !FillBuffer(file)) return kCtrlZ;
  uint8_t byte = file.buffer[file.bufPos++];
  OpenPlainRun(file);
  return byte;
}

// The bytes before the first CR. At a line's end the run is empty, which needs no search.
size_t Runtime::PlainLength(const uint8_t* begin, size_t length) {
  if (length == 0 || *begin == kCarriageReturn) return 0;
  if (const void* lineEnd = std::memchr(begin, kCarriageReturn, length)) {
    return static_cast<size_t>(static_cast<const uint8_t*>(lineEnd) - begin);
  }
  return length;
}

// The run stops short of the fill's first Ctrl-Z, found once a fill; only a read that
// steps past that Ctrl-Z makes the next one be looked for.
void Runtime::OpenPlainRun(TextFile& file) {
  if (file.ctrlZAt < file.bufPos) file.ctrlZAt = FindCtrlZ(file, file.bufPos);
  // With bufPos 3, ctrlZAt 20 and a CR at 12, the length is 9 and plainEnd becomes 12.
  size_t length = PlainLength(file.buffer + file.bufPos, file.ctrlZAt - file.bufPos);
  if (plainFile_ != &file) ClosePlainRun();
  plainFile_ = &file;
  file.plainEnd = static_cast<uint16_t>(file.bufPos + length);
}

void Runtime::ReadLn(TextFile& file) {
  if (!TextReady(file, OpenState::Input, IoError::NotOpenForInput)) return;
  for (;;) {
    if (file.bufPos >= file.bufEnd && !FillBuffer(file)) return;
    uint8_t byte = file.buffer[file.bufPos];
    // Ctrl-Z is left unread, so Eof still reports the end afterwards.
    if (byte == kCtrlZ) return;
    ++file.bufPos;
    if (byte != kCarriageReturn) continue;
    // The CR may be the last byte of this fill, so the buffer is refilled before looking for its
    // LF. A CR without an LF ends the line too, while an LF alone does not.
    if (file.bufPos >= file.bufEnd && !FillBuffer(file)) return;
    if (file.buffer[file.bufPos] == kLineFeed) ++file.bufPos;
    return;
  }
}

void Runtime::PutText(TextFile& file, uint8_t character) {
  file.buffer[file.bufPos++] = character;
  // The next byte is stored at bufPos without a check, so the driver has to make room here.
  if (file.bufPos == kTextBufferSize) file.driver->InOut(*this, file);
}

void Runtime::EndWrite(TextFile& file) {
  file.driver->Flush(*this, file);
}

void Runtime::Write(TextFile& file, uint8_t character, int width) {
  if (!TextReady(file, OpenState::Output, IoError::NotOpenForOutput)) return;
  for (int pad = 1; pad < width; ++pad) PutText(file, ' ');
  PutText(file, character);
  EndWrite(file);
}

void Runtime::Write(TextFile& file, std::string_view text, int width) {
  if (!TextReady(file, OpenState::Output, IoError::NotOpenForOutput)) return;
  // Text is right-aligned: "abc" in width 5 gets two spaces, and text longer than the width is
  // written whole.
  for (int pad = static_cast<int>(text.size()); pad < width; ++pad) PutText(file, ' ');
  for (char c : text) PutText(file, static_cast<uint8_t>(c));
  EndWrite(file);
}

void Runtime::WriteLn(TextFile& file) {
  Write(file, "\r\n");
}

void Runtime::Assign(DataFile& file, std::string_view name) {
  file.name.Assign(name);
  file.mode = OpenState::Closed;
}

void Runtime::Reset(DataFile& file) {
  if (file.mode != OpenState::Closed) Close(file);
  dos::Registers regs;
  // DOS function 3Dh opens an existing file: the access mode goes in AL, the name's address in
  // DS:DX, and the handle comes back in AX.
  regs.ax = static_cast<uint16_t>(0x3D00 | fileMode_);
  regs.ds = dataSegment_;
  regs.dx = PlaceName(file.name);
  if (!DosCall(regs)) return;
  file.handle = regs.ax;
  file.mode = OpenState::InOut;
}

void Runtime::Close(DataFile& file) {
  if (file.mode == OpenState::Closed) {
    SetIoError(static_cast<int>(IoError::FileNotOpen));
    return;
  }
  dos::Registers regs;
  regs.ax = 0x3E00;
  regs.bx = file.handle;
  DosCall(regs);
  // The file counts as closed whatever DOS answered.
  file.mode = OpenState::Closed;
}

}  // namespace pc::runtime
