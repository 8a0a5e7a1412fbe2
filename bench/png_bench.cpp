// png-bench [--min-seconds S] CORPUS_FOLDER VUEPAGE_PC_BINARY: what PNG snapshots cost. Every
// screen of every file (each pause and the end, every pause answered with Space) is drawn in
// the VGA font and encoded, in process; then, for the files that fit one screen, the whole
// command against ansilove on the same file, where ansilove is on PATH.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/screen_image.h"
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

// Draws and encodes every screen, again and again for at least minSeconds.
PictureFigures MeasurePictures(const std::vector<ScreenImage>& screens,
                               const host::picture::Font& font, int cellWidth, double minSeconds) {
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
      figures.pngBytes += host::picture::EncodePng(picture).size();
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

void ReportPictures(const std::vector<Art>& art, const host::picture::Font& font,
                    double minSeconds) {
  std::vector<ScreenImage> all;
  for (const auto& a : art) all.insert(all.end(), a.screens.begin(), a.screens.end());
  std::printf("PNG screens of %zu files: %zu screens, drawn and encoded in process\n", art.size(),
              all.size());
  std::printf("%-12s %12s %12s %10s %12s\n", "cell width", "screens/s", "ms/screen", "drawing",
              "bytes/screen");
  for (int cellWidth : {8, 9}) {
    const auto figures = MeasurePictures(all, font, cellWidth, minSeconds);
    const double screens = static_cast<double>(all.size());
    std::printf("%-12d %12.1f %12.3f %9.1f%% %12.0f\n", cellWidth, screens / figures.seconds,
                figures.seconds / screens * 1e3, figures.drawSeconds / figures.seconds * 100,
                static_cast<double>(figures.pngBytes) / screens);
  }
}

void ReportAgainstAnsilove(const std::vector<Art>& art, const std::string& binary,
                           double minSeconds) {
  const bool ansilove = OnPath("ansilove");
  const fs::path out = fs::temp_directory_path() / ("png-bench-" + std::to_string(getpid()));
  fs::create_directories(out);
  std::printf("\none-page files, one whole command per file (start-up included), ms per run\n");
  std::printf("%-36s %10s %10s %8s\n", "file", "vuepage-pc", "ansilove", "ratio");
  double ours = 0;
  double theirs = 0;
  for (const auto& a : art) {
    if (a.screens.size() != 1) continue;
    const auto mine = TimeCommand(
        {binary, "--line-ends", "dos", "--snapshot", "png", "--out", out.string(), "--keys", "",
         "--files", a.file.parent_path().string(), "--", a.file.filename().string()},
        minSeconds);
    std::optional<double> peer;
    if (ansilove) {
      peer = TimeCommand({"ansilove", "-o", (out / "ansilove.png").string(), a.file.string()},
                         minSeconds);
    }
    std::printf("%-36.36s", a.file.filename().c_str());
    if (mine) {
      std::printf(" %10.2f", *mine * 1e3);
    } else {
      std::printf(" %10s", "failed");
    }
    if (peer && mine) {
      std::printf(" %10.2f %8.2f\n", *peer * 1e3, *peer / *mine);
      ours += *mine;
      theirs += *peer;
    } else {
      std::printf(" %10s %8s\n", ansilove ? "failed" : "-", "-");
    }
  }
  if (!ansilove) {
    std::printf("ansilove is not on PATH: no comparison (Debian's ansilove package has it)\n");
  } else if (ours > 0) {
    std::printf("total: vuepage-pc %.1f ms, ansilove %.1f ms; ansilove's time / ours = %.2f\n",
                ours * 1e3, theirs * 1e3, theirs / ours);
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
    ReportAgainstAnsilove(art, arguments[1], minSeconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "png-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
