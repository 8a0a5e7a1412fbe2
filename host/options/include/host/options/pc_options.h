#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/machine/machine.h"

namespace host::options {

// A setting that cannot be taken as given; the message names the option and what it takes.
struct UsageError {
  std::string message;
};

// The machine the commands start from: as a machine built directly, but with line ends
// chosen per file, where a machine built directly shows the bytes as DOS does.
inline pc::machine::MachineConfig CommandMachineConfig() {
  pc::machine::MachineConfig config;
  config.lineEnds = pc::machine::LineEnds::Auto;
  return config;
}

// The machine settings that vuepage-pc's options choose; `vuepage` reads the same settings
// from its environment.
struct PcOptions {
  pc::machine::MachineConfig config = CommandMachineConfig();
  // --file: the Linux path to hand the program as its one file (see HandOver).
  std::optional<std::string> file;
  std::optional<int> rows;
  std::optional<int> columns;
  std::optional<std::string> startScreen;
  std::optional<std::pair<int, int>> cursor;
  std::optional<std::string> stdoutFile;
  std::optional<std::string> keys;
  std::optional<std::string> snapshot;
  std::optional<std::string> outFolder;
  bool brightBackgrounds = false;
  // --mode was given: a setting taken from elsewhere must leave the video mode alone.
  bool videoModeGiven = false;
  // Set up the PC from the SAUCE record of the program's file (ApplySauce).
  bool sauce = false;
  // The width the SAUCE record gives, 1-255 columns, for a headless PC whose width no option
  // decides; a terminal's PC keeps its 80.
  std::optional<int> sauceColumns;
  // Draw the file once, whole, as DOS's TYPE does, instead of paging it (headless only).
  bool whole = false;
  // Print this file's SAUCE record and do nothing else.
  std::optional<std::string> sauceInfo;
  // Pixels per cell across in pictures: 8, or 9 as VGA text mode draws them. Empty when not
  // given, so that a setting taken from elsewhere may fill it.
  std::optional<int> cellWidth;
  // The console font for pictures; empty for the VGA font.
  std::optional<std::string> font;
  uint32_t bitsPerSecond = 0;
  // --gallery OUT: the DOS arguments are the files, folders and packs to draw into OUT.
  std::optional<std::string> gallery;
  // Pieces a gallery draws at once; empty for one per core.
  std::optional<int> jobs;
  bool help = false;
};

// Takes options from the front of `args` into `options` until the first argument that is not
// one, or past `--`; returns how many arguments it took. Throws UsageError.
size_t ParseOptions(std::span<const std::string> args, PcOptions& options);

// The machine settings `vuepage` takes from its environment, in the same syntax: the options
// of a PC on the terminal. Those of headless runs, --help and DOS arguments are refused with
// a UsageError that says so.
PcOptions TerminalSettings(std::string_view text);

// With `sauce` set: what the SAUCE record of the program's first argument, found as the PC
// finds it, asks for where the PC has it and no option has decided it: bright backgrounds,
// 9-pixel cells in pictures, and the width: video mode 01h for art 40 columns wide, any
// other width up to 255 into `sauceColumns` (unless --mode, --columns or --start-screen is
// given). Nothing changes without a record, or without a
// file that can be read: the program then says what it finds. Call it once the DOS
// arguments are in `config`.
void ApplySauce(PcOptions& options);

// The screen of a headless PC into `config`: the columns and rows given, else the SAUCE
// record's width (ApplySauce runs first) or 80 columns, and 25 rows.
void SetHeadlessScreen(PcOptions& options);

// The columns and rows of the screen `config` gives a PC: modes 00h and 01h have 40 columns.
std::pair<int, int> HeadlessScreenShape(const PcOptions& options);

// What a headless run makes of the settings that are not the machine's own, once a start
// screen, if any, is in `config` with its cursor: the screen's size (SetHeadlessScreen), the
// start cursor from --cursor, checked against that screen, and the keys from --keys. Throws
// UsageError.
void SetHeadlessStart(PcOptions& options);

// Splits a setting string into words at blanks, as a shell would without quotes or escapes;
// single and double quotes group words that hold blanks.
std::vector<std::string> SplitOptionWords(std::string_view text);

}  // namespace host::options
