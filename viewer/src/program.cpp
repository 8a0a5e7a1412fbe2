#include "program.h"

#include "fileutil/file_exists.h"
#include "viewer/vuepage.h"

namespace viewer {

// The main block runs in the frame the machine enters, so that the program's end unwinds
// one frame fewer.
[[gnu::always_inline]] inline void Program::Run() {
  runtime_.Start();
  crt_.Start();
  lineCount = 0;
  fileName = fileutil::FileNameText();
  ReadCommandLine();
  ShowFile();
}

void VuepageMain(pc::runtime::Runtime& runtime, pc::crt::Crt& crt) {
  Program(runtime, crt).Run();
}

void Program::ReadCommandLine() {
  if (runtime_.ParamCount() == 0) {
    WriteMessage(kUsageText);
    runtime_.Halt(kExitNormal);
  }
  fileName.Assign(runtime_.ParamStr(1));
  if (fileutil::FileExists(runtime_, fileName)) return;
  WriteMessage(kFileErrorText);
  runtime_.Halt(kExitNormal);
}

void Program::WriteMessage(std::string_view text) {
  runtime_.WriteLn(runtime_.Output());
  runtime_.Write(runtime_.Output(), text);
  runtime_.WriteLn(runtime_.Output());
}

}  // namespace viewer
