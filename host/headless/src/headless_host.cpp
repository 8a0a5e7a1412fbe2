#include "host/headless/headless_host.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

namespace host::headless {

HeadlessHost::HeadlessHost(HeadlessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out) {}

void HeadlessHost::AtKeyWait(pc::machine::Machine& machine) {
  ++keyWaits_;
  Write(ImageOf(machine.Video(), machine.TextAttribute()), "pause");
}

void HeadlessHost::WriteEnd(const ScreenImage& screen) {
  Write(screen, "end");
}

void HeadlessHost::Write(const ScreenImage& screen, std::string_view kind) {
  const int number = ++screens_;
  SnapshotStyle style;
  style.brightBackgrounds = options_.brightBackgrounds;
  style.font = options_.font.get();
  style.cellWidth = options_.cellWidth;
  style.title = "vuepage screen " + std::to_string(number) + " " + std::string(kind);
  std::string snapshot;
  try {
    snapshot = Snapshot(options_.format, screen, style);
  } catch (const std::exception& error) {
    if (error_.empty()) error_ = "screen " + std::to_string(number) + ": " + error.what();
    return;
  }

  if (!options_.outFolder) {
    out_ << "screen " << number << ' ' << kind << '\n' << snapshot;
    out_.flush();
    if (!out_ && error_.empty()) error_ = "cannot write screen " + std::to_string(number);
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "screen-%02d.", number);
  const auto file = *options_.outFolder / (name + std::string(SnapshotExtension(options_.format)));
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(snapshot.data(), static_cast<std::streamsize>(snapshot.size()));
  stream.close();
  if (!stream && error_.empty()) error_ = "cannot write " + file.string();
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
  if (result.outcome.exitCode) {
    host.WriteEnd(ImageOf(result.outcome.screen, result.outcome.attribute));
    result.status = *result.outcome.exitCode;
  } else {
    err << options.programName << ": out of keys at key wait " << host.KeyWaits()
        << " (give the answers with --keys)\n";
    result.status = kOutOfKeysStatus;
  }
  if (const auto& failure = result.outcome.readError) {
    err << options.programName << ": " << failure->name << ": read error after "
        << failure->bytesBefore << " bytes: " << std::strerror(failure->error) << '\n';
    result.status = kReadErrorStatus;
  }
  if (!host.Error().empty()) {
    err << options.programName << ": " << host.Error() << '\n';
    result.status = kSnapshotFailedStatus;
  }
  result.screens = host.ScreensWritten();
  return result;
}

}  // namespace host::headless
