/*
 * Runs a program on a PC machine with no display and writes a numbered snapshot of its screen at
 * each key wait and at its end. RunHeadless hands a HeadlessHost to the machine; AtKeyWait and
 * WriteEnd both go through Write, which makes the snapshot and passes it to PutSnapshot, for a
 * folder or a stream. Write also keeps the screen count and the last failure, which RunHeadless
 * reads after the run to choose the exit status.
 */
#include "host/headless/headless_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/files/run_report.h"
#include "host/files/safe_file.h"
#include "put_snapshot.h"

namespace host::headless {

// Pads to four digits so that names sort in screen order up to 9999: 7 gives screen-0007, and
// 12345 just grows longer.
std::string ScreenFileName(int number, SnapshotFormat format) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%04d.", number);
  return name + std::string(SnapshotExtension(format));
}

SnapshotStyle StyleOf(const HeadlessOptions& options, std::string title) {
  SnapshotStyle style;
  style.brightBackgrounds = options.brightBackgrounds;
  // A borrowed pointer: the font must stay alive for as long as the style is used.
  style.font = options.font.get();
  style.cellWidth = options.cellWidth;
  style.title = std::move(title);
  return style;
}

std::optional<std::string> PutSnapshot(const HeadlessOptions& options, const std::string& fileName,
                                       std::string_view header, std::string_view what,
                                       const std::string& bytes, std::ostream& out) {
  if (options.outFolder) {
    const auto file = *options.outFolder / fileName;
    const auto reason = host::files::WriteFile(file, bytes);
    if (reason) return host::files::CannotWrite(file, *reason);
    return std::nullopt;
  }
  // Cleared so that an old error is not taken for this write's; the flush below makes buffered
  // bytes fail here and not later.
  errno = 0;
  out << header << '\n' << bytes;
  out.flush();
  if (out) return std::nullopt;
  // A reader that went away knows; anything else is said.
  if (errno == EPIPE) return std::string();
  return "cannot write " + std::string(what) +
         (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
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

// The result can be dropped because the host remembers a failure, and RunHeadless asks for it
// afterwards.
void HeadlessHost::WriteEnd(const ScreenImage& screen) {
  Write(screen, "end");
}

bool HeadlessHost::Write(const ScreenImage& screen, std::string_view kind) {
  // Taken before anything can fail, so a failed screen uses up its number too.
  const int number = ++screens_;
  const std::string name = "screen " + std::to_string(number);
  try {
    const std::string snapshot = Snapshot(
        options_.format, screen, StyleOf(options_, "vuepage " + name + " " + std::string(kind)));
    const auto reason = PutSnapshot(options_, ScreenFileName(number, options_.format),
                                    name + " " + std::string(kind), name, snapshot, out_);
    if (reason) error_ = *reason;
    // An empty reason still counts as a failure: the run ends with kSnapshotFailedStatus, but
    // RunHeadless prints no message.
    failed_ = reason.has_value();
  } catch (const std::exception& error) {
    // A png without a font, or one that cannot be encoded, throws; here that becomes a failed
    // screen like a failed write.
    error_ = name + ": " + error.what();
    failed_ = true;
  }
  return !failed_;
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
  // Later checks overrule earlier ones: a host failure replaces the program's exit code, and a
  // failed snapshot replaces both.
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
