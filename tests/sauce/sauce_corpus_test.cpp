// Real art: each file's record, or its lack of one, as the corpus manifest describes it
// ("SAUCE00 80x25 dt1/ft1 tflags=19 ..." for a record, anything else for none).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/sauce/describe.h"
#include "host/sauce/sauce.h"

namespace host::sauce {
namespace {

// A blank field between two tabs is kept, but one after a trailing tab is not, so a row can come
// back shorter than the header.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

struct Expected {
  unsigned width = 0;
  unsigned height = 0;
  unsigned dataType = 0;
  unsigned fileType = 0;
  unsigned flags = 0;
};

// The manifest's account of a record; false where it says the file has none.
bool ParseManifest(const std::string& sauce, Expected& expected) {
  // Demands all five numbers: "SAUCE00 80x25 dt1/ft1 tflags=19" gives 80, 25, 1, 1 and 19, and
  // whatever follows is ignored. A text that stops matching early may leave some of them set in
  // `expected`, so use it only after true.
  return std::sscanf(sauce.c_str(), "SAUCE00 %ux%u dt%u/ft%u tflags=%u", &expected.width,
                     &expected.height, &expected.dataType, &expected.fileType,
                     &expected.flags) == 5;
}

TEST(SauceCorpus, EveryRecordAsTheManifestDescribesIt) {
  const std::filesystem::path folder = VUEPAGE_CORPUS_DIR;
  std::ifstream manifest(folder / "MANIFEST.tsv");
  std::string line;
  ASSERT_TRUE(std::getline(manifest, line));
  const std::vector<std::string> header = Split(line);
  const auto column = [&](const std::string& name) {
    // A name that is not in the header gives header.size(), one past the last column.
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const size_t fileColumn = column("file");
  const size_t sauceColumn = column("sauce");
  ASSERT_LT(sauceColumn, header.size());
  int records = 0;
  while (std::getline(manifest, line)) {
    const std::vector<std::string> fields = Split(line);
    // Rows too short to hold both columns, blank lines among them, are skipped before anything
    // indexes into them.
    if (fields.size() <= std::max(fileColumn, sauceColumn)) continue;
    SCOPED_TRACE(fields[fileColumn]);
    const Scan scan = ReadFile(folder / fields[fileColumn]);
    Expected expected;
    if (!ParseManifest(fields[sauceColumn], expected)) {
      // The message is evaluated only when the expectation fails, which is when there is a record
      // to dereference.
      EXPECT_FALSE(scan.record) << Describe(*scan.record);
      continue;
    }
    ++records;
    ASSERT_TRUE(scan.record) << scan.note;
    EXPECT_EQ(scan.record->typeInfo[0], expected.width);
    EXPECT_EQ(scan.record->typeInfo[1], expected.height);
    EXPECT_EQ(scan.record->dataType, expected.dataType);
    EXPECT_EQ(scan.record->fileType, expected.fileType);
    EXPECT_EQ(scan.record->flags, expected.flags);
    EXPECT_EQ(scan.record->comments.size(), scan.record->commentCount);
  }
  // Without this, a manifest in which no row parses as a record could pass with no field compared.
  EXPECT_GT(records, 0);
}

}  // namespace
}  // namespace host::sauce
