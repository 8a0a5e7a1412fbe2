// vuepage-pc [OPTIONS] [--] ARGS: the vuepage program on a PC whose settings the options
// choose, on the user's terminal or, with --keys, --snapshot or --out, headless.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/files/output_file.h"
#include "host/files/run_report.h"
#include "host/files/safe_file.h"
#include "host/gallery/gallery.h"
#include "host/headless/headless_host.h"
#include "host/headless/snapshot.h"
#include "host/headless/whole_piece.h"
#include "host/options/hand_over.h"
#include "host/options/pc_options.h"
#include "host/options/print.h"
#include "host/picture/font.h"
#include "host/sauce/describe.h"
#include "host/sauce/sauce.h"
#include "host/script/key_names.h"
#include "host/terminal/terminal.h"
#include "host/text/shown_name.h"
#include "pc/bios/video.h"
#include "viewer/vuepage_main.h"

namespace {

// Turns the command line into the settings of an emulated PC and runs the DOS program on it, on
// the terminal or headless; a gallery or a SAUCE listing is made without running it. main parses
// into one PcOptions, returns early for requests that need no run, then opens the --file, applies
// SAUCE and picks RunHeadless or RunInteractive. Both move the machine settings out of PcOptions
// into the run, so its config must not be read afterwards. Bad settings travel as UsageError to
// main, which turns each kind of failure into an exit status, while remarks about the file wait
// until the run is over.
constexpr std::string_view kProgram = "vuepage-pc";
constexpr int kUsageStatus = 64;
constexpr int kInternalErrorStatus = 70;
// As the terminal front end has it when there is no usable terminal.
constexpr int kNoTerminalStatus = 2;

constexpr std::string_view kHelp = R"(Usage: vuepage-pc [OPTIONS] [--] ARGS...
Runs the vuepage DOS program on a configured PC. ARGS become the DOS command tail; the
options end at the first argument that is not one (or at --).

Without --keys, --snapshot or --out the PC is shown on the terminal. With any of them the
run is headless: the PC starts as after a DOS CLS (80x25, mode 3, blanks in 07h, cursor at
0,0) and the screen is written at every key wait and at the end.

The PC:
  --rows N               screen rows, 1-255 (default: the terminal's; headless 25)
  --columns N            screen columns, 1-255 (headless only; default 80)
  --mode HH              video mode at start, in hex (default 03)
  --no-ansi              no ANSI driver: DOS writes through the BIOS teletype
  --line-ends WHICH      how files present their line ends: auto (default) pages a file
                         whose first 64 KB hold LF and no CR before any Ctrl-Z as crlf,
                         every other file as dos; dos: the bytes as they stand, as on
                         DOS; crlf: every LF that follows no CR as CR LF
  --lf-as-crlf           the same as --line-ends crlf
  --bright-backgrounds   the blink bit as a bright background
  --bps N                pace output as a line of N bits per second (terminal only)
  --start-screen FILE    the start screen and cursor, in the cells form (headless only)
  --cursor ROW,COL       the start cursor, 0-based (headless only)
  --files DIR            the DOS current folder (default .)
  --file PATH            hand the program the Linux file PATH (any name; - for standard
                         input) as its first argument, as vuepage PATH does; ARGS follow
  --stdout FILE          DOS standard output into FILE, as by >: a new file that takes
                         the name at the end (a link there is not followed), or the
                         FIFO or terminal FILE is
  --sauce                set up the PC as the SAUCE record of the program's file asks:
                         bright backgrounds, 9-pixel cells in pictures, mode 01 for art
                         40 columns wide, the width of wider art in headless runs; options
                         given explicitly win
Keys:
  --keys K1,K2,...       the answers for the key waits, in order
  --type-ahead K1,...    keys in the type-ahead ring before the program starts
  --ctrl-c-after N       Ctrl-C typed after N bytes of DOS output
  --break-after N        Ctrl-Break pressed after N (at least 1) bytes of DOS output
  Key names: SPACE ESC ENTER TAB BACKSPACE F1-F12 UP DOWN LEFT RIGHT HOME END PGUP PGDN
  INS DEL CTRL-A..CTRL-Z ALT-A..ALT-Z SHIFT-TAB COMMA BREAK, a single character, or a
  code: 27 or 0x1B (the character), 0:3B (character and scan code in hex).
Failures:
  --fail-open N          the N-th DOS open fails
  --fail-read N          the N-th DOS read of a file fails
  --fail-write N         the N-th byte written to standard output fails
Screens:
  --snapshot FORMAT      text (default), cells, ansi, html or png; each screen follows a
                         line 'screen N pause' or 'screen N end' on standard output
  --out DIR              each screen to DIR/screen-NNNN.EXT instead (png needs it)
  --whole                one snapshot of the whole file instead of the screens, drawn as
                         DOS's TYPE draws it, with no pager, on a screen as tall as the
                         piece (at most 10000 rows); to DIR/whole.EXT with --out
  --cell-width N         8 (default) or 9 pixels per cell across in pictures
  --font FILE            a PSF1 or PSF2 console font for pictures, gzipped or not
                         (default: the VGA BIOS font)
  --sauce-info FILE      print FILE's SAUCE record as 'key: value' lines and exit
                         (status 1 when it has none)
A pack at a time:
  --gallery OUT          draw each art file of ARGS (files, folders, ZIP packs) whole into
                         OUT/PACK/NAME.png and write OUT/index.html, as each SAUCE record asks
  --jobs N               pieces drawn at once (default: one per core)
  --help                 this text

When auto chose CR LF, or the --file PATH could not be opened, a line on standard error
says so after the run.

Exit status: the program's exit code; 3 when the scripted keys ran out; 64 for a usage
error; 74 when a screen could not be written (the run ends there), the font or the
--sauce-info file read, or the host failed a read of a file or a write of standard output;
2 when the terminal cannot be used; 70 for a failure inside the command. --sauce-info: 0
with a record, 1 without. --gallery: 0, or 1 when a piece or a pack failed; 74 when OUT
cannot be made or its page written.
)";

using host::options::PcOptions;
using host::options::UsageError;

PcOptions Parse(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  PcOptions options;
  // The count of arguments taken as options is also the index of the first DOS argument: if the
  // two words of --rows 25 are taken from "--rows 25 ART.ANS", the tail starts at index 2 with
  // ART.ANS.
  const size_t taken = host::options::ParseOptions(args, options);
  options.config.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(taken), args.end());
  return options;
}

void CheckFilesFolder(const std::filesystem::path& folder) {
  // With an error code the test answers false for a folder that is missing or cannot be examined.
  // The throwing form would end in main's general handler, with status 70 instead of a usage
  // error.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    throw UsageError{"--files: '" + host::text::ShownName(folder.string()) + "' is not a folder"};
  }
}

// Opens the redirection file for the run: a new file that takes the name at the end, or the
// FIFO or terminal the name leads to.
std::unique_ptr<host::files::OutputFile> OpenStdoutFile(const std::string& file) {
  // The caller has to keep the returned object alive for the whole run, because the run writes
  // through its descriptor and FinishStdoutFile needs it afterwards.
  auto output = std::make_unique<host::files::OutputFile>(file);
  if (output->Error()) {
    throw UsageError{"--stdout: cannot create '" + host::text::ShownName(file) +
                     "': " + *output->Error()};
  }
  return output;
}

// The redirection file takes its name once the run is over; a failure there fails the run.
int FinishStdoutFile(host::files::OutputFile* output, const std::string& file, int status) {
  // With no redirection the run's status passes through unchanged. A failed Finish replaces even a
  // status that was already non-zero: a run that ended with 3 then reports the host I/O status
  // instead.
  if (!output || output->Finish()) return status;
  std::cerr << kProgram << ": " << host::files::CannotWrite(file, *output->Error()) << '\n';
  return host::files::kHostIoErrorStatus;
}

// Reads the font before the run, so that a font that cannot be used ends it before it starts.
void TakePictureSettings(const PcOptions& options, host::headless::HeadlessOptions& headless) {
  // Called for the png format alone, with --whole as well as without. The missing folder is
  // reported before the font is read.
  if (!options.outFolder) {
    throw UsageError{"--snapshot png needs --out DIR: each screen is a picture file of its own"};
  }
  // An empty optional asks LoadFont for its default font. A FontError is not caught here and goes
  // up to main, which gives it a status of its own rather than the usage status.
  headless.font = std::make_shared<const host::picture::Font>(host::picture::LoadFont(
      options.font ? std::optional<std::filesystem::path>(*options.font) : std::nullopt));
  headless.cellWidth = options.cellWidth.value_or(8);
}

// An option given, by its name.
using GivenOption = std::pair<bool, std::string_view>;

// The first of `options` given is a usage error, its name followed by `why`.
void Refuse(std::span<const GivenOption> options, std::string_view why) {
  // The order of the table decides which option is named, not the order on the command line. With
  // --whole, --stdout and --cursor both given, the message is "--cursor does not go with --whole"
  // and --stdout is not mentioned. The text in `why` has to begin with a space, as it is joined
  // directly to the name.
  for (const auto& [given, name] : options) {
    if (given) throw UsageError{std::string(name) + std::string(why)};
  }
}

// The whole piece is typed on a blank screen of its own, into no redirection.
void CheckWholeSettings(const PcOptions& options) {
  // These are tested by presence, not by value, so --cursor 0,0 is refused although it names the
  // usual start position.
  const GivenOption refused[] = {
      {options.startScreen.has_value(), "--start-screen"},
      {options.cursor.has_value(), "--cursor"},
      {options.stdoutFile.has_value(), "--stdout"},
  };
  Refuse(refused, " does not go with --whole");
}

// What the front end says after the run about the file it handed over, or the one the
// program's first argument names.
struct FileNotes {
  // Empty when there was no --file. A failed open is kept here with its error, since the program
  // still runs and the reason is printed after it.
  std::optional<host::options::HandedOver> handed;
  // The name as the user gave it, from --file or else from the first DOS argument; it stays empty
  // when there is neither.
  std::string shownFile;

  // Both lines can appear after one run, as the two conditions are independent. Call this once the
  // run has ended, because whether auto chose CR LF is part of the run's outcome.
  void Write(bool autoChoseCrLf) const {
    if (handed && handed->error != 0) {
      std::cerr << host::options::OpenFailureLine(kProgram, *handed) << '\n';
    }
    if (autoChoseCrLf) std::cerr << host::options::LineEndsNote(kProgram, shownFile) << '\n';
  }
};

// Opens the --file PATH before the run, so that the program is handed it whatever its name.
FileNotes HandOverFile(PcOptions& options) {
  // This has to come before ApplySauce in main, so that the settings already hold the handed file
  // when its SAUCE record is looked for.
  FileNotes notes;
  if (options.file) {
    notes.handed = host::options::HandOver(*options.file);
    // Done even when the open failed, so that the program meets the failure itself and the run
    // still takes place.
    host::options::GiveToProgram(*notes.handed, options.config);
    notes.shownFile = *options.file;
  } else if (!options.config.arguments.empty()) {
    notes.shownFile = options.config.arguments.front();
  }
  return notes;
}

// The headless PC's screen, the start screen a file gives, and where its cursor starts.
void PlaceStartScreen(PcOptions& options) {
  // The screen's shape has to be settled first, since a start screen from a file is checked
  // against it below.
  host::options::SetHeadlessScreen(options);
  if (options.startScreen) {
    const auto [columns, rows] = host::options::HeadlessScreenShape(options);
    auto screen = host::headless::ReadCellsScreenFile(*options.startScreen);
    if (!screen) throw UsageError{"--start-screen: " + screen.error};
    // Only the cells and the cursor are copied into the settings, not the file's own width and
    // height, so both must already agree with the PC. An 80x25 file with --rows 50 on an 80-column
    // PC is refused as "80x25 but the PC's is 80x50".
    if (screen.value->columns != columns || screen.value->rows != rows) {
      throw UsageError{"--start-screen: the screen is " + std::to_string(screen.value->columns) +
                       "x" + std::to_string(screen.value->rows) + " but the PC's is " +
                       std::to_string(columns) + "x" + std::to_string(rows) +
                       " (set --rows and --columns)"};
    }
    // Moving the cells leaves the cursor fields of the same value intact, so they can still be
    // read on the next two lines.
    options.config.startCells = std::move(screen.value->cells);
    options.config.cursorRow = screen.value->cursorRow;
    options.config.cursorColumn = screen.value->cursorColumn;
  }
  // Comes last, with the file's cells and cursor already in place. Called earlier, whatever it set
  // for them would be overwritten by the file's values.
  host::options::SetHeadlessStart(options);
}

// The order here keeps failures cheap: settings that clash, a bad start screen and an unusable
// font are found before the output folder is made, and the redirection file is opened last of all,
// when no usage error of the checks above can follow it.
int RunHeadless(PcOptions& options, const FileNotes& notes) {
  auto& config = options.config;
  // Checked before PlaceStartScreen, so that a refused --start-screen file is not read first and
  // its own errors do not hide the clash.
  if (options.whole) CheckWholeSettings(options);
  PlaceStartScreen(options);
  host::headless::HeadlessOptions headless;
  headless.programName = std::string(kProgram);
  headless.brightBackgrounds = options.brightBackgrounds;
  // Without --snapshot, as with --keys alone, the screens come as text.
  headless.format = host::headless::SnapshotFormatNamed(options.snapshot.value_or("text")).value();
  if (headless.format == host::headless::SnapshotFormat::Png)
    TakePictureSettings(options, headless);
  if (options.outFolder) {
    std::error_code ec;
    // The error of this call is not looked at; the test after it decides. A folder that already
    // exists is accepted, and a plain file of that name is refused.
    std::filesystem::create_directories(*options.outFolder, ec);
    if (!std::filesystem::is_directory(*options.outFolder, ec)) {
      throw UsageError{"--out: cannot make the folder '" +
                       host::text::ShownName(*options.outFolder) + "'"};
    }
    headless.outFolder = *options.outFolder;
  }
  // The whole piece is drawn without the viewer program, so VuepageMain is not passed and no key
  // answers are needed. The branch returns before any redirection is set up, which
  // CheckWholeSettings has already ruled out.
  if (options.whole) {
    host::headless::WholePieceSettings whole;
    // From here on `config`, a reference into the options, is in a moved-from state; this branch
    // returns without using it again.
    whole.machine = std::move(config);
    const auto result = host::headless::RunWhole(headless, whole, std::cout, std::cerr);
    notes.Write(result.outcome.autoChoseCrLf);
    return result.status;
  }

  // Declared outside the block below so that the descriptor stays open until the run is over and
  // the file is finished.
  std::unique_ptr<host::files::OutputFile> stdoutFile;
  if (options.stdoutFile) {
    stdoutFile = OpenStdoutFile(*options.stdoutFile);
    // The redirection is a setting of the emulated PC here, not of this process as in
    // RunInteractive. The process's own standard output has to stay as it is, because the screens
    // are written to it.
    config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor,
                             stdoutFile->Descriptor()};
  }
  auto result = host::headless::RunHeadless(headless, std::move(config), viewer::VuepageMain,
                                            std::cout, std::cerr);
  notes.Write(result.outcome.autoChoseCrLf);
  // The empty name is a filler for runs without --stdout, where FinishStdoutFile returns before it
  // looks at the name.
  return FinishStdoutFile(stdoutFile.get(), options.stdoutFile.value_or(""), result.status);
}

// Runs the program on the user's terminal. The headless-only settings are refused before the
// redirection is opened, so that such a usage error leaves standard output alone.
int RunInteractive(PcOptions& options, const FileNotes& notes) {
  // An explicit --columns 80 is let through, as it asks for what the terminal's PC has anyway.
  if (options.columns && *options.columns != 80) {
    throw UsageError{"--columns is for headless runs (add --snapshot); the terminal's PC has 80"};
  }
  if (options.startScreen) throw UsageError{"--start-screen is for headless runs (add --snapshot)"};
  if (options.cursor) throw UsageError{"--cursor is for headless runs (add --snapshot)"};
  std::unique_ptr<host::files::OutputFile> stdoutFile;
  if (options.stdoutFile) {
    // As the shell's > would: the front end then finds standard output redirected.
    stdoutFile = OpenStdoutFile(*options.stdoutFile);
    // This changes standard output for the whole process and is not undone afterwards. It has to
    // happen before the session is opened, so that the front end sees the redirected descriptor
    // from the start. Later messages go to standard error and do not land in the file.
    if (::dup2(stdoutFile->Descriptor(), STDOUT_FILENO) < 0) {
      throw UsageError{"--stdout: cannot redirect: " + std::string(std::strerror(errno))};
    }
  }
  host::terminal::TerminalOptions terminal;
  terminal.programName = std::string(kProgram);
  terminal.brightBackgrounds = options.brightBackgrounds;
  terminal.bitsPerSecond = options.bitsPerSecond;
  terminal.rows = options.rows;
  // This value stands when no session could be opened. The notes are still written and the
  // redirection file is still finished in that case.
  int status = kNoTerminalStatus;
  bool autoChoseCrLf = false;
  // The session lives as long as this if statement. It is destroyed at the closing brace, so the
  // notes below are written when no session holds the terminal.
  if (auto session = host::terminal::TerminalSession::Open(terminal.programName)) {
    auto run = session->Run(terminal, std::move(options.config), viewer::VuepageMain);
    status = run.status;
    autoChoseCrLf = run.outcome.autoChoseCrLf;
  }
  notes.Write(autoChoseCrLf);
  return FinishStdoutFile(stdoutFile.get(), options.stdoutFile.value_or(""), status);
}

// The settings of a scripted run that a gallery, which runs no program, has no use for.
void RefuseWithGallery(const PcOptions& options) {
  // A table for Refuse like the one for --whole. Options that are not listed, such as --rows, are
  // neither refused nor passed on by RunGallery.
  const GivenOption refused[] = {
      {options.keys.has_value(), "--keys"},
      {options.snapshot.has_value(), "--snapshot"},
      {options.outFolder.has_value(), "--out"},
      {options.stdoutFile.has_value(), "--stdout"},
      {options.startScreen.has_value(), "--start-screen"},
      {options.cursor.has_value(), "--cursor"},
      {options.file.has_value(), "--file"},
  };
  Refuse(refused, " is not a setting of a gallery");
  // For a gallery the arguments are the art to draw, not a DOS command tail, so an empty list
  // leaves nothing to do and is an error.
  if (options.config.arguments.empty()) {
    throw UsageError{"--gallery needs files, folders or packs to draw"};
  }
}

int RunGallery(const PcOptions& options) {
  RefuseWithGallery(options);
  host::gallery::GalleryOptions gallery;
  // The caller must have seen that --gallery was given; the optional is read here without a test.
  gallery.out = *options.gallery;
  gallery.inputs.assign(options.config.arguments.begin(), options.config.arguments.end());
  // Zero stands for "not given" and leaves the number of jobs to the gallery.
  gallery.jobs = static_cast<unsigned>(options.jobs.value_or(0));
  gallery.defaults.machine.ansiDriver = options.config.ansiDriver;
  gallery.defaults.machine.lineEnds = options.config.lineEnds;
  gallery.defaults.columns = options.columns;
  // The config holds a video mode even when the user named none, so the separate flag tells a
  // choice from the default. Without the test the default mode would look like an explicit
  // setting. The columns above need no such flag, as their optional is empty when not given.
  if (options.videoModeGiven) gallery.defaults.videoMode = options.config.videoMode;
  gallery.defaults.brightBackgrounds = options.brightBackgrounds;
  gallery.defaults.cellWidth = options.cellWidth;
  // Loaded once and shared as a constant by the gallery. It stands outside the try block, which
  // handles the gallery's output errors alone; a FontError goes on to main.
  gallery.font = std::make_shared<const host::picture::Font>(host::picture::LoadFont(
      options.font ? std::optional<std::filesystem::path>(*options.font) : std::nullopt));
  // Progress is shown when standard error is a terminal, so that a log or a pipe gets the final
  // count without it.
  gallery.progress = ::isatty(STDERR_FILENO) != 0;
  gallery.programName = std::string(kProgram);
  try {
    const auto counts = host::gallery::RunGallery(gallery, std::cerr);
    std::cerr << kProgram << ": gallery: " << counts.drawn << " drawn, " << counts.skipped
              << " skipped, " << counts.failed << " failed\n";
    // Skipped inputs do not count against the run: 10 drawn, 2 skipped and 0 failed gives 0, and a
    // single failure gives 1.
    return counts.failed == 0 ? 0 : 1;
  } catch (const host::gallery::OutputError& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return host::headless::kSnapshotFailedStatus;
  }
}

int PrintSauceInfo(const std::string& file) {
  // A file without a record is an ordinary answer with status 1. A ReadError is a different matter
  // and is left to main, which gives it another status.
  const host::sauce::Scan scan = host::sauce::ReadFile(file);
  if (!scan.record) {
    // This goes to standard error, so standard output stays empty when there is no record and a
    // script that reads the 'key: value' lines gets none.
    std::cerr << kProgram << ": '" << host::text::ShownName(file) << "' has no SAUCE record";
    if (!scan.note.empty()) std::cerr << " (" << scan.note << ")";
    std::cerr << '\n';
    return 1;
  }
  std::cout << host::sauce::Describe(*scan.record);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output or a file past the size limit is a failed write, reported with its
  // status, not a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // Parsing is inside the try block, so a malformed option is reported in the same way as
    // settings that clash later.
    PcOptions options = Parse(argc, argv);
    if (options.help) return host::options::PrintText(kProgram, kHelp);
    if (options.sauceInfo) return PrintSauceInfo(*options.sauceInfo);
    // A gallery returns before the --files folder is checked and before any file is handed over,
    // as it runs no program.
    if (options.gallery) return RunGallery(options);
    // Any run with --gallery has returned by now, so --jobs here was given without it.
    if (options.jobs) throw UsageError{"--jobs is a setting of --gallery"};
    CheckFilesFolder(options.config.filesFolder);
    const FileNotes notes = HandOverFile(options);
    host::options::ApplySauce(options);
    // One of these four is enough for a headless run, --whole included. Other settings that work
    // headless, such as --cursor, do not switch to it by themselves; RunInteractive refuses them
    // and names --snapshot as the way.
    const bool headless = options.keys || options.snapshot || options.outFolder || options.whole;
    return headless ? RunHeadless(options, notes) : RunInteractive(options, notes);
  } catch (const host::sauce::ReadError& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return host::headless::kSnapshotFailedStatus;
  } catch (const host::picture::FontError& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return host::headless::kSnapshotFailedStatus;
  } catch (const UsageError& error) {
    std::cerr << kProgram << ": " << error.message << "\n"
              << "Try 'vuepage-pc --help' for more information.\n";
    return kUsageStatus;
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return kInternalErrorStatus;
  }
}
