// Real ANSI art from the shared corpus, run to the end with every pause answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "byte_escapes.h"
#include "machine_support.h"
#include "viewer/vuepage_main.h"

namespace vuepage::testing {
namespace {

using pc::machine::StandardOutputKind;

std::filesystem::path CorpusFolder() {
  return VUEPAGE_CORPUS_DIR;
}

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder(), ec)) {
    if (entry.is_regular_file() && entry.path().filename() != "MANIFEST.tsv") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Shown(const std::string& art) {
  return art.substr(0, art.find('\x1a'));
}

// What redirected standard output must receive: the bytes before the first Ctrl-Z without
// the line ends and line feeds, with DOS's TAB expansion by its column counter.
std::string ExpectedStandardOutput(const std::string& art) {
  std::string out;
  uint8_t column = 0;
  for (char c : Shown(art)) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\r' || byte == '\n') continue;
    if (byte == '\t') {
      do {
        out.push_back(' ');
        ++column;
      } while (column % 8 != 0);
      continue;
    }
    out.push_back(c);
    if (byte == '\b') --column;
    if (byte >= 0x20 && byte != 0x7F) ++column;
  }
  return out;
}

// The lines the display loop makes of the file: each ends at a CR, which takes an LF right
// after it along; a last line without a CR counts too.
int LineCount(const std::string& art) {
  const std::string shown = Shown(art);
  int lines = 0;
  for (size_t at = 0; at < shown.size(); ++lines) {
    const size_t cr = shown.find('\r', at);
    if (cr == std::string::npos) {
      at = shown.size();
    } else {
      at = cr + 1 + (cr + 1 < shown.size() && shown[cr + 1] == '\n' ? 1 : 0);
    }
  }
  return lines;
}

// Equal byte strings, or where they first part, with a little of each around it.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const auto parted = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const size_t at = static_cast<size_t>(parted.first - expected.begin());
  const size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at byte " << at
         << "\n  expected: " << cases::EscapeBytes(std::string_view(expected).substr(from, 48))
         << "\n  actual:   " << cases::EscapeBytes(std::string_view(actual).substr(from, 48));
}

// Answers every pause with Space and counts them; a display that does not end fails.
class PauseCounter : public pc::machine::Host {
 public:
  void AtKeyWait(pc::machine::Machine& machine) override {
    if (++pauses_ > kMaxPauses) throw std::runtime_error("the display did not end");
    machine.Keyboard().Push(keys::kSpace.key);
  }
  int Pauses() const { return pauses_; }

 private:
  static constexpr int kMaxPauses = 1 << 16;
  int pauses_ = 0;
};

struct CorpusRun {
  pc::machine::Outcome outcome;
  int pauses = 0;
};

CorpusRun RunArt(const std::filesystem::path& file, bool ansiDriver, StandardOutputKind output) {
  pc::machine::MachineConfig config;
  config.filesFolder = file.parent_path();
  config.arguments = {file.filename().string()};
  config.ansiDriver = ansiDriver;
  config.standardOutput.kind = output;
  pc::machine::Machine machine(std::move(config));
  PauseCounter counter;
  CorpusRun run;
  run.outcome = machine.Run(viewer::VuepageMain, &counter);
  run.pauses = counter.Pauses();
  return run;
}

TEST(Corpus, EveryFileRunsToTheEndWithEveryPauseAnswered) {
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << "no art in " << CorpusFolder()
                              << "; configure with -DVUEPAGE_CORPUS=FOLDER";
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string art = TempFolder::Read(file);
    const int lines = LineCount(art);
    for (bool ansiDriver : {true, false}) {
      SCOPED_TRACE(ansiDriver ? "with the driver" : "without the driver");
      auto run = RunArt(file, ansiDriver, StandardOutputKind::Console);
      ASSERT_EQ(run.outcome.exitCode, 0);
      EXPECT_TRUE(run.outcome.vectorsRestored);
      EXPECT_EQ(run.pauses, lines / 22) << lines << " lines";
      // Every line is followed by the console's line end, so the run ends in column 0.
      EXPECT_EQ(run.outcome.screen.CursorColumn(), 0);
      EXPECT_EQ(run.outcome.attribute & 0x0F, 0x07);
    }
    auto run = RunArt(file, true, StandardOutputKind::Memory);
    ASSERT_EQ(run.outcome.exitCode, 0);
    EXPECT_EQ(run.pauses, lines / 22);
    EXPECT_TRUE(SameBytes(ExpectedStandardOutput(art), run.outcome.standardOutput));
  }
}

}  // namespace
}  // namespace vuepage::testing
