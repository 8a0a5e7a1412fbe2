/*
 * Turns the read and write failures recorded in a run's Outcome into at most one line each on the
 * caller's stream, and hands back a status instead of exiting.
 */
#include "host/files/run_report.h"

#include <cerrno>
#include <cstring>

#include "host/text/shown_name.h"

namespace host::files {

std::optional<int> ReportHostFailures(std::string_view program, const pc::machine::Outcome& outcome,
                                      std::ostream& err) {
  if (const auto& failure = outcome.readError) {
    err << program << ": " << host::text::ShownName(failure->name) << ": read error after "
        << failure->bytesBefore << " bytes: " << std::strerror(failure->error) << '\n';
  }
  if (const auto& failure = outcome.writeError; failure && failure->error != EPIPE) {
    err << program << ": standard output: " << std::strerror(failure->error) << " after "
        << failure->bytesBefore << " bytes\n";
  }
  // Tests presence, not what was printed: a run whose only failure is EPIPE writes no line above
  // yet still returns 74.
  if (!outcome.readError && !outcome.writeError) return std::nullopt;
  return kHostIoErrorStatus;
}

}  // namespace host::files
