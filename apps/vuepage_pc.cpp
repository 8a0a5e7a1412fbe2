// vuepage-pc [OPTIONS] [--] ARGS: the vuepage program on a PC whose settings the options
// choose, on the user's terminal or, with --keys, --snapshot or --out, headless.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/key_names.h"
#include "host/headless/snapshot.h"
#include "host/terminal/terminal.h"
#include "pc/bios/video.h"
#include "viewer/vuepage.h"

namespace {

constexpr std::string_view kProgram = "vuepage-pc";
constexpr int kUsageStatus = 64;
constexpr int kInternalErrorStatus = 70;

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
  --bright-backgrounds   the blink bit as a bright background
  --bps N                pace output as a line of N bits per second (terminal only)
  --start-screen FILE    the start screen and cursor, in the cells form (headless only)
  --cursor ROW,COL       the start cursor, 0-based (headless only)
  --files DIR            the DOS current folder (default .)
  --stdout FILE          DOS standard output into FILE, created or truncated as by >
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
  --snapshot FORMAT      text (default), cells, ansi or html; each screen follows a line
                         'screen N pause' or 'screen N end' on standard output
  --out DIR              each screen to DIR/screen-NN.EXT instead
  --help                 this text

Exit status: the program's exit code; 3 when the scripted keys ran out; 64 for a usage
error; 74 when a screen could not be written; 2 when the terminal cannot be used; 70
for a failure inside the command.
)";

struct Options {
  pc::machine::MachineConfig config;
  std::optional<int> rows;
  std::optional<int> columns;
  std::optional<std::string> startScreen;
  std::optional<std::pair<int, int>> cursor;
  std::optional<std::string> stdoutFile;
  std::optional<std::string> keys;
  std::optional<std::string> snapshot;
  std::optional<std::string> outFolder;
  bool brightBackgrounds = false;
  uint32_t bitsPerSecond = 0;
  bool help = false;
};

struct UsageError {
  std::string message;
};

template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Count(std::string_view option, std::string_view text, int low, int high) {
  auto value = Number<int>(text);
  if (!value || *value < low || *value > high) {
    throw UsageError{std::string(option) + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + std::string(text) + "'"};
  }
  return *value;
}

uint64_t ByteCount(std::string_view option, std::string_view text) {
  auto value = Number<uint64_t>(text);
  if (!value)
    throw UsageError{std::string(option) + " takes a count, not '" + std::string(text) + "'"};
  return *value;
}

uint64_t Ordinal(std::string_view option, std::string_view text) {
  auto value = Number<uint64_t>(text);
  if (!value || *value == 0) {
    throw UsageError{std::string(option) + " takes a number from 1, not '" + std::string(text) +
                     "'"};
  }
  return *value;
}

uint8_t Mode(std::string_view text) {
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  auto value = digits.size() <= 2 ? Number<unsigned>(digits, 16) : std::nullopt;
  if (!value)
    throw UsageError{"--mode takes a video mode in hex (00-FF), not '" + std::string(text) + "'"};
  return static_cast<uint8_t>(*value);
}

std::pair<int, int> Cursor(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    auto row = Number<int>(text.substr(0, comma));
    auto column = Number<int>(text.substr(comma + 1));
    if (row && column && *row >= 0 && *column >= 0) return {*row, *column};
  }
  throw UsageError{"--cursor takes ROW,COL (0-based), not '" + std::string(text) + "'"};
}

std::vector<pc::machine::ScriptKey> Keys(std::string_view option, std::string_view list) {
  auto parsed = host::headless::ParseKeyList(list);
  if (!parsed) throw UsageError{std::string(option) + ": " + parsed.error};
  return *parsed.value;
}

Options Parse(int argc, char** argv) {
  Options options;
  auto& config = options.config;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inlineValue = arg.substr(equals + 1);
    }
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
      return argv[++i];
    };
    auto flag = [&] {
      if (inlineValue) throw UsageError{std::string(name) + " takes no value"};
    };

    if (name == "--help" || name == "-h") {
      flag();
      options.help = true;
    } else if (name == "--keys") {
      options.keys = value();
    } else if (name == "--type-ahead") {
      std::string_view list = value();
      for (const auto& key : Keys("--type-ahead", list)) {
        if (key.isBreak)
          throw UsageError{"--type-ahead: BREAK is not a key code (use --break-after 1)"};
        config.typeAhead.push_back(key.key);
      }
    } else if (name == "--ctrl-c-after") {
      config.ctrlCAfterOutput = ByteCount(name, value());
    } else if (name == "--break-after") {
      config.breakAfterOutput = ByteCount(name, value());
      if (config.breakAfterOutput == 0u) throw UsageError{"--break-after: at least 1 byte"};
    } else if (name == "--rows") {
      options.rows = Count(name, value(), 1, pc::bios::kMaxRows);
    } else if (name == "--columns") {
      options.columns = Count(name, value(), 1, pc::bios::kMaxColumns);
    } else if (name == "--mode") {
      config.videoMode = Mode(value());
    } else if (name == "--no-ansi") {
      flag();
      config.ansiDriver = false;
    } else if (name == "--bright-backgrounds") {
      flag();
      options.brightBackgrounds = true;
    } else if (name == "--bps") {
      options.bitsPerSecond = static_cast<uint32_t>(Count(name, value(), 0, 1'000'000'000));
    } else if (name == "--start-screen") {
      options.startScreen = value();
    } else if (name == "--cursor") {
      options.cursor = Cursor(value());
    } else if (name == "--stdout") {
      options.stdoutFile = value();
      if (options.stdoutFile->empty()) throw UsageError{"--stdout needs a file name"};
    } else if (name == "--snapshot") {
      options.snapshot = value();
      if (!host::headless::SnapshotFormatNamed(*options.snapshot)) {
        throw UsageError{"--snapshot takes text, cells, ansi or html, not '" + *options.snapshot +
                         "'"};
      }
    } else if (name == "--out") {
      options.outFolder = value();
      if (options.outFolder->empty()) throw UsageError{"--out needs a folder"};
    } else if (name == "--fail-open") {
      config.faults.openAt = Ordinal(name, value());
    } else if (name == "--fail-read") {
      config.faults.readAt = Ordinal(name, value());
    } else if (name == "--fail-write") {
      config.faults.outputWriteAt = Ordinal(name, value());
    } else if (name == "--files") {
      config.filesFolder = std::string(value());
    } else {
      throw UsageError{"unknown option '" + std::string(arg) +
                       "' (a DOS argument that starts with - goes after --)"};
    }
  }
  config.arguments.assign(argv + i, argv + argc);
  return options;
}

void CheckFilesFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    throw UsageError{"--files: '" + folder.string() + "' is not a folder"};
  }
}

// Opens the redirection file as a shell's > does; the descriptor stays open for the run.
int OpenStdoutFile(const std::string& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw UsageError{"--stdout: cannot create '" + file + "': " + std::strerror(errno)};
  return fd;
}

int RunHeadless(Options& options) {
  auto& config = options.config;
  config.columns = options.columns.value_or(80);
  config.rows = options.rows.value_or(25);
  // The screen the machine will have: modes 0 and 1 have 40 columns.
  const pc::bios::Video shape(config.columns, config.rows, config.videoMode);
  if (options.startScreen) {
    auto screen = host::headless::ReadCellsScreenFile(*options.startScreen);
    if (!screen) throw UsageError{"--start-screen: " + screen.error};
    if (screen.value->columns != shape.Columns() || screen.value->rows != shape.Rows()) {
      throw UsageError{"--start-screen: the screen is " + std::to_string(screen.value->columns) +
                       "x" + std::to_string(screen.value->rows) + " but the PC's is " +
                       std::to_string(shape.Columns()) + "x" + std::to_string(shape.Rows()) +
                       " (set --rows and --columns)"};
    }
    config.startCells = std::move(screen.value->cells);
    config.cursorRow = screen.value->cursorRow;
    config.cursorColumn = screen.value->cursorColumn;
  }
  if (options.cursor) {
    if (options.cursor->first >= shape.Rows() || options.cursor->second >= shape.Columns()) {
      throw UsageError{"--cursor: " + std::to_string(options.cursor->first) + "," +
                       std::to_string(options.cursor->second) + " is not on the " +
                       std::to_string(shape.Columns()) + "x" + std::to_string(shape.Rows()) +
                       " screen"};
    }
    config.cursorRow = options.cursor->first;
    config.cursorColumn = options.cursor->second;
  }

  host::headless::HeadlessOptions headless;
  headless.programName = std::string(kProgram);
  headless.brightBackgrounds = options.brightBackgrounds;
  headless.format = host::headless::SnapshotFormatNamed(options.snapshot.value_or("text")).value();
  if (options.outFolder) {
    std::error_code ec;
    std::filesystem::create_directories(*options.outFolder, ec);
    if (!std::filesystem::is_directory(*options.outFolder, ec)) {
      throw UsageError{"--out: cannot make the folder '" + *options.outFolder + "'"};
    }
    headless.outFolder = *options.outFolder;
  }
  if (options.keys) {
    config.keys = Keys("--keys", *options.keys);
  }

  int stdoutFd = -1;
  if (options.stdoutFile) {
    stdoutFd = OpenStdoutFile(*options.stdoutFile);
    config.standardOutput = {pc::machine::StandardOutputKind::HostDescriptor, stdoutFd};
  }
  auto result = host::headless::RunHeadless(headless, std::move(config), viewer::VuepageMain,
                                            std::cout, std::cerr);
  if (stdoutFd >= 0) ::close(stdoutFd);
  return result.status;
}

int RunInteractive(Options& options) {
  if (options.columns && *options.columns != 80) {
    throw UsageError{"--columns is for headless runs (add --snapshot); the terminal's PC has 80"};
  }
  if (options.startScreen) throw UsageError{"--start-screen is for headless runs (add --snapshot)"};
  if (options.cursor) throw UsageError{"--cursor is for headless runs (add --snapshot)"};
  if (options.stdoutFile) {
    // As the shell's > would: the front end then finds standard output redirected.
    int fd = OpenStdoutFile(*options.stdoutFile);
    if (::dup2(fd, STDOUT_FILENO) < 0) {
      throw UsageError{"--stdout: cannot redirect: " + std::string(std::strerror(errno))};
    }
    ::close(fd);
  }
  host::terminal::TerminalOptions terminal;
  terminal.programName = std::string(kProgram);
  terminal.brightBackgrounds = options.brightBackgrounds;
  terminal.bitsPerSecond = options.bitsPerSecond;
  terminal.rows = options.rows;
  return host::terminal::RunOnTerminal(terminal, std::move(options.config), viewer::VuepageMain);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = Parse(argc, argv);
    if (options.help) {
      std::cout << kHelp;
      return 0;
    }
    CheckFilesFolder(options.config.filesFolder);
    const bool headless = options.keys || options.snapshot || options.outFolder;
    return headless ? RunHeadless(options) : RunInteractive(options);
  } catch (const UsageError& error) {
    std::cerr << kProgram << ": " << error.message << "\n"
              << "Try 'vuepage-pc --help' for more information.\n";
    return kUsageStatus;
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return kInternalErrorStatus;
  }
}
