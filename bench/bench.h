#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// What one run of a contender did; a run that went wrong says so in `problem`.
struct RunReport {
  uint64_t pauses = 0;
  std::string problem;
};

// The bytes the program shows of a file: everything before the first Ctrl-Z.
uint64_t ShownBytes(const std::filesystem::path& file);

// The viewer on an 80x25 PC with the ANSI driver, started as `VUEPAGE NAME` with the file's
// folder as the current directory; every pause is answered with Space.
RunReport RunViewer(const std::filesystem::path& folder, const std::string& dosName);

// libvterm's screen (80x25, no alternate screen, damage reported per cell) fed the same
// shown bytes, raw, in 64 KB writes.
RunReport RunVterm(const std::filesystem::path& file, uint64_t shownBytes);

// Synthetic art: SGR colours, shade and block glyphs, text. With line ends every line is at
// most 79 columns and ends in CR LF; without them the whole file is one line.
void WriteSyntheticArt(const std::filesystem::path& file, uint64_t size, bool lineEnds);

}  // namespace bench
