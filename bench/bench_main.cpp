// Throughput and peak memory of the whole program path: the viewer on an emulated PC, every
// pause answered, output into the video cells. Each measurement runs in a fresh child
// process, so one file's peak memory is not hidden under another's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench.h"

namespace {

namespace fs = std::filesystem;

// Times repeated runs of the viewer, and of libvterm where it is built in, over given or generated
// files and prints a table of throughput and memory. Measure picks a name the program can open and
// calls MeasureInChild, which forks; the child loops in RunInChild and sends one Figures through a
// pipe, and ReceiveFigures reads it and collects the child. Measurements must not overlap, since
// they share one WorkFolder and the link name in it. A run that fails leaves a text in its Figures
// instead of throwing in the parent, so the remaining rows are still measured.
constexpr std::string_view kUsage =
    "usage: vuepage-bench [--min-seconds S] FILE|DIRECTORY...\n"
    "       vuepage-bench --synthetic [--big-mb N] [--line-mb N] [--min-seconds S]\n";
constexpr const char* kLinkName = "SHOWN.ANS";
constexpr uint64_t kMiB = uint64_t{1024} * 1024;

#ifdef VUEPAGE_BENCH_VTERM
// A constant for ordinary conditions such as the one in PrintPreamble. The calls of RunVterm stand
// behind the macro itself, so a build without it does not refer to that function.
constexpr bool kHaveVterm = true;
#else
constexpr bool kHaveVterm = false;
#endif

// What a child process sends back: plain data, so it crosses a pipe as bytes.
struct Figures {
  // Stays false until a child fills in its own copy, so a Figures that nothing was received into
  // does not pass for a result.
  bool valid = false;
  uint64_t runs = 0;
  double seconds = 0;  // all runs together
  long startKib = 0;
  long peakKib = 0;
  uint64_t pauses = 0;
  // An array and not a std::string, because a string's pointer would mean nothing in the parent's
  // memory. Empty means that no problem was reported.
  char problem[96] = {};

  // Zero runs, as in a measurement that could not start, give 0 here instead of a division by
  // zero. PrintFigures takes a libvterm time of 0 as "not measured".
  double SecondsPerRun() const { return runs == 0 ? 0 : seconds / static_cast<double>(runs); }
  long IncreaseKib() const { return peakKib - startKib; }
};

long MaxRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this in KiB. It is a high-water mark that does not fall when memory is freed, so
  // the later of two readings is at least as large as the earlier.
  return usage.ru_maxrss;
}

void SetProblem(Figures& figures, std::string_view text) {
  // Longer text is cut to 95 bytes, which leaves room for the terminating zero in the 96-byte
  // array.
  size_t length = std::min(text.size(), sizeof figures.problem - 1);
  std::memcpy(figures.problem, text.data(), length);
  figures.problem[length] = 0;
}

// The child's side: runs `run` again and again for at least minSeconds, sends the figures
// through the pipe and ends. Its peak resident size starts at what it shares with the parent,
// so the increase is the run's own.
template <typename Run>
[[noreturn]] void RunInChild(const Run& run, double minSeconds, int pipeEnd) {
  Figures figures;
  figures.valid = true;
  // Read before the first run, so that what the child had already touched is not counted as
  // growth.
  figures.startKib = MaxRssKib();
  try {
    auto start = std::chrono::steady_clock::now();
    // The body runs before the time is tested, so even one run longer than minSeconds is measured
    // whole. With runs of 0.2 s and a limit of 0.3 s there are two, and the time per run is 0.4 /
    // 2 = 0.2 s.
    do {
      bench::RunReport report = run();
      ++figures.runs;
      // The pauses are those of the latest run, not a sum, while the seconds cover all runs since
      // the start.
      figures.pauses = report.pauses;
      figures.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!report.problem.empty()) {
        SetProblem(figures, report.problem);
        // A run that reports a problem is still counted, and no further run follows it.
        break;
      }
    } while (figures.seconds < minSeconds);
  } catch (const std::exception& error) {
    SetProblem(figures, error.what());
  }
  figures.peakKib = MaxRssKib();
  ssize_t written = write(pipeEnd, &figures, sizeof figures);
  // _exit ends the child without running destructors or flushing stdio. A normal exit path would
  // let the child's copy of the parent's WorkFolder delete the folder that the parent is still
  // using.
  _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
}

// The parent's side: the child's figures, or what went wrong with it.
Figures ReceiveFigures(pid_t child, int pipeEnd) {
  Figures received;
  size_t got = 0;
  auto* into = reinterpret_cast<char*>(&received);
  // A pipe may deliver fewer bytes than asked for, so the parts are collected until the struct is
  // full. The end of the pipe comes early when the child dies before writing.
  while (got < sizeof received) {
    ssize_t part = read(pipeEnd, into + got, sizeof received - got);
    if (part <= 0) break;
    got += static_cast<size_t>(part);
  }
  close(pipeEnd);
  int status = 0;
  // Waiting comes after reading, and it is needed even when the figures arrived, so that no
  // finished child is left as a zombie.
  waitpid(child, &status, 0);
  // Both tests are needed: `valid` is the first member, so a partial read could already have set
  // it while the rest is missing.
  if (got == sizeof received && received.valid) return received;
  Figures figures;
  if (WIFSIGNALED(status)) {
    SetProblem(figures, "child ended by signal " + std::to_string(WTERMSIG(status)));
  } else {
    SetProblem(figures, "child sent no figures");
  }
  return figures;
}

// Runs `run` for at least minSeconds in a forked child, so one measurement's peak never
// hides another's.
template <typename Run>
Figures MeasureInChild(const Run& run, double minSeconds) {
  // The child inherits a copy of any text still in the stdio buffers. Emptying them first means
  // there is nothing that could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  Figures figures;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    SetProblem(figures, "pipe failed");
    return figures;
  }
  pid_t child = fork();
  if (child == 0) {
    // The child keeps the write end alone. RunInChild does not return, so the parent's code below
    // is not reached in the child.
    close(pipeEnds[0]);
    RunInChild(run, minSeconds, pipeEnds[1]);
  }
  // The parent has to give up its own write end before it reads. While that stayed open, the pipe
  // would not end when a child died, and ReceiveFigures would wait for ever.
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    SetProblem(figures, "fork failed");
    return figures;
  }
  return ReceiveFigures(child, pipeEnds[0]);
}

double MegabytesPerSecond(uint64_t bytes, double seconds) {
  // Megabytes are 10^6 bytes here, unlike the MiB of the synthetic sizes: 3,000,000 bytes in 0.5 s
  // are 6 MB/s. A time of zero gives 0 instead of infinity.
  return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

// A private folder for the link the program opens, and for synthetic files.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "vuepage-bench-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in the string itself, so it needs the writable
    // buffer. If it fails, the constructor throws and there is no folder to remove.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~WorkFolder() {
    // Errors are swallowed, because an exception from a destructor during unwinding would end the
    // program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would name the same folder, and the first of the two to be destroyed would delete it
  // under the other.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

struct Row {
  std::string label;
  uint64_t bytes = 0;
  Figures ours;
  Figures vterm;
};

void PrintHeader() {
  std::printf("%-30s %12s %10s %9s %9s %8s %7s %11s %6s\n", "file", "bytes", "s/run", "MB/s",
              "peak KiB", "+KiB", "pauses", "vterm MB/s", "ratio");
}

void PrintFigures(const std::string& label, uint64_t bytes, double ourSeconds, long peakKib,
                  long increaseKib, uint64_t pauses, double vtermSeconds) {
  double ours = MegabytesPerSecond(bytes, ourSeconds);
  // The label is padded and also cut to 30 characters, so a long file name does not push the
  // columns out of line.
  std::printf("%-30.30s %12llu %10.6f %9.1f %9ld %8ld %7llu", label.c_str(),
              static_cast<unsigned long long>(bytes), ourSeconds, ours, peakKib, increaseKib,
              static_cast<unsigned long long>(pauses));
  if (vtermSeconds > 0) {
    double theirs = MegabytesPerSecond(bytes, vtermSeconds);
    // The ratio is the viewer's rate over libvterm's: 60 MB/s against 20 MB/s prints 3.00, and a
    // value above 1 means the viewer was faster.
    std::printf(" %11.1f %6.2f\n", theirs, theirs > 0 ? ours / theirs : 0);
  } else {
    std::printf(" %11s %6s\n", "-", "-");
  }
}

// A name the command tail carries whole: at most the 79 characters an open takes, and no
// byte that splits arguments.
bool WholeArgument(const std::string& name) {
  constexpr size_t kLongestName = 79;
  // The cast matters where char is signed: a byte such as 0x84 would be negative there and count
  // as below the space. With it, names with high bytes are accepted, while blanks and control
  // characters are refused.
  return !name.empty() && name.size() <= kLongestName &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

Row Measure(const WorkFolder& work, const fs::path& file, std::string label, double minSeconds) {
  Row row;
  row.label = std::move(label);
  row.bytes = bench::ShownBytes(file);
  // The program opens the file by the same path as libvterm's side where its name can be
  // the argument, so that neither pays for a symbolic link the other does not follow.
  fs::path folder = fs::absolute(file).lexically_normal().parent_path();
  std::string name = file.filename().string();
  if (!WholeArgument(name)) {
    folder = work.Path();
    name = kLinkName;
    // create_symlink fails if the name exists, so the link of an earlier file goes first. On the
    // first use there is nothing to remove, which is not an error.
    fs::remove(work.Path() / kLinkName);
    // The target has to be absolute, because a relative one would be looked up from the link's own
    // folder.
    fs::create_symlink(fs::absolute(file), work.Path() / kLinkName);
  }
  // Capturing by reference works across the fork, as the child has its own copy of this stack
  // frame.
  row.ours = MeasureInChild([&] { return bench::RunViewer(folder, name); }, minSeconds);
#ifdef VUEPAGE_BENCH_VTERM
  row.vterm = MeasureInChild([&] { return bench::RunVterm(file, row.bytes); }, minSeconds);
#endif
  PrintFigures(row.label, row.bytes, row.ours.SecondsPerRun(), row.ours.peakKib,
               row.ours.IncreaseKib(), row.ours.pauses, row.vterm.SecondsPerRun());
  if (row.ours.problem[0]) std::printf("  vuepage: %s\n", row.ours.problem);
  if (row.vterm.problem[0]) std::printf("  libvterm: %s\n", row.vterm.problem);
  return row;
}

// The cost of a run that shows nothing: start-up, the file checks and opens, the end. It is
// part of every figure above and dominates for small files.
void PrintStartUp(const WorkFolder& work, double minSeconds) {
  // The file is removed at the end, so the work folder is left as it was found for the
  // measurements that follow.
  fs::path empty = work.Path() / "EMPTY.ANS";
  std::ofstream(empty).close();
  Figures ours = MeasureInChild(
      [&] { return bench::RunViewer(work.Path(), empty.filename().string()); }, minSeconds);
  std::printf("start-up (an empty file): vuepage %.1f us", ours.SecondsPerRun() * 1e6);
#ifdef VUEPAGE_BENCH_VTERM
  Figures vterm = MeasureInChild([&] { return bench::RunVterm(empty, 0); }, minSeconds);
  std::printf(", libvterm %.1f us", vterm.SecondsPerRun() * 1e6);
#endif
  std::printf("\n\n");
  fs::remove(empty);
}

void PrintTotal(const std::vector<Row>& rows) {
  uint64_t bytes = 0;
  double ours = 0;
  double vterm = 0;
  long peak = 0;
  long increase = 0;
  uint64_t pauses = 0;
  // Times, bytes and pauses are added up, but memory takes the maximum, because the children do
  // not run at the same time. The total rate is all bytes over all time, not a mean of rates: 1 MB
  // in 1 s and 9 MB in 3 s give 10 / 4 = 2.5 MB/s.
  for (const Row& row : rows) {
    bytes += row.bytes;
    ours += row.ours.SecondsPerRun();
    vterm += row.vterm.SecondsPerRun();
    peak = std::max(peak, row.ours.peakKib);
    increase = std::max(increase, row.ours.IncreaseKib());
    pauses += row.ours.pauses;
  }
  PrintFigures("total (" + std::to_string(rows.size()) + " files)", bytes, ours, peak, increase,
               pauses, vterm);
}

void PrintPreamble(double minSeconds) {
  std::printf("vuepage-bench: each figure is one run, averaged over at least %.2f s of runs;\n",
              minSeconds);
  std::printf("MB = 10^6 bytes shown (the bytes before the first Ctrl-Z); peak KiB is the\n");
  std::printf("child's maximum resident size and +KiB its growth during the runs.\n");
  if (kHaveVterm) {
    std::printf("libvterm: 80x25 screen, 8-bit input, damage callback, the same raw bytes.\n");
  } else {
    std::printf("libvterm: not found when this was built (install libvterm-dev and configure\n");
    std::printf("again for the comparison); only vuepage is measured.\n");
  }
  std::printf("\n");
}

int RunFiles(const std::vector<std::string>& paths, double minSeconds) {
  // The whole list is gathered before anything is measured, so a wrong path ends the command at
  // once and not after minutes of work.
  std::vector<fs::path> files;
  for (const auto& given : paths) {
    if (fs::is_directory(given)) {
      std::vector<fs::path> inside;
      for (const auto& entry : fs::directory_iterator(given)) {
        if (entry.is_regular_file()) inside.push_back(entry.path());
      }
      // The iterator gives entries in no fixed order; sorting makes the tables of two runs
      // comparable. It is done per directory, so the order of the command line is kept.
      // Subdirectories are not entered.
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else if (fs::is_regular_file(given)) {
      files.emplace_back(given);
    } else {
      std::fprintf(stderr, "vuepage-bench: %s is not a file or a directory\n", given.c_str());
      return 2;
    }
  }
  WorkFolder work;
  PrintPreamble(minSeconds);
  PrintStartUp(work, minSeconds);
  PrintHeader();
  std::vector<Row> rows;
  rows.reserve(files.size());
  for (const auto& file : files) {
    rows.push_back(Measure(work, file, file.filename().string(), minSeconds));
  }
  if (rows.size() > 1) PrintTotal(rows);
  return 0;
}

std::string MibLabel(double mib) {
  char label[32];
  // %g drops needless zeros: 1024.0 gives "1024 MiB" and 0.5 gives "0.5 MiB".
  std::snprintf(label, sizeof label, "%g MiB", mib);
  return label;
}

int RunSynthetic(double bigMib, double lineMib, double minSeconds) {
  WorkFolder work;
  struct Case {
    std::string label;
    std::string name;
    uint64_t size;
    bool lineEnds;
  };
  const std::vector<Case> cases = {
      {"1 KB of lines", "SMALL.ANS", 1024, true},
      {MibLabel(bigMib) + " of lines", "BIG.ANS", static_cast<uint64_t>(bigMib * kMiB), true},
      {MibLabel(lineMib) + " in one line", "LINE.ANS", static_cast<uint64_t>(lineMib * kMiB),
       false},
  };
  PrintPreamble(minSeconds);
  PrintStartUp(work, minSeconds);
  PrintHeader();
  std::vector<Row> rows;
  for (const Case& c : cases) {
    fs::path file = work.Path() / c.name;
    bench::WriteSyntheticArt(file, c.size, c.lineEnds);
    rows.push_back(Measure(work, file, c.label, minSeconds));
    // Removed as soon as it is measured, so the disk holds one of these files at a time.
    fs::remove(file);
  }
  // The case list is fixed and not empty, so there is a first row. A narrow range means that
  // memory did not grow with the size of the file or the length of a line.
  long least = rows.front().ours.IncreaseKib();
  long most = least;
  for (const Row& row : rows) {
    least = std::min(least, row.ours.IncreaseKib());
    most = std::max(most, row.ours.IncreaseKib());
  }
  std::printf("\npeak growth of vuepage across the three: %ld to %ld KiB\n", least, most);
  return 0;
}

bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  // The whole text has to be a number above zero: "0.3" passes, while "", "5x", "0" and "-1" fail.
  // The value is overwritten even on failure, so the caller must not go on with it.
  return end != text && *end == 0 && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool synthetic = false;
  double minSeconds = 0.3;
  double bigMib = 1024;
  double lineMib = 100;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Points at the variable that the option sets, or is null for any other argument. For
    // "--big-mb 64" the 64 goes into bigMib and the index moves past it, so it is not taken for a
    // path.
    double* number = argument == "--min-seconds" ? &minSeconds
                     : argument == "--big-mb"    ? &bigMib
                     : argument == "--line-mb"   ? &lineMib
                                                 : nullptr;
    if (number) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], *number)) {
        std::fprintf(stderr, "vuepage-bench: %s needs a positive number\n%s", argv[i],
                     kUsage.data());
        return 2;
      }
      ++i;
    } else if (argument == "--synthetic") {
      synthetic = true;
    } else if (argument == "--help") {
      std::printf("%s", kUsage.data());
      return 0;
    } else {
      paths.emplace_back(argument);
    }
  }
  // True both when --synthetic comes with paths and when neither is given; exactly one of the two
  // is needed.
  if (synthetic == !paths.empty()) {
    std::fprintf(stderr, "%s", kUsage.data());
    return 2;
  }
  try {
    if (synthetic) {
      return RunSynthetic(bigMib, lineMib, minSeconds);
    }
    return RunFiles(paths, minSeconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vuepage-bench: %s\n", error.what());
    return 1;
  }
}
