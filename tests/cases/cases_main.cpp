// Runs every case of every case file as its own test, named FILE.CASE.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "case_check.h"
#include "case_file.h"

namespace vuepage::cases {
namespace {

std::filesystem::path CaseFolder() {
  return std::filesystem::path(VUEPAGE_SOURCE_DIR) / "tests" / "cases";
}

// Keeps its own copies of the case and the path, because the body runs under RUN_ALL_TESTS, when
// the vector that RegisterFile read is long gone.
class CaseTest : public ::testing::Test {
 public:
  CaseTest(ScreenCase screenCase, std::string path)
      : case_(std::move(screenCase)), path_(std::move(path)) {}
  void TestBody() override { CheckCase(case_, path_); }

 private:
  ScreenCase case_;
  std::string path_;
};

// A file that cannot be read is one failing test, so that its error is seen.
class UnreadableFile : public ::testing::Test {
 public:
  explicit UnreadableFile(std::string error) : error_(std::move(error)) {}
  void TestBody() override { FAIL() << error_; }

 private:
  std::string error_;
};

void RegisterFile(const std::filesystem::path& path) {
  const std::string suite = path.stem().string();
  const std::string where = path.string();
  auto cases = ReadCaseFile(path);
  if (!cases) {
    ::testing::RegisterTest(
        suite.c_str(), "Reads", nullptr, nullptr, where.c_str(), 1,
        [error = cases.error]() -> ::testing::Test* { return new UnreadableFile(error); });
    return;
  }
  for (ScreenCase& c : *cases.value) {
    // Line and name are copied out first. The call below moves c into the factory, and arguments
    // are evaluated in no fixed order, so a name read from c in the same call could already be
    // empty. The factory's own c is const, so each test gets a copy and a repeated run still finds
    // the case whole.
    const int line = c.line;
    const std::string name = c.name;
    ::testing::RegisterTest(
        suite.c_str(), name.c_str(), nullptr, nullptr, where.c_str(), line,
        [c = std::move(c), where]() -> ::testing::Test* { return new CaseTest(c, where); });
  }
}

std::vector<std::filesystem::path> CaseFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CaseFolder())) {
    if (entry.is_regular_file() && entry.path().extension() == ".case") {
      files.push_back(entry.path());
    }
  }
  // A directory iterator gives its entries in no fixed order; sorting keeps the order of the tests
  // the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace
}  // namespace vuepage::cases

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Has to come before RUN_ALL_TESTS, which runs what is registered by then.
  for (const auto& path : vuepage::cases::CaseFiles()) vuepage::cases::RegisterFile(path);
  return RUN_ALL_TESTS();
}
