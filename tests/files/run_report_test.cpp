/*
 * Checks the status and the exact text that ReportHostFailures gives for an outcome with no error,
 * a read error, a write error or both. The report goes to a string stream, so it can be compared
 * whole.
 */
#include "host/files/run_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

namespace {

using pc::machine::HostReadError;
using pc::machine::HostWriteError;

struct ReportCase {
  const char* name;
  std::optional<HostReadError> readError;
  std::optional<HostWriteError> writeError;
  // Empty when there is nothing to report. A closed pipe prints nothing but still gives 74.
  std::optional<int> status;
  // Compared in full, so order counts: with both errors the read error stands first.
  std::string said;
};

class HostFailureReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(HostFailureReport, SaysEachFailureOnceWithItsStatus) {
  pc::machine::Outcome outcome;
  outcome.readError = GetParam().readError;
  outcome.writeError = GetParam().writeError;
  std::ostringstream err;
  EXPECT_EQ(host::files::ReportHostFailures("vuepage", outcome, err), GetParam().status);
  EXPECT_EQ(err.str(), GetParam().said);
}

// The error words are the system's own texts for EIO and ENOSPC. The names end up in the test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostFailureReport,
    ::testing::Values(
        ReportCase{"None", std::nullopt, std::nullopt, std::nullopt, ""},
        ReportCase{"ReadErrorNameShownSafely", HostReadError{"a\x1b]0;T\x07\x9b.ANS", 512, EIO},
                   std::nullopt, 74,
                   "vuepage: a\\x1b]0;T\\x07\\x9b.ANS: read error after 512 bytes: "
                   "Input/output error\n"},
        ReportCase{"FullDisk", std::nullopt, HostWriteError{ENOSPC, 65536}, 74,
                   "vuepage: standard output: No space left on device after 65536 bytes\n"},
        ReportCase{"ClosedPipeIsQuiet", std::nullopt, HostWriteError{EPIPE, 10}, 74, ""},
        ReportCase{"Both", HostReadError{"ART.ANS", 0, EIO}, HostWriteError{EIO, 3}, 74,
                   "vuepage: ART.ANS: read error after 0 bytes: Input/output error\n"
                   "vuepage: standard output: Input/output error after 3 bytes\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
