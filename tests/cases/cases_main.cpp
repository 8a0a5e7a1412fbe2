// Runs every case of every case file as its own test, named FILE.CASE.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "byte_escapes.h"
#include "case_file.h"
#include "case_run.h"
#include "screen_block.h"
#include "side_by_side.h"

namespace vuepage::cases {
namespace {

std::filesystem::path CaseFolder() {
  return std::filesystem::path(VUEPAGE_SOURCE_DIR) / "tests" / "cases";
}

std::string ExitText(std::optional<int> code) {
  return code ? "exit " + std::to_string(*code) : "exit waiting";
}

class CaseTest : public ::testing::Test {
 public:
  CaseTest(ScreenCase screenCase, std::string path)
      : case_(std::move(screenCase)), path_(std::move(path)) {}

  void TestBody() override {
    const CaseOutcome outcome = RunCase(case_);
    if (case_.screen) {
      const std::string expected = CaseNotation(*case_.screen);
      const std::string actual = CaseNotation(outcome.screen);
      if (expected != actual) {
        ADD_FAILURE_AT(path_.c_str(), case_.line)
            << "the screen differs\n"
            << SideBySide("expected", expected, "actual", actual);
      }
    }
    if (case_.exit && case_.exit->code != outcome.exitCode) {
      ADD_FAILURE_AT(path_.c_str(), case_.line)
          << "expected " << ExitText(case_.exit->code) << ", got " << ExitText(outcome.exitCode);
    }
    if (case_.standardOutput) {
      EXPECT_EQ(EscapeBytes(*case_.standardOutput), EscapeBytes(outcome.standardOutput))
          << path_ << ":" << case_.line << ": standard output";
    }
    EXPECT_TRUE(outcome.vectorsRestored) << "the program's end gave back every vector it took";
    EXPECT_TRUE(outcome.inputUnchanged) << "the shown file is never written";
  }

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
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace
}  // namespace vuepage::cases

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (const auto& path : vuepage::cases::CaseFiles()) vuepage::cases::RegisterFile(path);
  return RUN_ALL_TESTS();
}
