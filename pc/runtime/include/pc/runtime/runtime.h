#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/memory.h"
#include "pc/dos/dos.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/registers.h"
#include "pc/runtime/files.h"

namespace pc::runtime {

// The program's runtime library: start and end, the command line from the PSP, text and
// untyped files with the one pending file error, and the Ctrl-C and critical-error handlers.
class Runtime {
 public:
  Runtime(bios::Memory& memory, dos::InterruptTable& interrupts, uint16_t pspSegment,
          uint16_t dataSegment);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Records the command tail, takes over interrupts 23h and 24h, opens Input and Output.
  void Start();

  int ParamCount() const;
  // Argument 1 and up; an index past the count gives the empty text.
  std::string ParamStr(int index) const;

  TextFile& Input() { return input_; }
  TextFile& Output() { return output_; }

  void Assign(TextFile& file, std::string_view name);
  void Reset(TextFile& file);
  void Close(TextFile& file);
  bool Eof(TextFile& file);
  // The display reads every byte through these two; a byte of the plain run is answered
  // here, anything else (a line end, a refill, an error, a closed file) by the full routine.
  bool Eoln(TextFile& file) { return !InPlainRun(file) && EolnRefilling(file); }
  uint8_t ReadChar(TextFile& file) {
    return InPlainRun(file) ? file.buffer[file.bufPos++] : ReadCharRefilling(file);
  }
  // The bytes of the plain run from the file's position on: before each, Eoln answers false,
  // and ReadChar gives it.
  std::span<const uint8_t> PlainRun(const TextFile& file) const {
    if (!InPlainRun(file)) return {};
    return {file.buffer + file.bufPos, static_cast<size_t>(file.plainEnd - file.bufPos)};
  }
  // What `count` ReadChar calls within the plain run do.
  void SkipPlainRun(TextFile& file, size_t count) {
    file.bufPos = static_cast<uint16_t>(file.bufPos + count);
  }
  void ReadLn(TextFile& file);
  void Write(TextFile& file, uint8_t character, int width = 0);
  void Write(TextFile& file, std::string_view text, int width = 0);
  void WriteLn(TextFile& file);

  void Assign(DataFile& file, std::string_view name);
  // Opens the existing file with the access code in FileMode().
  void Reset(DataFile& file);
  void Close(DataFile& file);
  uint8_t& FileMode() { return fileMode_; }

  // Takes the pending file error and clears it.
  int IoResult();
  bool IoErrorPending() const { return ioError_ != 0; }
  void SetIoError(int code) {
    ioError_ = code;
    ClosePlainRun();
  }

  void AddExitProc(std::function<void()> procedure);
  // Ends the program: exit procedures, Input and Output closed, vectors given back, then
  // DOS function 4Ch. Never returns. Always inline (a compiler keeps a call that cannot
  // return out of line otherwise), so that the exception that ends the program
  // has no frame of it to unwind.
  [[noreturn, gnu::always_inline]] void Halt(int exitCode) {
    End(exitCode);
    EndPastDos(exitCode);
  }
  // Halt's work, through DOS's function 4Ch, for the one caller whose DOS returns from it:
  // the main block's end.
  [[gnu::always_inline]] void End(int exitCode) {
    Finish();
    dos::Registers regs;
    regs.ax = static_cast<uint16_t>(0x4C00 | (exitCode & 0xFF));
    Intr(0x21, regs);
  }

  // A DOS request is nearly always answered by DOS itself, whose display output then runs
  // inline here.
  [[gnu::always_inline]] void Intr(uint8_t number, dos::Registers& regs) {
    if (number == kDosInterrupt) {
      interrupts_.CallExpecting<&dos::Dos::Entry>(number, regs);
      return;
    }
    interrupts_.Call(number, regs);
  }
  // A display-output request (function 02h) through interrupt 21h for each byte in turn,
  // as many as DOS serves together while the vector leads to it; the count served. The
  // bytes after them are the caller's to request one by one.
  size_t DisplayOutputRun(std::span<const uint8_t> bytes) {
    void* dos = interrupts_.ContextWhenLeadingTo<&dos::Dos::Entry>(kDosInterrupt);
    return dos ? static_cast<dos::Dos*>(dos)->DisplayOutputRun(bytes) : 0;
  }
  dos::InterruptVector GetIntVec(uint8_t number) const;
  void SetIntVec(uint8_t number, dos::InterruptVector vector);

  uint16_t DataSegment() const { return dataSegment_; }
  // Reserves bytes in the data segment; the program's variables never move.
  uint16_t AllocateData(uint16_t size);

  // A DOS request through interrupt 21h that records a failure as the pending file error,
  // as 150 plus the critical-error number when interrupt 24h failed it. False on failure.
  bool DosCall(dos::Registers& regs);
  // Copies a file variable's name and its zero byte into the data segment for a DOS request;
  // gives the offset.
  uint16_t PlaceName(const FileVariableName& name);

 private:
  static constexpr uint8_t kDosInterrupt = 0x21;
  static constexpr uint8_t kCarriageReturn = 0x0D;
  static constexpr uint8_t kCtrlZ = 0x1A;
  bool InPlainRun(const TextFile& file) const { return file.bufPos < file.plainEnd; }
  // Opens the plain run at the position of a file open for input, with no error pending.
  void OpenPlainRun(TextFile& file);
  static size_t PlainLength(const uint8_t* begin, size_t length);
  // The position of the first Ctrl-Z the buffer holds from `from` on, or its end.
  static uint16_t FindCtrlZ(const TextFile& file, uint16_t from);
  void ClosePlainRun() {
    if (plainFile_) plainFile_->plainEnd = 0;
    plainFile_ = nullptr;
  }
  bool EolnRefilling(TextFile& file);
  uint8_t ReadCharRefilling(TextFile& file);
  bool TextReady(TextFile& file, OpenState mode, IoError notReady);
  bool FillBuffer(TextFile& file);
  template <typename Visit>
  void ForEachArgument(Visit visit) const;
  void PutText(TextFile& file, uint8_t character);
  void EndWrite(TextFile& file);
  // Halt's work before DOS: done once, however many times the program halts.
  void Finish();
  // The end of a program whose interrupt 21h vector returned from function 4Ch.
  [[noreturn]] static void EndPastDos(int exitCode);
  void CtrlCHandler(dos::Registers& regs);
  void CriticalErrorHandler(dos::Registers& regs);

  bios::Memory& memory_;
  dos::InterruptTable& interrupts_;
  uint16_t pspSegment_;
  uint16_t dataSegment_;
  uint16_t dataTop_ = 0;
  uint16_t nameOffset_ = 0;
  std::vector<std::pair<uint8_t, dos::InterruptVector>> savedVectors_;
  std::vector<std::function<void()>> exitProcs_;
  std::unique_ptr<TextDriver> dosDriver_;
  TextFile input_;
  TextFile output_;
  uint8_t fileMode_ = 2;
  int ioError_ = 0;
  // The plain run: the bytes of plainFile_'s buffer from its position up to its plainEnd,
  // none of them a CR or Ctrl-Z, while the file is open for input and no file error is
  // pending. An error, a refill, an assignment, an open or a close ends it; the full routines
  // of Eoln and ReadChar open it again, so the common byte costs one compare. A file variable
  // outlives its use here, as a program's static variables do: closing a run writes to it.
  TextFile* plainFile_ = nullptr;
  int criticalError_ = -1;
  bool halting_ = false;
};

}  // namespace pc::runtime
