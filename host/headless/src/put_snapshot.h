#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/headless/headless_host.h"

namespace host::headless {

// The style of the options' snapshots, under the page title `title`.
SnapshotStyle StyleOf(const HeadlessOptions& options, std::string title);

// Writes a snapshot's bytes as `fileName` in the options' out folder, or else to `out` after
// the line `header`. Nothing when written, else why not: empty for a reader that went away,
// which knows; `what` names the snapshot in the message.
std::optional<std::string> PutSnapshot(const HeadlessOptions& options, const std::string& fileName,
                                       std::string_view header, std::string_view what,
                                       const std::string& bytes, std::ostream& out);

}  // namespace host::headless
