#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace pc::runtime {

class Runtime;
struct TextFile;

constexpr uint16_t kTextBufferSize = 128;
// The most characters of a name that reach a file open; a file variable keeps no more.
constexpr size_t kMaxFileName = 79;

enum class OpenState : uint16_t {
  Closed = 0xD7B0,
  Input = 0xD7B1,
  Output = 0xD7B2,
  InOut = 0xD7B3
};

// Runtime error codes left pending by file operations.
enum class IoError : uint16_t {
  FileNotOpen = 103,
  NotOpenForInput = 104,
  NotOpenForOutput = 105,
  CriticalBase = 150,
};

// How a text file's buffer reaches its device. The runtime's own driver goes through DOS
// handles; the console library installs one for the screen and the keyboard.
class TextDriver {
 public:
  virtual ~TextDriver() = default;
  // False, with the file error pending, when the open failed.
  virtual bool Open(Runtime& runtime, TextFile& file) = 0;
  // Input: refill the buffer. Output: hand out what the buffer holds.
  virtual void InOut(Runtime& runtime, TextFile& file) = 0;
  // Runs at the end of every write statement.
  virtual void Flush(Runtime& runtime, TextFile& file) = 0;
  virtual void Close(Runtime& runtime, TextFile& file) = 0;
};

// A file variable's name, kept in the variable as a DOS program keeps it: at most 79
// characters, the rest cut off.
class FileVariableName {
 public:
  void Assign(std::string_view text) {
    length_ = static_cast<uint8_t>(std::min(text.size(), kMaxFileName));
    std::copy_n(text.begin(), length_, chars_.begin());
  }
  std::string_view View() const { return {chars_.data(), length_}; }
  bool Empty() const { return length_ == 0; }

 private:
  std::array<char, kMaxFileName> chars_{};
  uint8_t length_ = 0;
};

// A text-file variable with its 128-byte buffer in the program's data segment.
struct TextFile {
  uint16_t handle = 0;
  OpenState mode = OpenState::Closed;
  FileVariableName name;
  uint16_t bufferOffset = 0;
  uint8_t* buffer = nullptr;
  uint16_t bufPos = 0;
  uint16_t bufEnd = 0;
  // Where the runtime's plain run in this buffer ends; 0 when the run is elsewhere or closed.
  // Kept in the file, so the common byte's test reads nothing but the file.
  uint16_t plainEnd = 0;
  // The next Ctrl-Z of the bytes held, or bufEnd: found at every fetch, and again once a
  // read steps past it.
  uint16_t ctrlZAt = 0;
  TextDriver* driver = nullptr;
};

// An untyped file: a DOS handle opened with the runtime's file mode.
struct DataFile {
  uint16_t handle = 0;
  OpenState mode = OpenState::Closed;
  FileVariableName name;
};

}  // namespace pc::runtime
