#include "case_run.h"

#include <stdexcept>
#include <tuple>

#include "output_budget.h"
#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"
#include "pc/machine/machine.h"
#include "temp_folder.h"
#include "viewer/vuepage_main.h"

namespace vuepage::cases {
namespace {

using host::headless::ScreenImage;

pc::machine::MachineConfig ConfigOf(const Settings& s, const std::filesystem::path& folder) {
  pc::machine::MachineConfig config;
  config.columns = s.columns;
  config.rows = s.rows;
  config.videoMode = s.mode;
  if (s.start) config.startCells = s.start->cells;
  if (s.cursor) std::tie(config.cursorRow, config.cursorColumn) = *s.cursor;
  config.filesFolder = folder;
  config.arguments = s.arguments.value_or(std::vector<std::string>{kInputName});
  config.ansiDriver = s.ansiDriver;
  config.typeAhead = s.typeAhead;
  config.keys = s.keys;
  config.ctrlCAfterOutput = s.ctrlCAfter;
  config.breakAfterOutput = s.breakAfter;
  if (s.redirect) config.standardOutput.kind = pc::machine::StandardOutputKind::Memory;
  return config;
}

CaseOutcome RunProgram(const ScreenCase& c) {
  vuepage::testing::TempFolder folder;
  const auto file = folder.Write(kInputName, c.input);
  pc::machine::Machine machine(ConfigOf(c.settings, folder.Path()));
  vuepage::testing::OutputBudget budget(uint64_t{1} << 26);
  auto outcome = machine.Run(viewer::VuepageMain, &budget);
  CaseOutcome result;
  result.screen = host::headless::ImageOf(outcome.screen, outcome.attribute);
  result.exitCode = outcome.exitCode;
  result.vectorsRestored = !outcome.exitCode || outcome.vectorsRestored;
  result.inputUnchanged = vuepage::testing::TempFolder::Read(file) == c.input;
  result.standardOutput = std::move(outcome.standardOutput);
  return result;
}

CaseOutcome RunDriver(const ScreenCase& c) {
  const Settings& s = c.settings;
  pc::bios::Video video(s.columns, s.rows, s.mode);
  if (s.start) {
    for (int row = 0; row < video.Rows(); ++row) {
      for (int column = 0; column < video.Columns(); ++column) {
        video.Put(row, column, s.start->At(row, column));
      }
    }
  }
  if (s.cursor) video.SetCursor(s.cursor->first, s.cursor->second);
  pc::ansi::AnsiDriver driver(video);
  for (char byte : c.input) driver.Write(static_cast<uint8_t>(byte));
  CaseOutcome result;
  result.screen = host::headless::ImageOf(video, driver.Attribute());
  return result;
}

}  // namespace

CaseOutcome RunCase(const ScreenCase& screenCase) {
  return screenCase.settings.target == Target::Driver ? RunDriver(screenCase)
                                                      : RunProgram(screenCase);
}

}  // namespace vuepage::cases
