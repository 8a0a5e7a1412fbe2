#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/files/safe_file.h"

namespace host::files {

// A stream of output into a file the user names, as DOS standard output with --stdout. A
// FIFO or a character device at the name (a terminal, /dev/null, or either through a link,
// as /dev/stdout is) is opened as it is: the user chose it, and a FIFO waits for its reader.
// Every other name gets a NewFile, which takes the name when the stream ends, as what a
// shell's > would have left there; until then the name keeps what it held.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& file);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Why the file cannot be written; the descriptor is -1 then.
  const std::optional<std::string>& Error() const { return error_; }
  int Descriptor() const;
  // Ends the stream: a new file takes the name. False with Error() when that failed.
  bool Finish();

 private:
  int device_ = -1;
  std::unique_ptr<NewFile> file_;
  std::optional<std::string> error_;
};

}  // namespace host::files
