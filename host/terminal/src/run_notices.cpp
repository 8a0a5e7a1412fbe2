#include "run_notices.h"

#include <cstring>
#include <iostream>

#include "host/text/shown_name.h"

namespace host::terminal {

namespace {

// As a user break of the program's own ends it.
constexpr int kEndedFromKeyboardStatus = 255;
// As sysexits.h has it: an input/output error.
constexpr int kReadErrorStatus = 74;

// A terminal that was small only for a while is said to have been, so that the notice is
// not taken for the terminal as it is at the end.
std::string ForPart(int final, int pc) {
  return final >= pc ? "for part of the run, " : "";
}

void FitNotices(const std::string& name, const RunFit& fit) {
  if (fit.fewestColumns < fit.pcColumns) {
    std::cerr << name << ": " << ForPart(fit.finalColumns, fit.pcColumns) << "only "
              << fit.fewestColumns << " of the " << fit.pcColumns << " columns fit\n";
  }
  if (fit.fewestRows < fit.pcRows) {
    std::cerr << name << ": " << ForPart(fit.finalRows, fit.pcRows) << "only " << fit.fewestRows
              << " of the " << fit.pcRows
              << " rows fit; each page's top rows are in the scrollback\n";
  }
}

}  // namespace

int StatusAfter(const std::string& programName, const pc::machine::Outcome& outcome,
                const RunFit& fit) {
  FitNotices(programName, fit);
  if (outcome.endedByHost) {
    std::cerr << programName << ": the run was ended from the keyboard (a second break came "
              << "within a second of the first, or before the program took it)\n";
    return kEndedFromKeyboardStatus;
  }
  if (const auto& failure = outcome.readError) {
    std::cerr << programName << ": " << host::text::ShownName(failure->name)
              << ": read error after " << failure->bytesBefore
              << " bytes: " << std::strerror(failure->error) << '\n';
    return kReadErrorStatus;
  }
  return outcome.exitCode.value_or(2);
}

}  // namespace host::terminal
