// Real art through the driver as built and through its tables alone, byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "driver_paths.h"
#include "temp_folder.h"

namespace vuepage::testing {
namespace {

TEST(CorpusDriverPaths, TheInlinePathTakesEveryByteAsTheTablesDo) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(VUEPAGE_CORPUS_DIR)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string art = TempFolder::Read(file);
    // The narrow screen wraps every long row of art.
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{40, 25}}) {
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

}  // namespace
}  // namespace vuepage::testing
