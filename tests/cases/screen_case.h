#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/screen_image.h"

namespace vuepage::cases {

// What a case runs its bytes through: the whole program on a PC, or the ANSI driver alone on
// a text screen, byte by byte as DOS display output hands them over.
enum class Target { Program, Driver };

// The name of the file that holds a program case's input.
inline constexpr const char* kInputName = "ART.ANS";

// The PC as vuepage-pc's command line says it: its option words, then the DOS arguments.
struct PcWords {
  std::vector<std::string> options;
  std::optional<std::vector<std::string>> arguments;  // kInputName when not given
};

// An expected exit: a code, or the run stopped waiting for a key no case gave.
struct ExitExpectation {
  std::optional<int> code;
};

// One row's glyphs as the text snapshot writes them, trailing blanks left out.
struct RowCheck {
  int row = 0;
  std::string text;
};

struct CellCheck {
  int row = 0;
  int column = 0;
  uint8_t character = 0;
  uint8_t attribute = 0;
};

// The input so far run on the settings so far, and what must then hold: a whole screen or
// parts of one, the exit, standard output, the lines the file makes towards a page.
struct Checkpoint {
  int line = 0;  // where its first expectation stands
  PcWords words;
  std::optional<host::headless::ScreenImage> start;
  std::string input;
  std::optional<host::headless::ScreenImage> screen;
  std::optional<std::pair<int, int>> cursor;
  std::optional<uint8_t> attribute;
  std::vector<RowCheck> rows;
  std::vector<CellCheck> cells;
  std::optional<ExitExpectation> exit;
  std::optional<std::string> standardOutput;
  std::optional<int> lines;
};

struct ScreenCase {
  std::string file;  // the case file's name, for messages
  std::string name;
  int line = 0;  // where `case NAME` stands
  Target target = Target::Program;
  std::vector<Checkpoint> checkpoints;
};

}  // namespace vuepage::cases
