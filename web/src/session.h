#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/screen_image.h"
#include "pc/machine/machine.h"

namespace web {

// A key the user typed while output streamed, due once DOS has written `afterOutput` bytes.
struct TypedKey {
  uint64_t afterOutput = 0;
  pc::machine::ScriptKey key;
};

// One run of the page's PC, replayed from the start: the PC is deterministic, so the same
// settings, answers and typed keys always reach the same screen.
struct RunRequest {
  // vuepage-pc's options, then the DOS arguments.
  std::vector<std::string> words;
  // The answers at the key waits, in order.
  std::vector<pc::machine::ScriptKey> keys;
  // In the order they were typed, each due no earlier than the one before.
  std::vector<TypedKey> typed;
  // Stop once DOS has written this many bytes, as output paced by a line's speed stands then.
  std::optional<uint64_t> stopAfterOutput;
};

enum class RunState { WaitingForKey, Ended, Stopped, Failed };

struct RunReport {
  RunState state = RunState::Failed;
  std::optional<int> exitCode;
  uint64_t outputBytes = 0;
  host::headless::ScreenImage screen;
  // The screen at every key wait of the run, the last one included when it stops there.
  std::vector<host::headless::ScreenImage> keyWaits;
  // How the screen looks, as the settings and the file's SAUCE record decide.
  bool brightBackgrounds = false;
  int cellWidth = 8;
  // Why the run could not start: a setting that cannot be taken.
  std::string error;
};

// The folder the page's files are in, as the PC's DOS current folder.
inline constexpr const char* kFilesFolder = "/files";

RunReport RunPage(const RunRequest& request);

}  // namespace web
