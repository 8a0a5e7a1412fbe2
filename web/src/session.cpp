/*
 * Runs the viewer on an emulated PC and reports how the run ended and what its screens held.
 * RunPage turns the request's words into options, then gives the machine a PageHost, whose
 * callbacks record the screen at key waits, feed in typed keys and end the run at the stop count.
 * Options that cannot be taken return early with an error and the default Failed state.
 */
#include "session.h"

#include <utility>

#include "host/options/pc_options.h"
#include "viewer/vuepage_main.h"

namespace web {
namespace {

// Replays the typed keys at their output counts and stops where the request says; it
// polls every byte, so that both happen at the same byte in every replay.
class PageHost : public pc::machine::Host {
 public:
  explicit PageHost(const RunRequest& request) : request_(request) {}

  void AtKeyWait(pc::machine::Machine& machine) override {
    keyWaits_.push_back(host::headless::ImageOf(machine.Video(), machine.TextAttribute()));
  }
  // Without typed keys or a stop count Poll has nothing to do, so the interval is 0.
  uint64_t PollInterval() const override {
    return request_.typed.empty() && !request_.stopAfterOutput ? 0 : 1;
  }
  void Poll(pc::machine::Machine& machine) override {
    const uint64_t now = machine.OutputBytes();
    // nextTyped_ keeps its place between polls, so each key is sent once: with keys due at 5, 5
    // and 9, a poll at 5 sends two and leaves the third.
    for (; nextTyped_ < request_.typed.size() && request_.typed[nextTyped_].afterOutput <= now;
         ++nextTyped_) {
      const auto& typed = request_.typed[nextTyped_].key;
      if (typed.isBreak) {
        machine.Keyboard().PressBreak();
      } else {
        machine.Keyboard().Push(typed.key);
      }
    }
    // Checked after the keys, so one due at the stop count is still sent before the run ends.
    if (request_.stopAfterOutput && now >= *request_.stopAfterOutput) {
      throw pc::machine::EndedByHost{};
    }
  }

  std::vector<host::headless::ScreenImage> TakeKeyWaits() { return std::move(keyWaits_); }

 private:
  // Held by reference, so the request must outlive the host.
  const RunRequest& request_;
  size_t nextTyped_ = 0;
  std::vector<host::headless::ScreenImage> keyWaits_;
};

RunState StateOf(const pc::machine::Outcome& outcome) {
  if (outcome.exitCode) return RunState::Ended;
  return outcome.waitingForKey ? RunState::WaitingForKey : RunState::Stopped;
}

// The options as a headless vuepage-pc takes them: the same PC, the same screen's shape.
host::options::PcOptions Settings(const std::vector<std::string>& words) {
  host::options::PcOptions options;
  const size_t taken = host::options::ParseOptions(words, options);
  // If 2 of 5 words are taken as options, the last 3 become the DOS arguments.
  options.config.arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(taken), words.end());
  options.config.filesFolder = kFilesFolder;
  host::options::ApplySauce(options);
  host::options::SetHeadlessScreen(options);
  return options;
}

}  // namespace

RunReport RunPage(const RunRequest& request) {
  RunReport report;
  host::options::PcOptions options;
  try {
    options = Settings(request.words);
  } catch (const host::options::UsageError& error) {
    report.error = error.message;
    return report;
  }
  if (options.config.breakAfterOutput == 0u) {
    report.error = "--break-after: at least 1 byte";
    return report;
  }
  report.brightBackgrounds = options.brightBackgrounds;
  report.cellWidth = options.cellWidth.value_or(8);
  // The keys must be set before the config is moved into the machine below.
  options.config.keys = request.keys;
  PageHost host(request);
  pc::machine::Machine machine(std::move(options.config));
  const pc::machine::Outcome outcome = machine.Run(viewer::VuepageMain, &host);
  report.state = StateOf(outcome);
  report.exitCode = outcome.exitCode;
  report.outputBytes = machine.OutputBytes();
  report.screen = host::headless::ImageOf(outcome.screen, outcome.attribute);
  report.keyWaits = host.TakeKeyWaits();
  return report;
}

}  // namespace web
