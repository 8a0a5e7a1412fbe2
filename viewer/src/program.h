#pragma once

#include <cstdint>

#include "fileutil/file_name_text.h"
#include "pc/crt/crt.h"
#include "pc/dos/registers.h"
#include "pc/runtime/runtime.h"

namespace viewer {

// The program's static variables and its routines.
class Program {
 public:
  Program(pc::runtime::Runtime& runtime, pc::crt::Crt& crt) : runtime_(runtime), crt_(crt) {}

  void Run();

 private:
  void ReadCommandLine();
  void WriteMessage(std::string_view text);
  void ShowFile();
  void PutFileChar(pc::runtime::Runtime& runtime, uint8_t ch);
  bool PutPlainRun(pc::runtime::Runtime& runtime);
  void PausePage();
  bool ViewEnded();

  pc::runtime::Runtime& runtime_;
  pc::crt::Crt& crt_;
  fileutil::FileNameText fileName_;
  int16_t lineCount_ = 0;
  pc::runtime::TextFile viewFile_;
  uint8_t currentChar_ = 0;
  // The register record for DOS requests, kept between them as a program's registers are.
  pc::dos::Registers regs_;
};

}  // namespace viewer
