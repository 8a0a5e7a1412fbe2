/*
 * Prepares configurations, start screens and numbered text for the machine tests, runs the program
 * on them and turns the end screen into strings that compare easily. A test usually passes a
 * ViewConfig result to RunViewer, then reads the outcome's screen through RowText, ScreenText or
 * RowsBlank. Every run builds its own machine, so no machine state carries over to the next.
 */
#include "machine_support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "output_budget.h"
#include "pc/crt/crt.h"
#include "viewer/vuepage_main.h"

namespace vuepage::testing {

pc::machine::MachineConfig ViewConfig(const TempFolder& folder, const std::string& name) {
  pc::machine::MachineConfig config;
  config.filesFolder = folder.Path();
  config.arguments = {name};
  return config;
}

std::vector<pc::bios::Cell> BlankCells(int columns, int rows, uint8_t attribute) {
  return std::vector<pc::bios::Cell>(static_cast<size_t>(columns * rows),
                                     pc::bios::Cell{' ', attribute});
}

std::string LineLabel(int line) {
  char label[16];
  // The width is a minimum: 7 gives L07 and 100 gives L100.
  std::snprintf(label, sizeof label, "L%02d", line);
  return label;
}

std::string NumberedLines(int count, std::string_view end) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += LineLabel(line) + std::string(end);
  return text;
}

RunResult RunViewer(pc::machine::MachineConfig config,
                    const std::function<void(pc::machine::Machine&, pc::crt::Crt&)>& beforeMain) {
  pc::machine::Machine machine(std::move(config));
  RunResult result;
  OutputBudget budget(uint64_t{1} << 22);
  result.outcome = machine.Run(
      [&](pc::runtime::Runtime& runtime, pc::crt::Crt& crt) {
        // Calling an empty std::function throws, so the default argument must be skipped.
        if (beforeMain) beforeMain(machine, crt);
        viewer::VuepageMain(runtime, crt);
      },
      &budget);
  // Read here because the machine is destroyed on return.
  result.keyboardEmpty = machine.Keyboard().Empty();
  return result;
}

std::string RowText(const pc::bios::Video& video, int row) {
  std::string text;
  for (pc::bios::Cell cell : video.Row(row)) text.push_back(static_cast<char>(cell.character));
  // For a blank row the search gives npos, and adding 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> ScreenText(const pc::bios::Video& video) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<size_t>(video.Rows()));
  // Blank rows above the last text stay as empty strings, so an index is still the screen row.
  for (int row = 0; row < video.Rows(); ++row) rows.push_back(RowText(video, row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

bool RowsBlank(const pc::bios::Video& video, int first, int last, uint8_t attribute) {
  for (int row = first; row <= last; ++row) {
    for (pc::bios::Cell cell : video.Row(row)) {
      if (cell != pc::bios::Cell{' ', attribute}) return false;
    }
  }
  return true;
}

}  // namespace vuepage::testing
