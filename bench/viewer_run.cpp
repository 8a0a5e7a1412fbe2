/*
 * Runs the viewer on an emulated PC with a space pushed at each key wait, and separately measures
 * how much of a file comes before its first Ctrl-Z. The host object counts the waits it answers;
 * the report takes that count after the run, with a problem text unless the exit code was 0.
 */
#include <array>
#include <fstream>

#include "bench.h"
#include "pc/machine/machine.h"
#include "viewer/vuepage_main.h"

namespace bench {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr pc::bios::Key kSpace{' ', 0x39};

class SpaceAtEveryPause : public pc::machine::Host {
 public:
  void AtKeyWait(pc::machine::Machine& machine) override {
    machine.Keyboard().Push(kSpace);
    ++pauses_;
  }
  uint64_t Pauses() const { return pauses_; }

 private:
  uint64_t pauses_ = 0;
};

}  // namespace

uint64_t ShownBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, size_t{64} * 1024> chunk{};
  uint64_t shown = 0;
  while (in) {
    in.read(chunk.data(), chunk.size());
    auto got = static_cast<size_t>(in.gcount());
    for (size_t i = 0; i < got; ++i) {
      // The mark itself is not counted: at index 10 of the second chunk it gives 65536 + 10 =
      // 65546.
      if (static_cast<uint8_t>(chunk[i]) == kCtrlZ) return shown + i;
    }
    shown += got;
  }
  return shown;
}

RunReport RunViewer(const std::filesystem::path& folder, const std::string& dosName) {
  pc::machine::MachineConfig config;
  config.filesFolder = folder;
  config.arguments = {dosName};
  pc::machine::Machine machine(std::move(config));
  SpaceAtEveryPause host;
  pc::machine::Outcome outcome = machine.Run(viewer::VuepageMain, &host);
  RunReport report;
  report.pauses = host.Pauses();
  // Tested first because the branch below dereferences the exit code.
  if (!outcome.exitCode) {
    report.problem = "stopped waiting for a key";
  } else if (*outcome.exitCode != 0) {
    report.problem = "exit code " + std::to_string(*outcome.exitCode);
  }
  return report;
}

}  // namespace bench
