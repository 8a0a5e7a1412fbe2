#include "case_check.h"

#include <gtest/gtest.h>

#include "byte_escapes.h"
#include "case_run.h"
#include "screen_block.h"
#include "side_by_side.h"

namespace vuepage::cases {
namespace {

std::string ExitText(std::optional<int> code) {
  return code ? "exit " + std::to_string(*code) : "exit waiting";
}

}  // namespace

void CheckCase(const ScreenCase& c, const std::string& path) {
  const CaseOutcome outcome = RunCase(c);
  if (c.screen) {
    const std::string expected = CaseNotation(*c.screen);
    const std::string actual = CaseNotation(outcome.screen);
    if (expected != actual) {
      ADD_FAILURE_AT(path.c_str(), c.line) << "the screen differs\n"
                                           << SideBySide("expected", expected, "actual", actual);
    }
  }
  if (c.exit && c.exit->code != outcome.exitCode) {
    ADD_FAILURE_AT(path.c_str(), c.line)
        << "expected " << ExitText(c.exit->code) << ", got " << ExitText(outcome.exitCode);
  }
  if (c.standardOutput) {
    EXPECT_EQ(EscapeBytes(*c.standardOutput), EscapeBytes(outcome.standardOutput))
        << path << ":" << c.line << ": standard output";
  }
  EXPECT_TRUE(outcome.vectorsRestored) << "the program's end gave back every vector it took";
  EXPECT_TRUE(outcome.inputUnchanged) << "the shown file is never written";
}

}  // namespace vuepage::cases
