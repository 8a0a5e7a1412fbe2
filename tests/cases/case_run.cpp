/*
 * Runs one checkpoint and gathers what it left behind into a CaseOutcome. RunCheckpoint picks the
 * way: RunProgram puts the input in a fresh folder and runs the viewer on a whole machine, while
 * RunDriver hands the bytes straight to the ANSI driver over a text screen. Both get their
 * settings through OptionsOf and then ConfigOf, so the same words mean the same PC on either path.
 */
#include "case_run.h"

#include <optional>
#include <stdexcept>

#include "host/files/output_file.h"
#include "output_budget.h"
#include "pc/ansi/ansi_driver.h"
#include "pc/bios/video.h"
#include "pc/machine/machine.h"
#include "temp_folder.h"
#include "viewer/vuepage_main.h"

namespace vuepage::cases {
namespace {

using host::options::PcOptions;

// What vuepage-pc's headless run makes of the settings that are not the machine's own, with
// the case's start screen in place of --start-screen's file.
pc::machine::MachineConfig ConfigOf(PcOptions options, const Checkpoint& c,
                                    const std::filesystem::path& folder) {
  if (c.start) {
    options.config.startCells = c.start->cells;
    options.config.cursorRow = c.start->cursorRow;
    options.config.cursorColumn = c.start->cursorColumn;
  }
  // Takes the options while config is still inside them; after the move below it would work on a
  // moved-from config.
  host::options::SetHeadlessStart(options);
  pc::machine::MachineConfig config = std::move(options.config);
  config.filesFolder = folder;
  // Words without arguments give the single argument ART.ANS. A list that is given but empty stays
  // empty, so a case can start the program with no arguments at all.
  config.arguments = c.words.arguments.value_or(std::vector<std::string>{kInputName});
  return config;
}

// Standard output redirected as vuepage-pc's --stdout does it, into a file of the folder.
class StandardOutputFile {
 public:
  StandardOutputFile(const PcOptions& options, const std::filesystem::path& folder) {
    // Without the option file_ stays empty, and then Redirect leaves the config alone and Received
    // gives an empty string.
    if (!options.stdoutFile) return;
    path_ = folder / *options.stdoutFile;
    file_.emplace(path_);
    if (file_->Error()) throw std::runtime_error("cannot make " + path_.string());
  }

  void Redirect(pc::machine::MachineConfig& config) const {
    if (file_) {
      config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor,
                               file_->Descriptor()};
    }
  }
  // Ends the stream, which puts the file in its place, and reads it back.
  std::string Received() {
    if (!file_) return {};
    if (!file_->Finish()) throw std::runtime_error("cannot finish " + path_.string());
    return vuepage::testing::TempFolder::Read(path_);
  }

 private:
  std::filesystem::path path_;
  std::optional<host::files::OutputFile> file_;
};

CaseOutcome RunProgram(const Checkpoint& c) {
  vuepage::testing::TempFolder folder;
  const auto file = folder.Write(kInputName, c.input);
  PcOptions options = OptionsOf(c.words);
  // Reads the options before the next line moves them away. It is also declared before the
  // machine, so the descriptor outlives the machine that writes to it.
  StandardOutputFile out(options, folder.Path());
  auto config = ConfigOf(std::move(options), c, folder.Path());
  out.Redirect(config);
  pc::machine::Machine machine(std::move(config));
  vuepage::testing::OutputBudget budget(uint64_t{1} << 26);
  auto outcome = machine.Run(viewer::VuepageMain, &budget);
  CaseOutcome result;
  result.screen = host::headless::ImageOf(outcome.screen, outcome.attribute);
  result.exitCode = outcome.exitCode;
  // A run that stopped waiting for a key has no exit code and counts as restored, since the
  // program did not get to its end.
  result.vectorsRestored = !outcome.exitCode || outcome.vectorsRestored;
  result.inputUnchanged = vuepage::testing::TempFolder::Read(file) == c.input;
  // Comes after Run has returned, because Received ends the stream the machine writes to.
  result.standardOutput = out.Received();
  return result;
}

CaseOutcome RunDriver(const Checkpoint& c) {
  const auto config = ConfigOf(OptionsOf(c.words), c, {});
  pc::bios::Video video(config.columns, config.rows, config.videoMode);
  if (c.start) {
    for (int row = 0; row < video.Rows(); ++row) {
      for (int column = 0; column < video.Columns(); ++column) {
        video.Put(row, column, c.start->At(row, column));
      }
    }
  }
  video.SetCursor(config.cursorRow, config.cursorColumn);
  pc::ansi::AnsiDriver driver(video);
  for (char byte : c.input) driver.Write(static_cast<uint8_t>(byte));
  // The other fields keep their defaults: no program ran, so there is no exit code, and no input
  // file existed that could have changed.
  CaseOutcome result;
  result.screen = host::headless::ImageOf(video, driver.Attribute());
  return result;
}

}  // namespace

PcOptions OptionsOf(const PcWords& words) {
  PcOptions options;
  // Set before parsing, so that line ends chosen by the case's words win over this default.
  options.config.lineEnds = pc::machine::LineEnds::Dos;
  host::options::ParseOptions(words.options, options);
  return options;
}

CaseOutcome RunCheckpoint(Target target, const Checkpoint& checkpoint) {
  return target == Target::Driver ? RunDriver(checkpoint) : RunProgram(checkpoint);
}

}  // namespace vuepage::cases
