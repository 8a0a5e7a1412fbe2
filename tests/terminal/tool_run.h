#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace host::terminal::testing {

// Runs a program (found on PATH) and returns what it wrote on standard output.
std::string RunTool(const std::vector<std::string>& arguments);

// The process whose parent is `parent`, or -1 when there is none yet.
pid_t ChildOf(pid_t parent);

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Where the build put the command under test.
std::string VuepageBinary();

// `count` lines "Line NN", each in its own bright foreground with a blue-background part and
// shade glyphs, ended by CR LF, then a Ctrl-Z and bytes that must never show.
std::string ColouredLines(int count);

}  // namespace host::terminal::testing
