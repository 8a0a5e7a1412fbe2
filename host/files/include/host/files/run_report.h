#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "pc/machine/machine.h"

namespace host::files {

// As sysexits.h has it: an input/output error.
constexpr int kHostIoErrorStatus = 74;

// Says once on `err`, after a run, each host failure the DOS program could not report: the
// first failed read of a host file, named safely, and the first failed write of redirected
// standard output with the bytes it took before. A closed pipe is not said, as a reader that
// went away knows. Returns kHostIoErrorStatus when there was either, else nothing.
std::optional<int> ReportHostFailures(std::string_view program, const pc::machine::Outcome& outcome,
                                      std::ostream& err);

}  // namespace host::files
