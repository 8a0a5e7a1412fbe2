// png-bench [--min-seconds S] CORPUS_FOLDER VUEPAGE_PC_BINARY: what PNG snapshots cost. Every
// screen of every file (each pause and the end, every pause answered with Space) is drawn in
// the VGA font and encoded, in process: with the encoder, with zlib's deflate at a few levels
// in the encoder's own chunks, and with libpng's own simplified writer (the encoder before)
// for the ratio. Then every file's whole piece: its PNG's size against ansilove's picture of
// the same file, and the whole command against ansilove, where ansilove is on PATH.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/screen_image.h"
#include "host/headless/snapshot.h"
#include "host/headless/whole_piece.h"
#include "host/picture/font.h"
#include "host/picture/picture.h"
#include "pc/machine/machine.h"
#include "viewer/vuepage_main.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using host::headless::ScreenImage;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keeps the screen at every key wait and answers it with Space.
class ScreenKeeper : public pc::machine::Host {
 public:
  void AtKeyWait(pc::machine::Machine& machine) override {
    screens.push_back(host::headless::ImageOf(machine.Video(), machine.TextAttribute()));
    machine.Keyboard().Push({' ', 0x39});
  }
  std::vector<ScreenImage> screens;
};

std::vector<ScreenImage> ScreensOf(const fs::path& file) {
  pc::machine::MachineConfig config;
  config.filesFolder = file.parent_path();
  config.arguments = {file.filename().string()};
  ScreenKeeper keeper;
  pc::machine::Outcome outcome;
  {
    pc::machine::Machine machine(std::move(config));
    outcome = machine.Run(viewer::VuepageMain, &keeper);
  }
  keeper.screens.push_back(host::headless::ImageOf(outcome.screen, outcome.attribute));
  return keeper.screens;
}

struct PictureFigures {
  double seconds = 0;  // per pass over every screen
  double drawSeconds = 0;
  size_t pngBytes = 0;
};

// libpng's simplified writer in the VGA palette, as the pictures were written before.
std::string EncodeWithLibpng(const host::picture::Picture& picture) {
  std::array<uint8_t, size_t{16} * 3> colourMap{};
  const auto& palette = host::text::VgaPalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    colourMap[i * 3] = palette[i].red;
    colourMap[i * 3 + 1] = palette[i].green;
    colourMap[i * 3 + 2] = palette[i].blue;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0,
                                 colourMap.data())) {
    png_image_free(&image);
    throw std::runtime_error("libpng cannot write the picture");
  }
  bytes.resize(size);
  return bytes;
}

using Encoder = std::function<std::string(const host::picture::Picture&)>;

// Draws and encodes every screen, again and again for at least minSeconds.
PictureFigures MeasurePictures(const std::vector<ScreenImage>& screens,
                               const host::picture::Font& font, int cellWidth,
                               const Encoder& encode, double minSeconds) {
  const host::picture::PictureStyle style{false, cellWidth};
  PictureFigures figures;
  int passes = 0;
  double drawing = 0;
  const auto start = Clock::now();
  do {
    figures.pngBytes = 0;
    for (const auto& screen : screens) {
      const auto drawStart = Clock::now();
      const auto picture =
          host::picture::DrawCells(screen.cells, screen.columns, screen.rows, font, style);
      drawing += SecondsSince(drawStart);
      figures.pngBytes += encode(picture).size();
    }
    ++passes;
  } while (SecondsSince(start) < minSeconds);
  figures.seconds = SecondsSince(start) / passes;
  figures.drawSeconds = drawing / passes;
  return figures;
}

// Runs a command with its output thrown away; true when it exits 0.
bool RunQuietly(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds per run of the command, over at least minSeconds of runs; empty when it fails.
std::optional<double> TimeCommand(const std::vector<std::string>& command, double minSeconds) {
  int runs = 0;
  const auto start = Clock::now();
  do {
    if (!RunQuietly(command)) return std::nullopt;
    ++runs;
  } while (SecondsSince(start) < minSeconds);
  return SecondsSince(start) / runs;
}

bool OnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view folders = path;
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const fs::path candidate = fs::path(folders.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
  }
  return false;
}

struct Art {
  fs::path file;
  std::vector<ScreenImage> screens;
};

void PrintFigures(const char* name, const PictureFigures& figures, double screens,
                  double baseSeconds) {
  std::printf("%-40s %10.1f %9.3f %8.1f%% %12.0f %8.2f\n", name, screens / figures.seconds,
              figures.seconds / screens * 1e3, figures.drawSeconds / figures.seconds * 100,
              static_cast<double>(figures.pngBytes) / screens, baseSeconds / figures.seconds);
}

// A way to encode, with its name.
struct Candidate {
  std::string name;
  int cellWidth = 8;
  Encoder encode;
};

// Each candidate measured in turn, round after round, keeping each one's fastest pass: the
// machine's noise then touches every candidate alike, and rarely all of its rounds.
std::vector<PictureFigures> MeasureInRounds(const std::vector<Candidate>& candidates,
                                            const std::vector<ScreenImage>& screens,
                                            const host::picture::Font& font, double minSeconds) {
  constexpr int kRounds = 5;
  std::vector<PictureFigures> best(candidates.size());
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      const auto figures = MeasurePictures(screens, font, candidates[i].cellWidth,
                                           candidates[i].encode, minSeconds / kRounds);
      if (round == 0 || figures.seconds < best[i].seconds) best[i] = figures;
    }
  }
  return best;
}

void PrintCandidates(const std::vector<Candidate>& candidates,
                     const std::vector<PictureFigures>& figures, double screens) {
  std::printf("%-40s %10s %9s %9s %12s %8s\n", "", "screens/s", "ms/screen", "drawing",
              "bytes/screen", "ratio");
  for (size_t i = 0; i < candidates.size(); ++i) {
    // The ratio is to libpng's writer at the same cell width.
    size_t base = 0;
    while (base < candidates.size() && (candidates[base].cellWidth != candidates[i].cellWidth ||
                                        candidates[base].name.rfind("libpng", 0) != 0)) {
      ++base;
    }
    PrintFigures(candidates[i].name.c_str(), figures[i], screens, figures[base].seconds);
  }
}

// zlib's deflate at a level, in the encoder's own chunks and scanlines, at 8-pixel cells.
Candidate ZlibCandidate(int level) {
  const host::picture::PngSettings settings{host::picture::PngCompressor::Zlib, level};
  return {"  zlib level " + std::to_string(level), 8,
          [settings](const auto& picture) { return EncodePng(picture, settings); }};
}

void ReportPictures(const std::vector<Art>& art, const host::picture::Font& font,
                    double minSeconds) {
  std::vector<ScreenImage> all;
  for (const auto& a : art) all.insert(all.end(), a.screens.begin(), a.screens.end());
  std::printf(
      "PNG screens of %zu files: %zu screens, drawn and encoded in process, one core;\n"
      "ratio: libpng's simplified writer's time (the encoder before) / this\n",
      art.size(), all.size());
  std::vector<Candidate> candidates;
  for (int cellWidth : {8, 9}) {
    const std::string width = ", cell width " + std::to_string(cellWidth);
    candidates.push_back({"libpng simplified writer" + width, cellWidth, EncodeWithLibpng});
    candidates.push_back({"vuepage's encoder" + width, cellWidth,
                          [](const auto& picture) { return EncodePng(picture); }});
  }
  // Level 2 was the encoder's before its own deflate; 6 is zlib's default, which libpng's
  // writer and ansilove take; 9 is zlib's smallest.
  for (int level : {1, 2, 6, 9}) candidates.push_back(ZlibCandidate(level));
  const auto figures = MeasureInRounds(candidates, all, font, minSeconds);
  PrintCandidates(candidates, figures, static_cast<double>(all.size()));
}

size_t FileBytes(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<size_t>(size);
}

// A PNG file's width and height as "WxH", from its header.
std::string PngShape(const fs::path& file) {
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr) return "-";
  unsigned char header[24] = {};
  const size_t got = std::fread(header, 1, sizeof header, stream);
  std::fclose(stream);
  if (got != sizeof header) return "-";
  auto word = [&](int at) {
    return static_cast<unsigned>(header[at]) << 24 | static_cast<unsigned>(header[at + 1]) << 16 |
           static_cast<unsigned>(header[at + 2]) << 8 | static_cast<unsigned>(header[at + 3]);
  };
  return std::to_string(word(16)) + "x" + std::to_string(word(20));
}

// Whole pieces drawn and encoded in process, one after another on one core.
void ReportWholePieces(const std::vector<Art>& art, const host::picture::Font& font,
                       double minSeconds) {
  host::headless::SnapshotStyle style;
  style.font = &font;
  int pieces = 0;
  size_t bytes = 0;
  const auto start = Clock::now();
  do {
    for (const auto& a : art) {
      const auto piece = host::headless::DrawWholePiece(a.file, {});
      bytes += host::headless::PngSnapshot(piece.screen, style).size();
      ++pieces;
    }
  } while (SecondsSince(start) < minSeconds);
  const double seconds = SecondsSince(start);
  std::printf(
      "\nwhole pieces in process, one core: %.1f pieces/s, %.3f ms a piece, %.0f bytes "
      "a piece\n",
      pieces / seconds, seconds / pieces * 1e3, static_cast<double>(bytes) / pieces);
}

// The sums over the files both commands drew; the bytes also over the pictures whose pixel
// sizes agree, the only ones that compare.
struct AgainstAnsilove {
  double ours = 0;
  double theirs = 0;
  size_t ourBytes = 0;
  size_t theirBytes = 0;
  size_t ourSameBytes = 0;
  size_t theirSameBytes = 0;
  int same = 0;

  void Add(double mine, double peer, size_t myBytes, size_t peerBytes, bool sameShape) {
    ours += mine;
    theirs += peer;
    ourBytes += myBytes;
    theirBytes += peerBytes;
    if (!sameShape) return;
    ourSameBytes += myBytes;
    theirSameBytes += peerBytes;
    ++same;
  }

  void Print() const {
    std::printf(
        "total: %zu bytes against ansilove's %zu (ours / theirs = %.2f); "
        "vuepage-pc %.1f ms, ansilove %.1f ms (theirs / ours = %.2f)\n",
        ourBytes, theirBytes, static_cast<double>(ourBytes) / static_cast<double>(theirBytes),
        ours * 1e3, theirs * 1e3, theirs / ours);
    std::printf("the %d pictures of the same pixel sizes: %zu bytes against %zu (%.2f)\n", same,
                ourSameBytes, theirSameBytes,
                static_cast<double>(ourSameBytes) / static_cast<double>(theirSameBytes));
  }
};

// Each file's whole piece, by the command with the file's SAUCE settings, against ansilove's
// picture of the same file: the PNG's bytes and the time of one whole command.
void ReportAgainstAnsilove(const std::vector<Art>& art, const std::string& binary,
                           double minSeconds) {
  const bool ansilove = OnPath("ansilove");
  const fs::path out = fs::temp_directory_path() / ("png-bench-" + std::to_string(getpid()));
  fs::create_directories(out);
  std::printf("\nwhole pieces, one command per file (start-up included)\n");
  std::printf("%-32s %9s %9s %9s %9s %6s %7s %8s %6s\n", "file", "pixels", "ansilove", "bytes",
              "ansilove", "ratio", "ms", "ansilove", "ratio");
  AgainstAnsilove totals;
  for (const auto& a : art) {
    const auto mine =
        TimeCommand({binary, "--snapshot", "png", "--whole", "--sauce", "--out", out.string(),
                     "--files", a.file.parent_path().string(), "--", a.file.filename().string()},
                    minSeconds);
    const size_t myBytes = FileBytes(out / "whole.png");
    std::optional<double> peer;
    if (ansilove) {
      peer = TimeCommand({"ansilove", "-o", (out / "ansilove.png").string(), a.file.string()},
                         minSeconds);
    }
    const size_t peerBytes = peer ? FileBytes(out / "ansilove.png") : 0;
    const std::string myShape = PngShape(out / "whole.png");
    const std::string peerShape = peer ? PngShape(out / "ansilove.png") : "-";
    std::printf("%-32.32s %9s %9s", a.file.filename().c_str(), myShape.c_str(), peerShape.c_str());
    if (!mine || !peer || peerBytes == 0) {
      std::printf(" %9zu %9s %6s %7s %8s %6s\n", myBytes, ansilove ? "failed" : "-", "-",
                  mine ? "-" : "failed", "-", "-");
      continue;
    }
    std::printf(" %9zu %9zu %6.2f %7.2f %8.2f %6.2f\n", myBytes, peerBytes,
                static_cast<double>(myBytes) / static_cast<double>(peerBytes), *mine * 1e3,
                *peer * 1e3, *peer / *mine);
    totals.Add(*mine, *peer, myBytes, peerBytes, myShape == peerShape);
  }
  if (!ansilove) {
    std::printf("ansilove is not on PATH: no comparison (Debian's ansilove package has it)\n");
  } else if (totals.ours > 0) {
    totals.Print();
  }
  std::error_code ignored;
  fs::remove_all(out, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  double minSeconds = 0.3;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 4 && arguments[0] == "--min-seconds") {
    minSeconds = std::strtod(arguments[1].c_str(), nullptr);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() != 2 || !(minSeconds > 0) || !fs::is_directory(arguments[0])) {
    std::fprintf(stderr, "usage: png-bench [--min-seconds S] CORPUS_FOLDER VUEPAGE_PC_BINARY\n");
    return 2;
  }
  try {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(arguments[0])) {
      if (entry.is_regular_file() && entry.path().filename() != "MANIFEST.tsv") {
        files.push_back(entry.path());
      }
    }
    std::sort(files.begin(), files.end());
    std::vector<Art> art;
    art.reserve(files.size());
    for (const auto& file : files) art.push_back({file, ScreensOf(file)});
    const auto font = host::picture::LoadFont(std::nullopt);
    ReportPictures(art, font, minSeconds);
    ReportWholePieces(art, font, minSeconds);
    ReportAgainstAnsilove(art, arguments[1], minSeconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "png-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
