#include "host/headless/headless_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/files/run_report.h"
#include "host/files/safe_file.h"

namespace host::headless {

std::string ScreenFileName(int number, SnapshotFormat format) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%04d.", number);
  return name + std::string(SnapshotExtension(format));
}

HeadlessHost::HeadlessHost(HeadlessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {}

void HeadlessHost::AtKeyWait(pc::machine::Machine& machine) {
  ++keyWaits_;
  // No screen may follow one that is missing, so the first failure ends the run.
  if (!Write(ImageOf(machine.Video(), machine.TextAttribute()), "pause")) {
    throw pc::machine::EndedByHost{};
  }
}

void HeadlessHost::WriteEnd(const ScreenImage& screen) {
  Write(screen, "end");
}

bool HeadlessHost::Write(const ScreenImage& screen, std::string_view kind) {
  const int number = ++screens_;
  SnapshotStyle style;
  style.brightBackgrounds = options_.brightBackgrounds;
  style.font = options_.font.get();
  style.cellWidth = options_.cellWidth;
  style.title = "vuepage screen " + std::to_string(number) + " " + std::string(kind);
  try {
    failed_ = !Put(number, kind, Snapshot(options_.format, screen, style));
  } catch (const std::exception& error) {
    error_ = "screen " + std::to_string(number) + ": " + error.what();
    failed_ = true;
  }
  return !failed_;
}

bool HeadlessHost::Put(int number, std::string_view kind, const std::string& snapshot) {
  if (options_.outFolder) {
    const auto file = *options_.outFolder / ScreenFileName(number, options_.format);
    const auto reason = host::files::WriteFile(file, snapshot);
    if (reason) error_ = host::files::CannotWrite(file, *reason);
    return !reason;
  }
  errno = 0;
  out_ << "screen " << number << ' ' << kind << '\n' << snapshot;
  out_.flush();
  if (out_) return true;
  // A reader that went away knows; anything else is said.
  if (errno != EPIPE) {
    error_ = "cannot write screen " + std::to_string(number) +
             (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
  }
  return false;
}

HeadlessResult RunHeadless(const HeadlessOptions& options, pc::machine::MachineConfig config,
                           const pc::machine::Program& program, std::ostream& out,
                           std::ostream& err) {
  HeadlessHost host(options, out);
  HeadlessResult result;
  {
    pc::machine::Machine machine(std::move(config));
    result.outcome = machine.Run(program, &host);
  }
  // A run a failed screen ended has no ending of the program's to show.
  if (!host.Failed() && result.outcome.exitCode) {
    host.WriteEnd(ImageOf(result.outcome.screen, result.outcome.attribute));
    result.status = *result.outcome.exitCode;
  } else if (!host.Failed()) {
    err << options.programName << ": out of keys at key wait " << host.KeyWaits()
        << " (give the answers with --keys)\n";
    result.status = kOutOfKeysStatus;
  }
  if (auto status = host::files::ReportHostFailures(options.programName, result.outcome, err)) {
    result.status = *status;
  }
  if (host.Failed()) {
    if (!host.Error().empty()) err << options.programName << ": " << host.Error() << '\n';
    result.status = kSnapshotFailedStatus;
  }
  result.screens = host.ScreensWritten();
  return result;
}

}  // namespace host::headless
