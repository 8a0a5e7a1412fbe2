#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "host/headless/snapshot.h"
#include "pc/machine/machine.h"

namespace host::headless {

// The run ended because the program waited for a key and none of the scripted keys was left.
constexpr int kOutOfKeysStatus = 3;
// A snapshot could not be written.
constexpr int kSnapshotFailedStatus = 74;
// The host failed a read of a file the program reads, or a write of its redirected standard
// output; the program's own ending is kept on the screens.
constexpr int kReadErrorStatus = 74;

// The file of screen `number` in the out folder: screen-0001.txt and on.
std::string ScreenFileName(int number, SnapshotFormat format);

struct HeadlessOptions {
  SnapshotFormat format = SnapshotFormat::Text;
  // Each screen to DIR/screen-NNNN.EXT instead of the output stream, numbered from 0001 with
  // at least four digits so that a listing sorts them, each file written whole or not at all.
  std::optional<std::filesystem::path> outFolder;
  bool brightBackgrounds = false;
  // The glyphs and cell width of png pictures.
  std::shared_ptr<const host::picture::Font> font;
  int cellWidth = 8;
  // Names the command in messages.
  std::string programName = "vuepage-pc";
};

// Writes the screen at every key wait ("screen N pause") and, once the program has ended, at
// the end ("screen N end"), to the output stream after that line, or to a numbered file. The
// first screen that cannot be written ends the run.
class HeadlessHost : public pc::machine::Host {
 public:
  HeadlessHost(HeadlessOptions options, std::ostream& out);

  void AtKeyWait(pc::machine::Machine& machine) override;
  void WriteEnd(const ScreenImage& screen);

  int ScreensWritten() const { return screens_; }
  int KeyWaits() const { return keyWaits_; }
  // A snapshot could not be written, which ended the run.
  bool Failed() const { return failed_; }
  // What went wrong, for a message; empty when the screens' reader went away, which knows.
  const std::string& Error() const { return error_; }

 private:
  bool Write(const ScreenImage& screen, std::string_view kind);

  HeadlessOptions options_;
  std::ostream& out_;
  int screens_ = 0;
  int keyWaits_ = 0;
  bool failed_ = false;
  std::string error_;
};

struct HeadlessResult {
  // The program's exit code, kOutOfKeysStatus, kReadErrorStatus or kSnapshotFailedStatus.
  int status = 0;
  pc::machine::Outcome outcome;
  int screens = 0;
};

// Runs the program on a PC built from `config`, writing the screens to `out` (or the
// folder) and any message to `err`.
HeadlessResult RunHeadless(const HeadlessOptions& options, pc::machine::MachineConfig config,
                           const pc::machine::Program& program, std::ostream& out,
                           std::ostream& err);

}  // namespace host::headless
