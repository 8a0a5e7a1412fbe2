/*
 * Fills in display options from the SAUCE record of the program's file and settles the size of a
 * headless screen. The record yields to the cell width and screen shape already given. ApplySauce
 * has to run before SetHeadlessScreen, because the width it may leave in sauceColumns is read
 * there.
 */
#include "host/options/pc_options.h"
#include "host/sauce/sauce.h"
#include "pc/bios/video.h"

namespace host::options {
namespace {

constexpr uint8_t kFortyColumnMode = 0x01;
constexpr int kFortyColumns = 40;

// The record of the program's file; empty when there is none or the file cannot be read.
std::optional<host::sauce::Record> RecordOfProgramFile(const pc::machine::MachineConfig& config) {
  const auto file = pc::machine::FirstArgumentFile(config);
  if (!file) return std::nullopt;
  try {
    return host::sauce::ReadFile(*file).record;
  } catch (const host::sauce::ReadError&) {
    return std::nullopt;
  }
}

}  // namespace

void ApplySauce(PcOptions& options) {
  if (!options.sauce) return;
  const auto record = RecordOfProgramFile(options.config);
  if (!record) return;
  // Only ever turned on: a record without the flag leaves the option as it was.
  if (host::sauce::BrightBackgrounds(*record)) options.brightBackgrounds = true;
  if (!options.cellWidth) {
    switch (host::sauce::LetterSpacingOf(*record)) {
      case host::sauce::LetterSpacing::EightPixels:
        options.cellWidth = 8;
        break;
      case host::sauce::LetterSpacing::NinePixels:
        options.cellWidth = 9;
        break;
      case host::sauce::LetterSpacing::None:
      case host::sauce::LetterSpacing::Invalid:
        break;
    }
  }
  // A mode, column count or start screen already given decides the shape, and the record's width
  // is then ignored.
  const bool shapeGiven = options.videoModeGiven || options.columns || options.startScreen;
  const auto width = host::sauce::CharacterWidth(*record);
  if (shapeGiven || !width || *width < 1 || *width > pc::bios::kMaxColumns) return;
  // A width of 40 selects a video mode instead of a column count; a width of 80 goes to
  // sauceColumns.
  if (*width == kFortyColumns) {
    options.config.videoMode = kFortyColumnMode;
  } else {
    options.sauceColumns = *width;
  }
}

void SetHeadlessScreen(PcOptions& options) {
  options.config.columns = options.columns.value_or(options.sauceColumns.value_or(80));
  options.config.rows = options.rows.value_or(25);
}

}  // namespace host::options
