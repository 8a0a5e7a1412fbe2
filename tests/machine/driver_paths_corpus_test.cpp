// Real art through the driver as built and through its tables alone, byte by byte, and in
// the runs DOS hands it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "driver_paths.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

constexpr size_t kDosRead = 128;
// The narrow screen wraps every long row of art.
constexpr std::pair<int, int> kScreens[] = {{80, 25}, {40, 25}};

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(VUEPAGE_CORPUS_DIR)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CorpusDriverPaths, TheInlinePathTakesEveryByteAsTheTablesDo) {
  const auto files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string art = TempFolder::Read(file);
    for (const auto& [columns, rows] : kScreens) {
      fuzzing::DriverPaths paths(columns, rows);
      for (size_t at = 0; at < art.size(); ++at) {
        paths.Write(static_cast<uint8_t>(art[at]));
        const auto difference = paths.Difference();
        ASSERT_EQ(difference, "") << file.filename() << " at " << columns << " columns, byte "
                                  << at;
      }
    }
  }
}

// The display loop hands DOS the bytes of a 128-byte read up to its next CR or line feed,
// and DOS hands them to the driver up to a TAB; those bytes go on one by one.
TEST(CorpusDriverPaths, TheRunPathTakesEveryByteAsTheTablesDo) {
  for (const auto& file : CorpusFiles()) {
    const std::string art = TempFolder::Read(file);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(art.data()), art.size());
    for (const auto& [columns, rows] : kScreens) {
      fuzzing::DriverPaths paths(columns, rows);
      for (size_t at = 0; at < art.size();) {
        const size_t readEnd = std::min(art.size(), (at / kDosRead + 1) * kDosRead);
        const size_t end = std::min(readEnd, art.find_first_of("\r\n\t", at));
        paths.WriteRun(bytes.subspan(at, end - at));
        if (end < readEnd) paths.Write(bytes[end]);
        at = end < readEnd ? end + 1 : end;
        ASSERT_EQ(paths.Difference(), "")
            << file.filename() << " at " << columns << " columns, before byte " << at;
      }
    }
  }
}

}  // namespace
}  // namespace vuepage::testing
