#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"
#include "pc/machine/machine.h"
#include "temp_folder.h"

namespace vuepage::testing {

namespace keys {
inline const pc::machine::ScriptKey kSpace{{' ', 0x39}};
inline const pc::machine::ScriptKey kEscape{{0x1B, 0x01}};
inline const pc::machine::ScriptKey kEnter{{0x0D, 0x1C}};
inline const pc::machine::ScriptKey kCtrlC{{0x03, 0x2E}};
inline const pc::machine::ScriptKey kF1{{0x00, 0x3B}};
inline const pc::machine::ScriptKey kBreak{{0x00, 0x00}, true};
inline pc::machine::ScriptKey Letter(char c) {
  return {{static_cast<uint8_t>(c), 0x1E}};
}
}  // namespace keys

// The attribute of the prompt and of a cleared screen for a given start attribute.
constexpr uint8_t PauseColour(uint8_t start) {
  return static_cast<uint8_t>((start & 0x70) | 4);
}

// A configuration that runs the program on `name` in `folder`, on an 80x25 screen of blanks
// in 07h with the cursor home.
pc::machine::MachineConfig ViewConfig(const TempFolder& folder, const std::string& name);

// A start screen of the given size whose every cell is a blank in `attribute`.
std::vector<pc::bios::Cell> BlankCells(int columns, int rows, uint8_t attribute);

// "L01", "L02", ...: the text of line n of NumberedLines.
std::string LineLabel(int line);
// `count` lines "L01", "L02", ... each ended by `end`.
std::string NumberedLines(int count, std::string_view end = "\r\n");

// Runs the program on a machine made from the config; `beforeMain` runs on the started
// machine right before the program, to install hooks that need the console library.
struct RunResult {
  pc::machine::Outcome outcome;
  bool keyboardEmpty = true;
};
RunResult RunViewer(
    pc::machine::MachineConfig config,
    const std::function<void(pc::machine::Machine&, pc::crt::Crt&)>& beforeMain = {});

// The characters of a row without its trailing blanks.
std::string RowText(const pc::bios::Video& video, int row);
// Every row as text, trailing blank rows dropped.
std::vector<std::string> ScreenText(const pc::bios::Video& video);
// True when every cell of the rows [first, last] is a blank in the attribute.
bool RowsBlank(const pc::bios::Video& video, int first, int last, uint8_t attribute);

}  // namespace vuepage::testing
