// terminal-bench CORPUS_FOLDER VUEPAGE_BINARY: what the terminal front end costs. For every
// file it prints the bytes sent to the terminal per painted page, in each colour depth,
// against the bytes `iconv -f CP437 -t UTF-8` gives for the part of the file the program
// shows, and where the bytes go; then the time from
// a key at the pause to the next page fully painted, on a pty running the command; then
// what sending the rows that scroll away into the scrollback costs, against not sending them.
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/capabilities.h"
#include "host/terminal/painter.h"
#include "pc/machine/machine.h"
#include "viewer/vuepage_main.h"

namespace {

using Clock = std::chrono::steady_clock;
using host::terminal::Capabilities;
using host::terminal::ColourDepth;
using host::terminal::Painter;
using host::terminal::PaintStyle;

constexpr int kRows = 25;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Only what comes before the first Ctrl-Z, since the program shows nothing after it (a
// SAUCE record, for one).
size_t IconvBytes(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  std::string in = bytes.substr(0, bytes.find('\x1a'));
  char* inPointer = in.data();
  size_t inLeft = in.size();
  std::string out(in.size() * 4 + 16, '\0');
  char* outPointer = out.data();
  size_t outLeft = out.size();
  iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(convert);
  return out.size() - outLeft;
}

// The painter as the front end sets it up for xterm-256color, in the given depth.
PaintStyle XtermStyle(ColourDepth depth) {
  PaintStyle style;
  style.depth = depth;
  std::optional<Capabilities> xterm = host::terminal::CapabilitiesOf("xterm-256color", -1);
  if (!xterm) {
    std::fprintf(stderr, "terminal-bench: terminfo has no xterm-256color\n");
    std::exit(2);
  }
  style.eraseCharacters = xterm->eraseCharacters;
  style.columnAddress = xterm->columnAddress;
  style.backgroundErase = xterm->backgroundErase;
  style.repeat = xterm->repeat;
  style.eraseBelow = xterm->eraseBelow;
  return style;
}

// Where the bytes sent go: colours (SGR), cursor moves (CR, BS, line feeds above the bottom
// row, CUP and the relative moves), erases and repeats, glyphs, and the line feeds at the
// bottom row that scroll rows into the scrollback.
struct ByteKinds {
  size_t colours = 0;
  size_t moves = 0;
  size_t erases = 0;
  size_t glyphs = 0;
  size_t scrolls = 0;

  void Add(const ByteKinds& other) {
    colours += other.colours;
    moves += other.moves;
    erases += other.erases;
    glyphs += other.glyphs;
    scrolls += other.scrolls;
  }
};

int FirstParameter(std::string_view parameters, int fallback) {
  if (parameters.empty() || parameters[0] == ';') return fallback;
  return std::atoi(std::string(parameters.substr(0, parameters.find(';'))).c_str());
}

// Counts a control sequence at bytes[at] and follows the cursor's row; returns its length.
size_t CountSequence(std::string_view bytes, size_t at, int& row, ByteKinds& kinds) {
  size_t end = bytes.find_first_not_of("0123456789;", at + 2);
  if (end == std::string_view::npos) return bytes.size() - at;
  std::string_view parameters = bytes.substr(at + 2, end - at - 2);
  size_t length = end + 1 - at;
  switch (bytes[end]) {
    case 'm':
      kinds.colours += length;
      return length;
    case 'X':
    case 'K':
    case 'J':
    case 'b':
      kinds.erases += length;
      return length;
    case 'H':
      row = FirstParameter(parameters, 1) - 1;
      break;
    case 'A':
      row -= FirstParameter(parameters, 1);
      break;
    case 'B':
      row += FirstParameter(parameters, 1);
      break;
    default:
      break;
  }
  kinds.moves += length;
  return length;
}

ByteKinds KindsOf(std::string_view bytes, int startRow) {
  ByteKinds kinds;
  int row = startRow;
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.substr(at, 2) == "\x1b[") {
      at += CountSequence(bytes, at, row, kinds);
      continue;
    }
    char byte = bytes[at++];
    if (byte == '\n' && row == kRows - 1) {
      ++kinds.scrolls;
    } else if (byte == '\n') {
      ++row;
      ++kinds.moves;
    } else if (byte == '\r' || byte == '\b') {
      ++kinds.moves;
    } else {
      ++kinds.glyphs;
    }
  }
  return kinds;
}

// Paints at every key wait and at the end, as the front end does when pages come faster
// than a frame, and answers every pause with Space.
class CountingHost : public pc::machine::Host {
 public:
  explicit CountingHost(ColourDepth depth)
      : painter_(XtermStyle(depth), kRows, {kRows, 80}, host::terminal::CursorPosition{0, 0}) {}

  void AtKeyWait(pc::machine::Machine& machine) override {
    Frame(machine);
    ++pauses_;
    machine.Keyboard().Push({' ', 0x39});
  }
  void Attach(pc::machine::Machine& machine) { machine.Video().Watch(&painter_); }
  void Frame(pc::machine::Machine& machine) { painter_.Paint(machine.Video(), out_); }
  size_t Bytes() const { return out_.size(); }
  ByteKinds Kinds() const { return KindsOf(out_, 0); }
  int Pages() const { return pauses_ + 1; }

 private:
  Painter painter_;
  std::string out_;
  int pauses_ = 0;
};

CountingHost Paint(const std::filesystem::path& file, ColourDepth depth) {
  pc::machine::MachineConfig config;
  config.filesFolder = file.parent_path();
  config.arguments = {file.filename().string()};
  CountingHost host(depth);
  pc::machine::Machine machine(std::move(config));
  host.Attach(machine);
  machine.Run(viewer::VuepageMain, &host);
  host.Frame(machine);
  return host;
}

void ReportBytes(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename() != "MANIFEST.tsv") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const ColourDepth depths[] = {ColourDepth::Standard16, ColourDepth::Palette256,
                                ColourDepth::TrueColour};
  std::printf("bytes per painted page (80x%d)\n%-36s %5s %8s %8s %8s %8s\n", kRows, "file", "pages",
              "16", "256", "24-bit", "iconv");
  size_t totals[3] = {}, totalIconv = 0;
  ByteKinds kinds[3];
  for (const auto& file : files) {
    size_t iconvBytes = IconvBytes(ReadAll(file));
    totalIconv += iconvBytes;
    std::printf("%-36s", file.filename().c_str());
    for (size_t depth = 0; depth < 3; ++depth) {
      CountingHost host = Paint(file, depths[depth]);
      if (depth == 0) std::printf(" %5d", host.Pages());
      std::printf(" %8zu", host.Bytes() / static_cast<size_t>(host.Pages()));
      totals[depth] += host.Bytes();
      kinds[depth].Add(host.Kinds());
    }
    std::printf(" %8zu\n", iconvBytes / static_cast<size_t>(Paint(file, depths[0]).Pages()));
  }
  std::printf(
      "all files against iconv's %zu bytes: 16 colours %.2f, 256 colours %.2f, 24-bit %.2f\n",
      totalIconv, double(totals[0]) / double(totalIconv), double(totals[1]) / double(totalIconv),
      double(totals[2]) / double(totalIconv));
  const char* names[] = {"16 colours", "256 colours", "24-bit"};
  std::printf("where they go: colours, cursor moves, erases and repeats, glyphs, scrolling LFs\n");
  for (size_t depth = 0; depth < 3; ++depth) {
    std::printf("  %-12s %7zu %7zu %7zu %7zu %7zu\n", names[depth], kinds[depth].colours,
                kinds[depth].moves, kinds[depth].erases, kinds[depth].glyphs, kinds[depth].scrolls);
  }
}

// The command on a pty; the bench is its terminal.
struct PtyRun {
  int master = -1;
  pid_t child = -1;
};

PtyRun StartOnPty(const std::string& binary, const std::filesystem::path& file) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = 80;
  PtyRun run;
  run.child = forkpty(&run.master, nullptr, nullptr, &size);
  if (run.child == 0) {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("TERM", "xterm-256color", 1);
    // The bytes as DOS reads them, as the machine the figures are compared with has them.
    setenv("VUEPAGE", "--line-ends=dos", 1);
    execl(binary.c_str(), binary.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return run;
}

// Reads until nothing has come for `quiet`; returns when the last byte came, answering a
// cursor position request on the way.
Clock::time_point ReadUntilQuiet(const PtyRun& run, std::chrono::milliseconds quiet, bool& ended) {
  Clock::time_point last = Clock::now();
  char buffer[65536];
  for (;;) {
    pollfd readable{run.master, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(quiet.count())) <= 0) return last;
    ssize_t count = read(run.master, buffer, sizeof buffer);
    if (count <= 0) {
      ended = true;
      return last;
    }
    last = Clock::now();
    if (std::string_view(buffer, static_cast<size_t>(count)).find("\x1b[6n") != std::string::npos) {
      (void)!write(run.master, "\x1b[1;1R", 6);
    }
  }
}

void ReportLatency(const std::string& binary, const std::filesystem::path& file) {
  PtyRun run = StartOnPty(binary, file);
  bool ended = false;
  ReadUntilQuiet(run, std::chrono::milliseconds(300), ended);
  std::vector<double> milliseconds;
  while (!ended) {
    auto pressed = Clock::now();
    (void)!write(run.master, " ", 1);
    auto painted = ReadUntilQuiet(run, std::chrono::milliseconds(100), ended);
    if (!ended)
      milliseconds.push_back(std::chrono::duration<double, std::milli>(painted - pressed).count());
  }
  waitpid(run.child, nullptr, 0);
  close(run.master);
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("%-36s key to page painted over %zu pages: median %.2f ms, max %.2f ms\n",
              file.filename().c_str(), milliseconds.size(), milliseconds[milliseconds.size() / 2],
              milliseconds.back());
}

// Paints as the front end does while output streams, a frame each 1/60 s, counting the
// bytes; without `pushing` the painter does not watch the screen, so no row that scrolls
// away is sent.
class StreamingHost : public pc::machine::Host {
 public:
  explicit StreamingHost(bool pushing)
      : pushing_(pushing),
        painter_({}, kRows, {kRows, 80}, host::terminal::CursorPosition{kRows - 1, 0}) {}

  void Attach(pc::machine::Machine& machine) {
    if (pushing_) machine.Video().Watch(&painter_);
  }
  void AtKeyWait(pc::machine::Machine& machine) override {
    Frame(machine);
    machine.Keyboard().Push({0x1B, 0x01});
  }
  uint64_t PollInterval() const override { return 1024; }
  void Poll(pc::machine::Machine& machine) override {
    if (Clock::now() - lastFrame_ >= std::chrono::microseconds(16'667)) Frame(machine);
  }
  void Frame(pc::machine::Machine& machine) {
    auto start = Clock::now();
    painter_.Paint(machine.Video(), out_);
    paint_ += Clock::now() - start;
    bytes_ += out_.size();
    out_.clear();
    ++frames_;
    lastFrame_ = Clock::now();
  }
  uint64_t Bytes() const { return bytes_; }
  int Frames() const { return frames_; }
  double PaintMilliseconds() const {
    return std::chrono::duration<double, std::milli>(paint_).count();
  }

 private:
  bool pushing_;
  Painter painter_;
  std::string out_;
  uint64_t bytes_ = 0;
  int frames_ = 0;
  Clock::duration paint_{};
  Clock::time_point lastFrame_ = Clock::now();
};

// For each way, the bytes painted, the time of the whole run with its frames, and the part of
// it the program took between frames, which shows what keeping the rows costs the PC.
void ReportScrollback(const std::filesystem::path& file, const char* name) {
  std::printf("%-22s", name);
  double milliseconds[2] = {};
  uint64_t bytes[2] = {};
  for (int pushing = 1; pushing >= 0; --pushing) {
    pc::machine::MachineConfig config;
    config.rows = kRows;
    config.cursorRow = kRows - 1;
    config.filesFolder = file.parent_path();
    config.arguments = {file.filename().string()};
    StreamingHost host(pushing != 0);
    pc::machine::Machine machine(std::move(config));
    host.Attach(machine);
    auto start = Clock::now();
    machine.Run(viewer::VuepageMain, &host);
    host.Frame(machine);
    milliseconds[pushing] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bytes[pushing] = host.Bytes();
    std::printf(" %8llu B %6.1f ms (program %6.1f ms) %3d frames |",
                static_cast<unsigned long long>(host.Bytes()), milliseconds[pushing],
                milliseconds[pushing] - host.PaintMilliseconds(), host.Frames());
  }
  std::printf(" x%.2f time, x%.0f bytes\n", milliseconds[1] / milliseconds[0],
              double(bytes[1]) / double(bytes[0]));
}

std::filesystem::path WriteTemporary(const char* name, const std::string& bytes) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

void ReportScrollbackCost() {
  std::string line;
  constexpr size_t kLineBytes = size_t{2} * 1024 * 1024;
  for (size_t i = 0; i < kLineBytes; ++i) line += static_cast<char>('!' + i % 90);
  std::string numbers;
  for (int n = 1; n <= 100'000; ++n) numbers += std::to_string(n) + '\n';
  std::printf(
      "\nscrollback (80x%d, 24-bit, a frame each 1/60 s, at most %zu rows a frame): with pushing "
      "| without\n",
      kRows, host::terminal::kScrollbackRowsPerFrame);
  const std::pair<const char*, std::string> files[] = {{"2 MB single line", line},
                                                       {"100,000 LF-only lines", numbers}};
  for (const auto& [name, bytes] : files) {
    std::filesystem::path file = WriteTemporary("terminal-bench-scroll.txt", bytes);
    ReportScrollback(file, name);
    std::filesystem::remove(file);
  }
}

}  // namespace

// Many pages of coloured lines, so that the latency is taken over many pauses.
std::filesystem::path ManyPages() {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "terminal-bench-pages.ans";
  std::ofstream out(file, std::ios::binary);
  for (int line = 0; line < 2200; ++line) {
    out << "\x1b[1;" << 31 + line % 7 << "mline " << line << " \x1b[0;44m"
        << std::string(50, '\xb1') << "\x1b[0m\r\n";
  }
  return file;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: terminal-bench CORPUS_FOLDER VUEPAGE_BINARY\n");
    return 2;
  }
  ReportBytes(argv[1]);
  std::filesystem::path pages = ManyPages();
  ReportLatency(argv[2], pages);
  std::filesystem::remove(pages);
  ReportScrollbackCost();
  return 0;
}
