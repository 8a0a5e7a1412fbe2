#include "run_notices.h"

#include <iostream>

#include "host/files/run_report.h"

namespace host::terminal {

namespace {

// As a user break of the program's own ends it.
constexpr int kEndedFromKeyboardStatus = 255;

// A terminal that was small only for a while is said to have been, so that the notice is
// not taken for the terminal as it is at the end.
std::string ForPart(int final, int pc) {
  return final >= pc ? "for part of the run, " : "";
}

void FitNotices(const std::string& name, const RunFit& fit) {
  if (fit.fewest.columns < fit.pc.columns) {
    std::cerr << name << ": " << ForPart(fit.final.columns, fit.pc.columns) << "only "
              << fit.fewest.columns << " of the " << fit.pc.columns << " columns fit\n";
  }
  if (fit.fewest.rows < fit.pc.rows) {
    std::cerr << name << ": " << ForPart(fit.final.rows, fit.pc.rows) << "only " << fit.fewest.rows
              << " of the " << fit.pc.rows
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
  if (auto status = host::files::ReportHostFailures(programName, outcome, std::cerr)) {
    return *status;
  }
  return outcome.exitCode.value_or(2);
}

}  // namespace host::terminal
