#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/screen_image.h"
#include "pc/bios/keyboard.h"
#include "pc/machine/machine.h"

namespace vuepage::cases {

// What a case runs its bytes through: the whole program on a PC, or the ANSI driver alone on
// a text screen, byte by byte as DOS display output hands them over.
enum class Target { Program, Driver };

// The name of the file that holds a program case's input.
inline constexpr const char* kInputName = "ART.ANS";

// The PC a case runs on. A file's settings before its first case are every case's defaults.
struct Settings {
  Target target = Target::Program;
  int rows = 25;
  int columns = 80;
  uint8_t mode = 3;
  bool ansiDriver = true;
  std::optional<host::headless::ScreenImage> start;
  std::optional<std::pair<int, int>> cursor;
  std::optional<std::vector<std::string>> arguments;  // kInputName when not given
  std::vector<pc::machine::ScriptKey> keys;
  std::vector<pc::bios::Key> typeAhead;
  std::optional<uint64_t> ctrlCAfter;
  std::optional<uint64_t> breakAfter;
  bool redirect = false;  // DOS standard output kept in memory instead of the console
};

// An expected exit: a code, or the run stopped waiting for a key no case gave.
struct ExitExpectation {
  std::optional<int> code;
};

struct ScreenCase {
  std::string file;  // the case file's name, for messages
  std::string name;
  int line = 0;  // where `case NAME` stands
  Settings settings;
  std::string input;
  std::optional<host::headless::ScreenImage> screen;
  std::optional<ExitExpectation> exit;
  std::optional<std::string> standardOutput;
};

}  // namespace vuepage::cases
