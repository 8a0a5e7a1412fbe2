// Real ANSI art from the shared corpus, run to the end with every pause answered.
#include <gtest/gtest.h>

#include "machine_support.h"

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

// What redirected standard output must receive: the bytes before the first Ctrl-Z without
// the line ends and line feeds, with DOS's TAB expansion by its column counter.
std::string ExpectedStandardOutput(const std::string& art) {
  std::string out;
  uint8_t column = 0;
  for (char c : art.substr(0, art.find('\x1a'))) {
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

TEST(Corpus, EveryFileRunsToTheEndWithEveryPauseAnswered) {
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << "no art in " << CorpusFolder()
                              << "; configure with -DVUEPAGE_CORPUS=FOLDER";
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    for (bool ansiDriver : {true, false}) {
      pc::machine::MachineConfig config;
      config.filesFolder = file.parent_path();
      config.arguments = {file.filename().string()};
      config.ansiDriver = ansiDriver;
      config.keys.assign(200, keys::kSpace);
      auto run = RunViewer(config).outcome;
      ASSERT_EQ(run.exitCode, 0) << (ansiDriver ? "with" : "without") << " the driver";
      EXPECT_TRUE(run.vectorsRestored);
      EXPECT_LT(run.screen.CursorRow(), 25);
      EXPECT_LT(run.screen.CursorColumn(), 80);
      EXPECT_EQ(run.attribute & 0x0F, 0x07);
    }
    pc::machine::MachineConfig redirected;
    redirected.filesFolder = file.parent_path();
    redirected.arguments = {file.filename().string()};
    redirected.keys.assign(200, keys::kSpace);
    redirected.standardOutput.kind = StandardOutputKind::Memory;
    auto run = RunViewer(redirected).outcome;
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.standardOutput == ExpectedStandardOutput(TempFolder::Read(file)));
  }
}

}  // namespace
}  // namespace vuepage::testing
