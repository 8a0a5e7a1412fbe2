/*
 * Reads the file name from the first command-line parameter, halting with a message when there is
 * none or no such file exists.
 */
#include "program.h"

#include "fileutil/file_exists.h"
#include "viewer/vuepage_main.h"

namespace viewer {

void Program::ReadCommandLine() {
  if (runtime_.ParamCount() == 0) {
    WriteMessage(kUsageText);
    // Reading ParamStr(1) below relies on this ending the run.
    runtime_.Halt(kExitNormal);
  }
  fileName_.Assign(runtime_.ParamStr(1));
  if (fileutil::FileExists(runtime_, fileName_)) return;
  WriteMessage(kFileErrorText);
  runtime_.Halt(kExitNormal);
}

void Program::WriteMessage(std::string_view text) {
  runtime_.WriteLn(runtime_.Output());
  runtime_.Write(runtime_.Output(), text);
  runtime_.WriteLn(runtime_.Output());
}

}  // namespace viewer
